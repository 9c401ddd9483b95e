#pragma once

#include "processor/VantrelProcessor.h"

#include <functional>

namespace vantrel::tools
{

/** How an offline render runs. */
struct OfflineRenderSettings
{
    int blockSize = 512;
    double maxTailSeconds = 10.0;   ///< longest tail after the input
    bool compensateLatency = true;  ///< drop the reported latency from the start
    float tailThresholdDb = -90.0f; ///< the tail ends once it stays below this
};

/** Where a render's input comes from, block by block. */
class RenderSource
{
public:
    virtual ~RenderSource() = default;
    virtual int getNumChannels() const = 0;
    /** The input's length in frames. */
    virtual juce::int64 getLengthInFrames() const = 0;
    /** Fills the first n samples of every channel of block with the next n
        frames; false when the input cannot be read. */
    virtual bool readNext (juce::AudioBuffer<float>& block, int n) = 0;
};

/** Where a render's output goes, block by block. */
class RenderSink
{
public:
    virtual ~RenderSink() = default;
    /** Takes the next n frames of audio, from start on; false stops the render. */
    virtual bool write (const juce::AudioBuffer<float>& audio, int start, int n) = 0;
};

/** Renders a source through a processor into a sink, as a host would:
    prepares the processor at the given rate and block size, processes in
    blocks, drops the reported latency from the start (when compensating) and
    lets the tail ring out. The tail lasts until no echo can still come: it
    ends at its last sample above the threshold once the output has stayed
    below it for the longest band echo time in force plus 1.6 s, and never
    runs past maxTailSeconds. Memory does not grow with the input: only the
    quiet stretch at the end of the tail is held back until it is known
    whether more echoes follow. progress (optional) gets the fraction of the
    input done. Returns false when the source or the sink fails. */
bool renderOffline (VantrelProcessor& processor, RenderSource& source, double sampleRate,
                    const OfflineRenderSettings& settings, RenderSink& sink,
                    const std::function<void (double)>& progress = {});

/** renderOffline from a buffer in memory into a buffer. */
void renderOffline (VantrelProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                    const OfflineRenderSettings& settings, juce::AudioBuffer<float>& output,
                    const std::function<void (double)>& progress = {});

/** Loads a state file into a processor: a host state block or a preset
    document. On error returns false with a one-line message. */
bool loadStateFile (VantrelProcessor& processor, const juce::File& file, juce::String& error);

} // namespace vantrel::tools
