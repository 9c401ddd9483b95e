/*
 * Splits one stereo input into every band by running it through a separate JUCE convolution unit
 * per band, all loading their kernels through one shared message queue. prepare designs the
 * linear-phase kernels for the rate and queues one on each unit. The units pick up a queued kernel
 * only while processing, so waitUntilLoaded drives them on silence between prepare and process.
 * process copies the input into each band's output channels and convolves them in place.
 */
#include "reference/ConvolutionLinealSplit.h"

#include "dsp/LinearPhaseKernels.h"

namespace vantrel::reference
{

ConvolutionLinealSplit::ConvolutionLinealSplit()
{
    // The queue is declared before units, so it is built first and destroyed after every unit that
    // posts to it.
    for (auto& unit : units)
        unit = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 256 }, queue);
}

void ConvolutionLinealSplit::prepare (double sampleRate, int newBlockSize)
{
    const auto kernels = designLinearPhaseKernels (sampleRate);
    // Band 0's length is used for every band, both when copying kernels and in the load check
    // below.
    length = (int) kernels[0].size();
    blockSize = newBlockSize;

    // The spec has two channels while each kernel is mono with Stereo::no, so both channels are
    // filtered by the same kernel.
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    for (int b = 0; b < numBands; ++b)
    {
        auto& unit = *units[(size_t) b];
        unit.prepare (spec);

        juce::AudioBuffer<float> kernel (1, length);
        kernel.copyFrom (0, 0, kernels[(size_t) b].data(), length);
        // Trim::no and Normalise::no keep the kernel's designed length and gain, which lets
        // getCurrentIRSize be compared with length.
        unit.loadImpulseResponse (std::move (kernel), sampleRate, juce::dsp::Convolution::Stereo::no,
                                  juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    }
}

bool ConvolutionLinealSplit::waitUntilLoaded (int timeoutMilliseconds)
{
    auto loaded = [this]
    {
        for (auto& unit : units)
            if (unit->getCurrentIRSize() != length)
                return false;
        return true;
    };

    // One block of the prepared size, cleared before each unit since processing replaces it.
    juce::AudioBuffer<float> silence (2, blockSize);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! loaded() && juce::Time::getMillisecondCounter() < deadline)
    {
        for (auto& unit : units)
        {
            silence.clear();
            juce::dsp::AudioBlock<float> block (silence);
            unit->process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        // Leaves the background loader time to finish between passes.
        juce::Thread::sleep (2);
    }

    // Ends the cross-fade from the old kernel and clears the units' state.
    for (auto& unit : units)
        unit->reset();
    // Checked again after the reset, so a load that finished on the last pass still counts.
    return loaded();
}

void ConvolutionLinealSplit::process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        float* channels[2] = { outputs[(size_t) b][0], outputs[(size_t) b][1] };
        std::copy_n (left, n, channels[0]);
        std::copy_n (right, n, channels[1]);

        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
        units[(size_t) b]->process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

} // namespace vantrel::reference
