#include "dsp/Splitter.h"

#include "dsp/LinearPhaseKernels.h"

namespace vantrel
{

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
}

void Splitter::prepareFilters (double sampleRate)
{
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

void Splitter::split (const float* left, const float* right, int n, BandBuffers& bands) noexcept
{
    const auto outputs = bandOutputsOf (bands);

    switch (mode)
    {
        case softMode:   soft.process (left, right, n, outputs); break;
        case hardMode:   hard.process (left, right, n, outputs); break;
        case linealMode: lineal.process (left, right, n, outputs.data()); break;
        default: break;
    }
}

} // namespace vantrel
