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
    buffer.assign ((size_t) (numBands * blockSize), 0.0f);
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

    // Every band's sine starts from its exact phase each block and turns by
    // a rotation per sample, all 16 bands side by side.
    constexpr double twoPi = 6.283185307179586;
    const double w = twoPi * (double) hz / sampleRate;
    const float cw = (float) std::cos (w), sw = (float) std::sin (w);
    float c[numBands], s[numBands], swing[numBands], step[numBands];
    for (int b = 0; b < numBands; ++b)
    {
        const double angle = twoPi * (phase + (double) b / (double) numBands);
        c[b] = (float) std::cos (angle);
        s[b] = (float) std::sin (angle);
        swing[b] = swingNow[(size_t) b];
        step[b] = swingStep[(size_t) b];
    }

    float* out = buffer.data();
    for (int i = 0; i < n; ++i)
    {
        if (remaining > 0)
        {
            if (--remaining == 0)
                for (int b = 0; b < numBands; ++b)
                    swing[b] = swingTarget[(size_t) b];
            else
                for (int b = 0; b < numBands; ++b)
                    swing[b] += step[b];
        }
        for (int b = 0; b < numBands; ++b)
        {
            out[b * blockSize + i] = swing[b] * s[b];
            const float nc = c[b] * cw - s[b] * sw;
            s[b] = s[b] * cw + c[b] * sw;
            c[b] = nc;
        }
    }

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
