#include "common/AudioFiles.h"

namespace vantrel::tools
{

bool readAudioFile (const juce::File& file, AudioFileData& result, juce::String& error)
{
    if (! file.exists())
    {
        error = "input file not found: " + file.getFullPathName();
        return false;
    }
    if (file.isDirectory())
    {
        error = "input is a folder, not an audio file: " + file.getFullPathName();
        return false;
    }

    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot read input file: " + file.getFullPathName();
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader;
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        stream->setPosition (0);
        reader.reset (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));
    }

    if (reader == nullptr)
    {
        error = "unsupported or damaged audio file (WAV or AIFF expected): " + file.getFullPathName();
        return false;
    }
    stream.release(); // now owned by the reader

    const auto channels = (int) reader->numChannels;
    if (channels < 1 || channels > 2)
    {
        error = "input has " + juce::String (channels) + " channels; only mono and stereo are supported";
        return false;
    }
    if (reader->sampleRate <= 0.0)
    {
        error = "input has no valid sample rate: " + file.getFullPathName();
        return false;
    }
    if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
    {
        error = "input is too long: " + file.getFullPathName();
        return false;
    }

    result.sampleRate = reader->sampleRate;
    result.audio.setSize (channels, (int) reader->lengthInSamples);
    if (! reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, channels > 1))
    {
        error = "cannot read the audio data of " + file.getFullPathName();
        return false;
    }
    return true;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format, juce::String& error)
{
    if (! file.getParentDirectory().isDirectory())
    {
        error = "output folder does not exist: " + file.getParentDirectory().getFullPathName();
        return false;
    }

    juce::TemporaryFile temp (file);
    {
        auto out = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! out->openedOk())
        {
            error = "cannot write to " + file.getParentDirectory().getFullPathName();
            return false;
        }

        const int bits = format == SampleFormat::float32 ? 32 : 24;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (out.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write a WAV file with these settings (" + juce::String (audio.getNumChannels())
                    + " channels, " + juce::String (sampleRate) + " Hz)";
            return false;
        }
        out.release(); // now owned by the writer

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
        {
            error = "writing failed (disk full?): " + file.getFullPathName();
            return false;
        }
    }

    if (! temp.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished file into place: " + file.getFullPathName();
        return false;
    }
    return true;
}

} // namespace vantrel::tools
