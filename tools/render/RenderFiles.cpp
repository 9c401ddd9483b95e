/*
 * Connects the renderer to files. AudioFileSource reads input blocks and counts samples the engine
 * will not play. WavFileSink checks every block before handing it to WavFileOutput, and tracks
 * frames written and peak magnitude.
 */
#include "render/RenderFiles.h"

#include "processor/VantrelProcessor.h"

#include <cmath>

namespace vantrel::tools
{

bool AudioFileSource::readNext (juce::AudioBuffer<float>& block, int n)
{
    if (! file.readNext (block, n))
        return false;
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const float* data = block.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
            unplayable += std::abs (data[i]) <= VantrelProcessor::maxInputLevel ? 0 : 1;
    }
    return true;
}

bool WavFileSink::write (const juce::AudioBuffer<float>& audio, int start, int n)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* data = audio.getReadPointer (ch, start);
        for (int i = 0; i < n; ++i)
        {
            // The whole block is checked before anything is appended, so a bad block leaves the
            // file unchanged. The time is frames + i over the rate, e.g. frame 24000 at 48000 Hz
            // reads 0.500 s.
            if (! std::isfinite (data[i]))
            {
                why = "the render holds a sample that is not finite (at "
                      + juce::String ((double) (frames + i) / rate, 3) + " s)";
                return false;
            }
        }
        largest = std::max (largest, audio.getMagnitude (ch, start, n));
    }

    if (! file.write (audio, start, n))
    {
        why = "writing failed (disk full?)";
        return false;
    }
    frames += n;
    return true;
}

} // namespace vantrel::tools
