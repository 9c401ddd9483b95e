#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace vantrel::tools
{

/** A whole audio file in memory. */
struct AudioFileData
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

/** Reads a WAV or AIFF file. On failure returns false and sets error to one
    line naming the problem. */
bool readAudioFile (const juce::File& file, AudioFileData& result, juce::String& error);

/** Sample formats the tools write. */
enum class SampleFormat
{
    int24,
    float32
};

/** Writes a WAV file through a temporary file beside it, moved into place only
    when complete, so a failure never leaves a half-written file. */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format, juce::String& error);

} // namespace vantrel::tools
