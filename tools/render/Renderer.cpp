#include "render/Renderer.h"

#include "state/HostStateBlock.h"
#include "state/SafeXml.h"
#include "state/SmallFile.h"

#include <cmath>
#include <cstring>
#include <memory>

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

    // Output held back: the samples that follow the last loud one in the
    // tail, written only if something loud comes after them.
    class HeldBackTail
    {
    public:
        HeldBackTail (int channels, int capacity) : audio (channels, capacity) {}

        int size() const noexcept { return length; }

        void append (const juce::AudioBuffer<float>& block, int n)
        {
            jassert (length + n <= audio.getNumSamples());
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                audio.copyFrom (ch, length, block, ch, 0, n);
            length += n;
        }

        // Hands the first n samples to the sink, dropping the first `skip`
        // of them (the latency), and keeps the rest.
        bool release (int n, int skip, RenderSink& sink)
        {
            if (n > skip && ! sink.write (audio, skip, n - skip))
                return false;
            const int rest = length - n;
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            {
                float* data = audio.getWritePointer (ch);
                std::memmove (data, data + n, (size_t) rest * sizeof (float));
            }
            length = rest;
            return true;
        }

    private:
        juce::AudioBuffer<float> audio;
        int length = 0;
    };

    // The last sample of a block above the threshold on any channel, or -1.
    int lastLoudSample (const juce::AudioBuffer<float>& block, int n, float threshold)
    {
        int last = -1;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const float* data = block.getReadPointer (ch);
            for (int i = n; --i > last;)
            {
                if (std::abs (data[i]) > threshold)
                {
                    last = i;
                    break;
                }
            }
        }
        return last;
    }

    class BufferSource final : public RenderSource
    {
    public:
        explicit BufferSource (const juce::AudioBuffer<float>& b) : buffer (b) {}
        int getNumChannels() const override { return buffer.getNumChannels(); }
        juce::int64 getLengthInFrames() const override { return buffer.getNumSamples(); }
        bool readNext (juce::AudioBuffer<float>& block, int n) override
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, buffer, ch, position, n);
            position += n;
            return true;
        }

    private:
        const juce::AudioBuffer<float>& buffer;
        int position = 0;
    };

    class BufferSink final : public RenderSink
    {
    public:
        explicit BufferSink (juce::AudioBuffer<float>& b) : buffer (b) {}
        bool write (const juce::AudioBuffer<float>& audio, int start, int n) override
        {
            if (length + n > buffer.getNumSamples())
                buffer.setSize (buffer.getNumChannels(), std::max (length + n, 2 * buffer.getNumSamples()), true, false, true);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.copyFrom (ch, length, audio, ch, start, n);
            length += n;
            return true;
        }
        int length = 0;

    private:
        juce::AudioBuffer<float>& buffer;
    };
} // namespace

bool renderOffline (VantrelProcessor& processor, RenderSource& source, double sampleRate,
                    const OfflineRenderSettings& settings, RenderSink& sink,
                    const std::function<void (double)>& progress)
{
    using juce::int64;
    const int channels = source.getNumChannels();
    const int64 inputLength = source.getLengthInFrames();
    const int block = settings.blockSize;

    processor.setPlayConfigDetails (channels, channels, sampleRate, block);
    processor.prepareToPlay (sampleRate, block);

    const int latency = settings.compensateLatency ? processor.getLatencySamples() : 0;
    const int64 maxTail = (int64) (settings.maxTailSeconds * sampleRate);
    const float threshold = juce::Decibels::decibelsToGain (settings.tailThresholdDb);

    const int64 capacity = inputLength + latency + maxTail; // the most the processor is run for
    const int64 tailStart = inputLength + latency; // first sample (in processor time) after the input's end
    juce::AudioBuffer<float> scratch (channels, block);
    juce::MidiBuffer midi;

    int64 quietToStop = -1; // known once the first block has set the tempo
    std::unique_ptr<HeldBackTail> held;
    int64 heldStart = 0;     // processor time of the first held sample
    int64 position = 0;
    int64 lastLoud = -1;     // last sample above the threshold, in processor time

    while (position < capacity)
    {
        const int n = (int) std::min<int64> (block, capacity - position);
        scratch.setSize (channels, n, false, false, true);
        const int fromInput = (int) juce::jlimit<int64> (0, n, inputLength - position);
        if (fromInput > 0 && ! source.readNext (scratch, fromInput))
            return false;
        for (int ch = 0; ch < channels; ++ch)
            scratch.clear (ch, fromInput, n - fromInput);

        processor.processBlock (scratch, midi);

        if (quietToStop < 0)
        {
            quietToStop = longestEchoInForce (processor, sampleRate) + (int64) (quietSecondsBeyondLongestEcho * sampleRate);
            held = std::make_unique<HeldBackTail> (channels, (int) std::min (quietToStop, maxTail) + 2 * block);
        }

        if (const int loud = lastLoudSample (scratch, n, threshold); loud >= 0)
            lastLoud = position + loud;
        held->append (scratch, n);
        position += n;

        // Everything up to the end of the input and up to the last loud
        // sample belongs to the output; what follows waits in the tail.
        const int64 surelyWritten = std::min (position, std::max (tailStart, lastLoud + 1));
        const int releasing = (int) (surelyWritten - heldStart);
        const int skip = (int) juce::jlimit<int64> (0, releasing, latency - heldStart);
        if (releasing > 0 && ! held->release (releasing, skip, sink))
            return false;
        heldStart = surelyWritten;

        if (progress)
            progress (std::min (1.0, (double) position / (double) std::max<int64> (1, tailStart)));

        if (position >= tailStart && position - std::max (lastLoud, tailStart) > quietToStop)
            break;
    }
    return true; // what is still held back is the quiet end, which is dropped
}

void renderOffline (VantrelProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                    const OfflineRenderSettings& settings, juce::AudioBuffer<float>& output,
                    const std::function<void (double)>& progress)
{
    output.setSize (input.getNumChannels(), input.getNumSamples());
    BufferSource source (input);
    BufferSink sink (output);
    renderOffline (processor, source, sampleRate, settings, sink, progress);
    output.setSize (input.getNumChannels(), sink.length, true, false, true);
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
    const auto tooLarge = [&]
    {
        error = "state file " + file.getFullPathName() + " " + SmallFileResult { SmallFileStatus::tooLarge }.describe (maxXmlBytes)
                + " (states and presets are at most " + juce::String (maxXmlBytes / (1024 * 1024)) + " MiB)";
        return false;
    };
    if (read.status == SmallFileStatus::tooLarge)
        return tooLarge();
    if (! read.ok())
    {
        error = "state file " + file.getFullPathName() + " " + read.describe (maxStateFileBytes);
        return false;
    }

    const bool isHostBlock = data.getSize() >= 4 && juce::ByteOrder::littleEndianInt (data.getData()) == hostStateMagic;
    // The host block's text, or a document without one, is held to the same limit.
    if (data.getSize() > maxXmlBytes + (isHostBlock ? 9 : 0)
        || (isHostBlock && data.getSize() >= 8 && juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data.getData(), 4)) > maxXmlBytes))
        return tooLarge();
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

    processor.state().loadPreset (*xml, file.getFileNameWithoutExtension(), PluginState::PresetSource::user);
    return true;
}

} // namespace vantrel::tools
