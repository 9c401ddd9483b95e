#pragma once

#include "common/AudioFiles.h"
#include "common/WavFileOutput.h"
#include "render/Renderer.h"

namespace vantrel::tools
{

/** A render's input read from an audio file block by block, counting the
    samples that are not finite (the engine plays them as silence). */
class AudioFileSource final : public RenderSource
{
public:
    /** Reads from an opened file. */
    explicit AudioFileSource (AudioFileReader& reader) : file (reader) {}

    int getNumChannels() const override { return file.getNumChannels(); }
    juce::int64 getLengthInFrames() const override { return file.getLengthInFrames(); }
    bool readNext (juce::AudioBuffer<float>& block, int n) override;

    /** Input samples read so far that the engine plays as silence: not
        finite (NaN or infinite) or beyond +60 dBFS. */
    juce::int64 unplayableSamples() const noexcept { return unplayable; }

private:
    AudioFileReader& file;
    juce::int64 unplayable = 0;
};

/** A render's output written to a WAV file block by block. A block that holds
    a sample that is not finite stops the render, so no damaged audio is ever
    delivered: nothing is written unless the whole render is finite. */
class WavFileSink final : public RenderSink
{
public:
    /** Writes into an opened output at a rate (for messages). */
    WavFileSink (WavFileOutput& output, double sampleRate) : file (output), rate (sampleRate) {}

    bool write (const juce::AudioBuffer<float>& audio, int start, int n) override;

    /** Frames written so far. */
    juce::int64 framesWritten() const noexcept { return frames; }
    /** The largest magnitude written so far. */
    float peak() const noexcept { return largest; }
    /** Why the last write failed, as one line (without the file's name). */
    const juce::String& problem() const noexcept { return why; }

private:
    WavFileOutput& file;
    double rate;
    juce::int64 frames = 0;
    float largest = 0.0f;
    juce::String why;
};

} // namespace vantrel::tools
