#pragma once

#include "common/StagedOutputFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace vantrel::tools
{

/** Sample formats the tools write. */
enum class SampleFormat
{
    int24,
    float32
};

/** True when an output may go to this path: nothing is there yet, or a
    regular file (or a link to one), which the output replaces. */
bool isReplaceableOutput (const juce::File& file);

/** A WAV file written in blocks and put in place by commit (see
    StagedOutputFile): until then the destination is untouched, and a failure
    or an interrupt never leaves a half-written file.

    The file is a plain RIFF WAV while every size fits its 32-bit field, and
    RF64 (with its ds64 chunk) once one would not, so a file of any length
    reads back whole. Before it is put in place its header is read back and
    checked against what was written. Integer samples are rounded as JUCE's
    writers round them; a sample beyond full scale is written at full scale
    and counted. */
class WavFileOutput
{
public:
    WavFileOutput() = default;

    /** Starts the file for a destination. An output path that exists and is
        not a regular file (a folder, pipe or device) is refused. On failure
        returns false with one line in error. */
    bool open (const juce::File& file, int numChannels, double sampleRate, SampleFormat format, juce::String& error);

    /** Appends n frames of audio from start on; false when writing fails. */
    bool write (const juce::AudioBuffer<float>& audio, int start, int n);

    /** Finishes the header, checks it, and moves the file into place. On
        failure returns false with one line in error. */
    bool commit (juce::String& error);

    /** Samples beyond full scale that an integer format wrote at full scale. */
    juce::int64 clippedSamples() const noexcept { return clipped; }

    /** Where the file is (after a commit: where it landed; a link's target). */
    const juce::File& destination() const noexcept { return file.destination(); }

    /** The largest value this file writes into a 32-bit size field before it
        switches to RF64 (0xfffffffe: 0xffffffff means "see ds64"). Tests set
        a small one to reach the switch without gigabytes of disk. */
    void setLargestRiffSize (juce::uint64 largest) noexcept { largestRiffSize = largest; }

private:
    bool writeHeader();
    bool checkHeader (juce::String& problem) const;

    StagedOutputFile file;
    int channels = 0;
    int sampleRate = 0;
    SampleFormat format = SampleFormat::int24;
    juce::int64 frames = 0;
    juce::int64 clipped = 0;
    juce::uint64 largestRiffSize = 0xfffffffeu;
    bool failed = false;
    std::vector<unsigned char> bytes;

    JUCE_DECLARE_NON_COPYABLE (WavFileOutput)
};

/** Writes a whole WAV file through WavFileOutput. */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format, juce::String& error);

} // namespace vantrel::tools
