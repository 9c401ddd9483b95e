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

/** Renders a whole buffer through a processor, as a host would: prepares it
    at the given rate and block size, processes in blocks and lets the tail
    ring out until no echo can still come: it ends at its last sample above
    the threshold once the output has stayed below it for the longest band
    echo time in force plus 1.6 s, and never runs past maxTailSeconds.
    progress (optional) gets the fraction done. */
void renderOffline (VantrelProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                    const OfflineRenderSettings& settings, juce::AudioBuffer<float>& output,
                    const std::function<void (double)>& progress = {});

/** How many samples of a buffer are not finite (NaN or infinite). */
juce::int64 countNonFiniteSamples (const juce::AudioBuffer<float>& buffer);

/** Loads a state file into a processor: a host state block or a preset
    document. On error returns false with a one-line message. */
bool loadStateFile (VantrelProcessor& processor, const juce::File& file, juce::String& error);

} // namespace vantrel::tools
