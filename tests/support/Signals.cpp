/*
 * Helpers shared by the processor tests: makers for impulse, sine and noise buffers, a parameter
 * setter that takes values in the parameter's own units, a factory for a prepared processor,
 * block-by-block processing of one long buffer, a peak finder, and a check for the sanitizer run
 * flag. The buffers they return are filled on every channel.
 */
#include "support/Signals.h"

namespace vantrel::test
{

juce::AudioBuffer<float> makeImpulse (int channels, int length, int position, float height)
{
    juce::AudioBuffer<float> buffer (channels, length);
    // The buffer is cleared so that every sample except the impulse is zero. position must lie
    // within [0, length).
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample (ch, position, height);
    return buffer;
}

juce::AudioBuffer<float> makeSine (int channels, int length, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int channels, int length, float amplitude, int seed)
{
    // A fixed seed gives the same noise on every run. The samples lie in [-amplitude, amplitude).
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void setParameter (VantrelProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    // The value is converted from the parameter's own units to 0..1 before it is set, so callers
    // write 12.0f for mix.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

Splitter::BandBuffers makeBandBuffers (int length)
{
    Splitter::BandBuffers bands;
    for (auto& band : bands)
        band.setSize (2, length);
    return bands;
}

std::unique_ptr<VantrelProcessor> makePreparedProcessor (double sampleRate, int blockSize, int channels)
{
    auto processor = std::make_unique<VantrelProcessor>();
    // The channel layout is set before prepareToPlay so that preparation sees it.
    processor->setPlayConfigDetails (channels, channels, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void processInBlocks (VantrelProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, buffer.getNumSamples() - start);
        // The view points into the buffer's own memory, so processing writes back in place. The
        // last block may be shorter: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel)
{
    const float* data = buffer.getReadPointer (channel);
    int best = 0;
    // The strict > keeps the earliest index when magnitudes tie.
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (data[i]) > std::abs (data[best]))
            best = i;
    return best;
}

bool sanitizerRun()
{
    // Only the exact value "1" counts as a sanitizer run.
    return juce::SystemStats::getEnvironmentVariable ("VANTREL_SANITIZER_RUN", {}) == "1";
}

} // namespace vantrel::test
