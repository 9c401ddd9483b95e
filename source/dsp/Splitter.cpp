#include "dsp/Splitter.h"

#include "dsp/LinearPhaseKernels.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{

namespace
{
    // A mode whose filters were cleared takes its input in over this long, so
    // they start on a smooth onset rather than a step (which the Lineal
    // kernels, whose output comes only after their latency, would pass on whole).
    constexpr double inputFadeSeconds = 0.005;
} // namespace

void Splitter::setMode (int newMode) noexcept
{
    if (newMode == mode)
        return;

    mode = newMode;
    reset();
}

void Splitter::reset() noexcept
{
    hard.reset();
    soft.reset();
    lineal.reset();
    outgoing = -1;
    switchMix.reset (1.0f);
    for (auto& gain : inputGains)
        gain.reset (1.0f);
}

void Splitter::resetMode (int splitMode) noexcept
{
    switch (splitMode)
    {
        case softMode:   soft.reset(); break;
        case hardMode:   hard.reset(); break;
        case linealMode: lineal.reset(); break;
        default: break;
    }
}

void Splitter::switchTo (int newMode, int fadeLength) noexcept
{
    if (newMode == mode)
        return;
    if (fadeLength <= 0 || fadedInput[0].empty() || newMode < 0 || newMode > 2)
    {
        setMode (newMode);
        return;
    }

    if (newMode == outgoing)
    {
        // Back to the mode that was fading out: it never stopped, so the fade turns round.
        std::swap (outgoing, mode);
        switchMix.reset (1.0f - switchMix.getCurrent());
        switchMix.setTarget (1.0f, fadeLength);
        return;
    }

    // A third mode during a fade takes over from the one fading in.
    outgoing = mode;
    mode = newMode;
    resetMode (mode);
    inputGains[(size_t) mode].reset (0.0f);
    inputGains[(size_t) mode].setTarget (1.0f, std::min (fadeLength, std::max (1, (int) std::lround (inputFadeSeconds * rate))));
    switchMix.reset (0.0f);
    switchMix.setTarget (1.0f, fadeLength);
}

void Splitter::prepareSwitching (int blockSize)
{
    const auto length = (size_t) std::max (1, blockSize);
    for (auto* buffers : { &fadedInput, &mixGains })
        for (auto& channel : *buffers)
            channel.assign (length, 0.0f);
    for (auto& band : outgoingBands)
        for (auto& channel : band)
            channel.assign (length, 0.0f);
}

void Splitter::prepareFilters (double sampleRate)
{
    rate = sampleRate;
    hard.design (sampleRate);
    soft.design (sampleRate);
}

void Splitter::loadKernels (double sampleRate, int blockSize)
{
    const auto kernels = designLinearPhaseKernels (sampleRate);
    latency = (int) kernels[0].size() / 2;
    lineal.prepare (std::vector<std::vector<float>> (kernels.begin(), kernels.end()), blockSize);
}

BandOutputs bandOutputsOf (Splitter::BandBuffers& bands) noexcept
{
    BandOutputs outputs;
    for (int b = 0; b < numBands; ++b)
        outputs[(size_t) b] = { bands[(size_t) b].getWritePointer (0), bands[(size_t) b].getWritePointer (1) };
    return outputs;
}

void Splitter::splitIn (int splitMode, const float* left, const float* right, int n, const BandOutputs& outputs) noexcept
{
    auto& gain = inputGains[(size_t) splitMode];
    if (gain.isRamping())
    {
        float* l = fadedInput[0].data();
        float* r = fadedInput[1].data();
        for (int i = 0; i < n; ++i)
        {
            const float g = gain.next();
            l[i] = left[i] * g;
            r[i] = right[i] * g;
        }
        left = l;
        right = r;
    }

    switch (splitMode)
    {
        case softMode:   soft.process (left, right, n, outputs); break;
        case hardMode:   hard.process (left, right, n, outputs); break;
        case linealMode: lineal.process (left, right, n, outputs.data()); break;
        default: break;
    }
}

void Splitter::split (const float* left, const float* right, int n, BandBuffers& bands) noexcept
{
    const auto outputs = bandOutputsOf (bands);
    splitIn (mode, left, right, n, outputs);
    if (outgoing < 0)
        return;

    // During a switch the outgoing mode runs too, and each band moves from
    // its split to the new one.
    BandOutputs old;
    for (int b = 0; b < numBands; ++b)
        old[(size_t) b] = { outgoingBands[(size_t) b][0].data(), outgoingBands[(size_t) b][1].data() };
    splitIn (outgoing, left, right, n, old);

    float* w = mixGains[0].data();
    for (int i = 0; i < n; ++i)
        w[i] = switchMix.next();
    for (int b = 0; b < numBands; ++b)
        for (int ch = 0; ch < 2; ++ch)
        {
            float* y = outputs[(size_t) b][(size_t) ch];
            const float* x = old[(size_t) b][(size_t) ch];
            for (int i = 0; i < n; ++i)
                y[i] = x[i] + w[i] * (y[i] - x[i]);
        }
    if (! switchMix.isRamping())
        outgoing = -1;
}

} // namespace vantrel
