#include "dsp/BandModulation.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{

float BandModulation::swingSamples (float depth, float delaySamples, double rate) noexcept
{
    const float most = std::min ((float) (maxSwingSeconds * rate), maxSwingShare * std::max (0.0f, delaySamples));
    return std::clamp (depth, 0.0f, 1.0f) * most;
}

void BandModulation::prepare (double rate, int maximumBlockSize)
{
    sampleRate = rate;
    blockSize = std::max (1, maximumBlockSize);
    // Every band's offsets, then the block's cosines and sines.
    buffer.assign ((size_t) ((numBands + 2) * blockSize), 0.0f);
    reset();
}

void BandModulation::reset() noexcept
{
    phase = 0.0;
    remaining = 0;
    swingNow.fill (0.0f);
    swingTarget.fill (0.0f);
    swingStep.fill (0.0f);
    moving.fill (false);
}

void BandModulation::configure (float rateHz, const std::array<float, numBands>& swing, int rampLength) noexcept
{
    hz = rateHz;
    if (swing == swingTarget)
        return;
    swingTarget = swing;
    if (rampLength <= 0)
    {
        swingNow = swingTarget;
        remaining = 0;
        return;
    }
    for (size_t b = 0; b < (size_t) numBands; ++b)
        swingStep[b] = (swingTarget[b] - swingNow[b]) / (float) rampLength;
    remaining = rampLength;
}

void BandModulation::generate (int n) noexcept
{
    // A ramp runs in a straight line, so the swing's extremes over the block
    // are where it starts and where it is then.
    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        moving[b] = swingNow[b] != 0.0f || (remaining > 0 && swingTarget[b] != 0.0f);
        const float end = remaining > n ? swingNow[b] + swingStep[b] * (float) n : swingTarget[b];
        largest[b] = std::max (std::abs (swingNow[b]), std::abs (end)) * 1.001f;
    }

    if (std::none_of (moving.begin(), moving.end(), [] (bool m) { return m; }))
    {
        advance (n);
        return;
    }

    // Every band's sine starts from its exact phase each block: band b's
    // offset at sample i is its swing times sin (a_b + w i) = sin a_b cos w i
    // + cos a_b sin w i, with cos w i and sin w i turned out once for all
    // bands (in double precision, so the turn stays exact over a block).
    constexpr double twoPi = 6.283185307179586;
    const double w = twoPi * (double) hz / sampleRate;
    const double cw = std::cos (w), sw = std::sin (w);
    float* cosines = buffer.data() + numBands * blockSize;
    float* sines = cosines + blockSize;
    double c = 1.0, si = 0.0;
    for (int i = 0; i < n; ++i)
    {
        cosines[i] = (float) c;
        sines[i] = (float) si;
        const double nc = c * cw - si * sw;
        si = si * cw + c * sw;
        c = nc;
    }

    const int ramp = std::min (remaining, n);
    float swing[numBands];
    for (int b = 0; b < numBands; ++b)
    {
        const double angle = twoPi * (phase + (double) b / (double) numBands);
        const float sa = (float) std::sin (angle), ca = (float) std::cos (angle);
        float* out = buffer.data() + b * blockSize;
        const float now = swingNow[(size_t) b], step = swingStep[(size_t) b];
        if (! moving[(size_t) b])
        {
            swing[b] = now;
            continue;
        }
        // Along the ramp, then at the target.
        for (int i = 0; i < ramp; ++i)
            out[i] = (now + step * (float) (i + 1)) * (sa * cosines[i] + ca * sines[i]);
        const float held = ramp == remaining ? swingTarget[(size_t) b] : now + step * (float) ramp;
        for (int i = ramp; i < n; ++i)
            out[i] = held * (sa * cosines[i] + ca * sines[i]);
        swing[b] = held;
    }
    remaining -= ramp;

    for (int b = 0; b < numBands; ++b)
        swingNow[(size_t) b] = swing[b];
    advance (n);
}

const float* BandModulation::offsets (int band) const noexcept
{
    return moving[(size_t) band] ? buffer.data() + band * blockSize : nullptr;
}

void BandModulation::skip (int n) noexcept
{
    if (n >= remaining)
    {
        swingNow = swingTarget;
        remaining = 0;
    }
    else
    {
        for (size_t b = 0; b < (size_t) numBands; ++b)
            swingNow[b] += swingStep[b] * (float) n;
        remaining -= n;
    }
    moving.fill (false);
    advance (n);
}

void BandModulation::advance (int n) noexcept
{
    phase += (double) hz * (double) n / sampleRate;
    phase -= std::floor (phase);
}

} // namespace vantrel
