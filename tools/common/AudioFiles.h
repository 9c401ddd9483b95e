#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace vantrel::tools
{

/** A whole audio file in memory. */
struct AudioFileData
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    juce::String warning; ///< one line when the file was read but is not whole (cut short), else empty
};

/** Reads bytes of a file at an offset: true when all n bytes were there. */
using ByteReader = std::function<bool (juce::int64 offset, void* destination, size_t n)>;

/** Decodes a WAV (RIFF or RF64) or AIFF/AIFC file of fileSize bytes, read
    through read.

    Integer PCM of 1 to 32 bits (in whole bytes, left-justified as the formats
    store it) and 32- or 64-bit floating point are decoded; other encodings are
    refused. Every size the header declares is checked against the file: a
    chunk that runs past the end hides nothing silently, and audio data that
    is cut short gives the frames that are there and a warning, never invented
    silence. Memory is bounded by the file's size. On failure returns false
    and sets error to one line naming the problem (without the file's name). */
bool decodeAudioFile (const ByteReader& read, juce::int64 fileSize, AudioFileData& result, juce::String& error);

/** decodeAudioFile over bytes in memory. */
bool decodeAudioFile (const void* data, size_t size, AudioFileData& result, juce::String& error);

/** Reads a WAV or AIFF file. Only a regular file is opened (a pipe or device
    is refused at once). On failure returns false and sets error to one line
    naming the problem and the file. */
bool readAudioFile (const juce::File& file, AudioFileData& result, juce::String& error);

/** Sample formats the tools write. */
enum class SampleFormat
{
    int24,
    float32
};

/** True when an output may go to this path: nothing is there yet, or a
    regular file (or a link to one), which the output replaces. */
bool isReplaceableOutput (const juce::File& file);

/** Writes a WAV file through a temporary file beside it, moved into place only
    when complete, so a failure never leaves a half-written file. An output
    path that exists and is not a regular file (a folder, pipe or device) is
    refused rather than replaced. */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format, juce::String& error);

} // namespace vantrel::tools
