#include "render/Renderer.h"

#include "state/HostStateBlock.h"
#include "state/SafeXml.h"
#include "state/SmallFile.h"

#include <cmath>

namespace vantrel::tools
{
namespace
{
    // The tail ends once it has stayed quiet for the longest echo time in
    // force and this much longer: an echo still on its way shows within the
    // longest delay (and each repeat within that of the one before), and the
    // margin covers the ringing of the band filters.
    constexpr double quietSecondsBeyondLongestEcho = 1.6;

    // The longest echo time the bands play with the processor's settings, in
    // samples: bypassed bands do not echo, and no echo is longer than the
    // band lines hold.
    juce::int64 longestEchoInForce (const VantrelProcessor& processor, double sampleRate)
    {
        const auto echo = processor.currentEchoSettings (0, processor.playingTempo());
        float longest = 0.0f;
        for (size_t b = 0; b < echo.delaySamples.size(); ++b)
            if (! echo.bypass[b])
                longest = std::max (longest, echo.delaySamples[b]);
        return (juce::int64) std::ceil (std::min ((double) longest, processor.longestEcho() * sampleRate));
    }
} // namespace

void renderOffline (VantrelProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                    const OfflineRenderSettings& settings, juce::AudioBuffer<float>& output,
                    const std::function<void (double)>& progress)
{
    const int channels = input.getNumChannels();
    const int inputLength = input.getNumSamples();
    const int block = settings.blockSize;

    processor.setPlayConfigDetails (channels, channels, sampleRate, block);
    processor.prepareToPlay (sampleRate, block);

    const int latency = settings.compensateLatency ? processor.getLatencySamples() : 0;
    const int maxTail = (int) (settings.maxTailSeconds * sampleRate);
    const float threshold = juce::Decibels::decibelsToGain (settings.tailThresholdDb);

    // Everything the processor produces; the first `latency` samples are dropped at the end.
    const int capacity = inputLength + latency + maxTail;
    juce::AudioBuffer<float> rendered (channels, capacity);
    juce::AudioBuffer<float> scratch (channels, block);
    juce::MidiBuffer midi;

    const int tailStart = inputLength + latency; // first sample (in processor time) after the input's end
    int position = 0;
    int lastLoud = -1; // last sample above the threshold, in processor time
    juce::int64 quietToStop = -1; // known once the first block has set the tempo

    while (position < capacity)
    {
        const int n = std::min (block, capacity - position);
        scratch.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
        {
            scratch.clear (ch, 0, n);
            if (position < inputLength)
                scratch.copyFrom (ch, 0, input, ch, position, std::min (n, inputLength - position));
        }

        processor.processBlock (scratch, midi);
        if (quietToStop < 0)
            quietToStop = longestEchoInForce (processor, sampleRate) + (juce::int64) (quietSecondsBeyondLongestEcho * sampleRate);

        for (int ch = 0; ch < channels; ++ch)
        {
            rendered.copyFrom (ch, position, scratch, ch, 0, n);
            const float* data = scratch.getReadPointer (ch);
            for (int i = n; --i >= 0;)
            {
                if (std::abs (data[i]) > threshold)
                {
                    lastLoud = std::max (lastLoud, position + i);
                    break;
                }
            }
        }

        position += n;
        if (progress)
            progress (std::min (1.0, (double) position / (double) std::max (1, tailStart)));

        if (position >= tailStart && position - std::max (lastLoud, tailStart) > quietToStop)
            break;
    }

    const int end = std::min (position, std::max (tailStart, lastLoud + 1));
    const int length = std::max (0, end - latency);
    output.setSize (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        output.copyFrom (ch, 0, rendered, ch, latency, length);
}

juce::int64 countNonFiniteSamples (const juce::AudioBuffer<float>& buffer)
{
    juce::int64 count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const float* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                ++count;
    }
    return count;
}

bool loadStateFile (VantrelProcessor& processor, const juce::File& file, juce::String& error)
{
    // A host block adds nine bytes to its text.
    constexpr size_t maxStateFileBytes = maxXmlBytes + 9;

    juce::MemoryBlock data;
    const auto read = readSmallFile (file, maxStateFileBytes, data);
    if (read.status == SmallFileStatus::missing)
    {
        error = "state file not found: " + file.getFullPathName();
        return false;
    }
    if (! read.ok())
    {
        error = "state file " + file.getFullPathName() + " " + read.describe (maxStateFileBytes);
        if (read.status == SmallFileStatus::tooLarge)
            error << " (states and presets are at most " << juce::String (maxXmlBytes / (1024 * 1024)) << " MiB)";
        return false;
    }

    const bool isHostBlock = data.getSize() >= 4 && juce::ByteOrder::littleEndianInt (data.getData()) == hostStateMagic;
    if (isHostBlock)
    {
        auto xml = parseHostStateBlock (data.getData(), (int) data.getSize());
        if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
        {
            error = "not a Vantrel state: " + file.getFullPathName() + " (a host state block with unreadable contents)";
            return false;
        }
        processor.setStateInformation (data.getData(), (int) data.getSize());
        return true;
    }

    auto xml = parseUntrustedXmlBytes (data.getData(), data.getSize());
    if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
    {
        error = "not a Vantrel state or preset: " + file.getFullPathName();
        return false;
    }

    processor.state().loadPreset (*xml, file.getFileNameWithoutExtension());
    return true;
}

} // namespace vantrel::tools
