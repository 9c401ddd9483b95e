#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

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

/** What a WAV or AIFF header declares, checked against the file's size. */
struct AudioFileHeader
{
    int channels = 0;
    double sampleRate = 0.0;
    int bytesPerSample = 0;
    bool floatingPoint = false;
    juce::int64 frames = 0; ///< the whole frames the file holds
};

/** Reads and checks a header as decodeAudioFile does, without the audio. */
bool readAudioFileHeader (const ByteReader& read, juce::int64 fileSize, AudioFileHeader& header, juce::String& error);

/** decodeAudioFile over bytes in memory. */
bool decodeAudioFile (const void* data, size_t size, AudioFileData& result, juce::String& error);

/** Reads a WAV or AIFF file. Only a regular file is opened (a pipe or device
    is refused at once). On failure returns false and sets error to one line
    naming the problem and the file. */
bool readAudioFile (const juce::File& file, AudioFileData& result, juce::String& error);

/** A WAV or AIFF file read front to back in blocks, so that memory does not
    grow with the file. open checks the header as readAudioFile does (a file
    cut short gives the frames it holds and a warning). */
class AudioFileReader
{
public:
    AudioFileReader();
    ~AudioFileReader();

    /** Opens a regular file (a pipe or device is refused at once) and reads
        its header. On failure returns false and sets error to one line
        naming the problem and the file. */
    bool open (const juce::File& file, juce::String& error);

    int getNumChannels() const noexcept;
    double getSampleRate() const noexcept;
    /** The frames the file holds. */
    juce::int64 getLengthInFrames() const noexcept;
    /** One line when the file was opened but is not whole (cut short), else empty. */
    juce::String getWarning() const;

    /** Decodes the next n frames into the first n samples of destination's
        channels; false when the file cannot be read or holds fewer frames. */
    bool readNext (juce::AudioBuffer<float>& destination, int n);

private:
    struct Stream;
    std::unique_ptr<Stream> stream;

    JUCE_DECLARE_NON_COPYABLE (AudioFileReader)
};

} // namespace vantrel::tools
