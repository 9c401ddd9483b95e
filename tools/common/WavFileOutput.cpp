/*
 * Writes a WAV file through a StagedOutputFile in three steps. open checks the destination and
 * settings, then reserves a zeroed 80-byte header. write turns each block into interleaved
 * little-endian 24-bit or float bytes, appends them, and counts frames and clipped samples. commit
 * pads odd data, writes the header at offset 0 as RIFF or RF64 depending on the size, reads it
 * back to check it, and only then puts the file in place. A failed append sets failed, which makes
 * every later write and the commit fail, so a short file is never committed.
 */
#include "common/WavFileOutput.h"

#include "common/AudioFiles.h"
#include "state/NativeFiles.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace vantrel::tools
{
namespace
{
    using juce::int64;
    using juce::uint64;

    // The header's layout, the same for RIFF and RF64 so that the choice can
    // be made once the audio's length is known: the RIFF (or RF64) header,
    // a JUNK chunk that RF64 turns into its ds64 chunk, the format and the
    // data chunk's header.
    constexpr int headerBytes = 80;
    // The RIFF header takes 12 bytes ("RIFF", size, "WAVE"). The JUNK/ds64 chunk's 8-byte header
    // plus its 28-byte body ends at 48, fmt's 8 + 16 bytes end at 72, and the data chunk's 8-byte
    // header ends at 80, where the audio starts.
    constexpr int ds64Offset = 12;
    constexpr int formatOffset = 48;
    constexpr int dataHeaderOffset = 72;

    // Stores the low 32 bits of v little-endian, as every WAV field is stored.
    void put32 (unsigned char* p, uint64 v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (unsigned char) (v >> (8 * i));
    }

    void put64 (unsigned char* p, uint64 v)
    {
        for (int i = 0; i < 8; ++i)
            p[i] = (unsigned char) (v >> (8 * i));
    }

    void put16 (unsigned char* p, int v)
    {
        p[0] = (unsigned char) v;
        p[1] = (unsigned char) (v >> 8);
    }

    uint64 get32 (const unsigned char* p)
    {
        return (uint64) p[0] | ((uint64) p[1] << 8) | ((uint64) p[2] << 16) | ((uint64) p[3] << 24);
    }

    uint64 get64 (const unsigned char* p) { return get32 (p) | (get32 (p + 4) << 32); }
} // namespace

// True when the path is missing (the first lookup fails with ENOENT). Otherwise a link must be
// followed successfully, and the second lookup's result, which replaces the first in info, must be
// a regular file.
bool isReplaceableOutput (const juce::File& file)
{
    const auto path = file.getFullPathName();
    native::FileInfo info {};
    if (native::linkStatus (path, info) != 0)
        return errno == ENOENT;
    if (native::isLink (info) && native::status (path, info) != 0)
        return false; // a link to nothing, or to somewhere that cannot be looked at
    return S_ISREG (info.st_mode);
}

bool WavFileOutput::open (const juce::File& target, int numChannels, double rate, SampleFormat sampleFormat,
                          juce::String& error)
{
    if (! target.getParentDirectory().isDirectory())
    {
        error = "output folder does not exist: " + target.getParentDirectory().getFullPathName();
        return false;
    }
    if (! isReplaceableOutput (target))
    {
        error = "output exists and is not a regular file (a folder, pipe, device or broken link): " + target.getFullPathName();
        return false;
    }
    // The negated test also refuses a NaN rate. The upper bound keeps the rate within the header's
    // 32-bit field.
    if (numChannels < 1 || numChannels > 2 || ! (rate >= 1.0 && rate < 4294967296.0))
    {
        error = "cannot write a WAV file with these settings (" + juce::String (numChannels) + " channels, "
                + juce::String (rate) + " Hz)";
        return false;
    }

    channels = numChannels;
    // Any fraction is dropped, so 44100.7 Hz is written as 44100.
    sampleRate = (int) (juce::uint32) rate;
    format = sampleFormat;
    frames = 0;
    clipped = 0;
    failed = false;

    if (! file.open (target, error))
        return false;

    // Room for the header, written when the length is known.
    const unsigned char room[headerBytes] {};
    // The audio must start at offset 80, so the header's space is appended now as zeros and
    // overwritten in place by writeHeader.
    if (! file.append (room, sizeof (room)))
    {
        error = "writing failed (disk full?): " + target.getFullPathName();
        file.abandon();
        return false;
    }
    return true;
}

bool WavFileOutput::write (const juce::AudioBuffer<float>& audio, int start, int n)
{
    // Once an append has failed, every later call returns false. An empty block is accepted
    // without touching the file.
    if (failed || n <= 0)
        return ! failed;

    const int sampleBytes = format == SampleFormat::float32 ? 4 : 3;
    // The buffer is reused and sized to one block, e.g. 512 stereo 24-bit frames need 512 × 2 × 3
    // = 3072 bytes.
    bytes.resize ((size_t) n * (size_t) channels * (size_t) sampleBytes);
    auto* p = bytes.data();
    for (int i = 0; i < n; ++i)
    {
        for (int ch = 0; ch < channels; ++ch, p += sampleBytes)
        {
            // The channel index is clamped to the buffer's last channel, so a mono buffer feeds
            // both channels of a stereo file.
            const float x = audio.getSample (std::min (ch, audio.getNumChannels() - 1), start + i);
            if (format == SampleFormat::float32)
            {
                juce::uint32 word;
                // Copies the float's bits unchanged so that put32 can store them little-endian.
                std::memcpy (&word, &x, 4);
                put32 (p, word);
                continue;
            }
            // As JUCE's writers do: to 32 bits, rounded, then the top 24.
            const double sample = x;
            int word;
            // Full scale maps to the int limits. For example 0.5 gives round(2147483647 × 0.5) =
            // 1073741824, and its top 24 bits are 0x400000.
            if (sample <= -1.0)
                word = std::numeric_limits<int>::min();
            else if (sample >= 1.0)
                word = std::numeric_limits<int>::max();
            else
                word = juce::roundToInt (std::numeric_limits<int>::max() * sample);
            // Only samples strictly beyond ±1.0 count: exactly 1.0 reaches full scale without
            // being counted as clipped.
            clipped += sample > 1.0 || sample < -1.0 ? 1 : 0;
            const int top = word >> 8;
            p[0] = (unsigned char) top;
            p[1] = (unsigned char) (top >> 8);
            p[2] = (unsigned char) (top >> 16);
        }
    }

    // One append per block; frames counts only blocks that reached the file.
    if (! file.append (bytes.data(), bytes.size()))
    {
        failed = true;
        return false;
    }
    frames += n;
    return true;
}

bool WavFileOutput::writeHeader()
{
    const int sampleBytes = format == SampleFormat::float32 ? 4 : 3;
    const uint64 dataBytes = (uint64) frames * (uint64) channels * (uint64) sampleBytes;
    const uint64 pad = dataBytes & 1;
    // RIFF chunks are word-aligned, so odd audio gets one zero byte after it. That byte counts in
    // the RIFF size but not in the data size; e.g. 3 mono 24-bit frames give 9 bytes plus 1 pad.
    if (pad != 0)
    {
        const unsigned char zero = 0;
        if (! file.append (&zero, 1))
            return false;
    }
    // The size of everything after the first 8 bytes: 72 + data + pad, e.g. 72 + 9 + 1 = 82 for a
    // 90-byte file.
    const uint64 riffSize = headerBytes - 8 + dataBytes + pad;
    const bool rf64 = riffSize > largestRiffSize;

    unsigned char h[headerBytes] {};
    std::memcpy (h, rf64 ? "RF64" : "RIFF", 4);
    put32 (h + 4, rf64 ? 0xffffffffu : riffSize);
    std::memcpy (h + 8, "WAVE", 4);

    std::memcpy (h + ds64Offset, rf64 ? "ds64" : "JUNK", 4);
    // The chunk size is 28 in both cases, so the JUNK chunk reserves exactly the space ds64 needs.
    // The file can therefore switch format without moving the audio.
    put32 (h + ds64Offset + 4, 28);
    if (rf64)
    {
        put64 (h + ds64Offset + 8, riffSize);
        put64 (h + ds64Offset + 16, dataBytes);
        put64 (h + ds64Offset + 24, (uint64) frames);
        put32 (h + ds64Offset + 32, 0); // no table
    }

    std::memcpy (h + formatOffset, "fmt ", 4);
    put32 (h + formatOffset + 4, 16);
    put16 (h + formatOffset + 8, format == SampleFormat::float32 ? 3 : 1);
    put16 (h + formatOffset + 10, channels);
    put32 (h + formatOffset + 12, (uint64) (juce::uint32) sampleRate);
    // Bytes per second and bytes per frame, e.g. 48000 × 2 × 3 = 288000 and 6 for stereo 24-bit.
    put32 (h + formatOffset + 16, (uint64) (juce::uint32) sampleRate * (uint64) (channels * sampleBytes));
    put16 (h + formatOffset + 20, channels * sampleBytes);
    put16 (h + formatOffset + 22, sampleBytes * 8);

    std::memcpy (h + dataHeaderOffset, "data", 4);
    put32 (h + dataHeaderOffset + 4, rf64 ? 0xffffffffu : dataBytes);

    // Overwrites the zeroed header without moving the append position, so size() still counts the
    // audio and the pad.
    return file.writeAt (0, h, sizeof (h));
}

bool WavFileOutput::checkHeader (juce::String& problem) const
{
    const int64 fileSize = file.size();
    // The reads go through the staged file itself, so the check sees the bytes that will be
    // committed.
    const auto read = [this] (int64 offset, void* destination, size_t n) { return file.readAt (offset, destination, n); };

    AudioFileHeader header;
    if (! readAudioFileHeader (read, fileSize, header, problem))
        return false;
    const int sampleBytes = format == SampleFormat::float32 ? 4 : 3;
    if (header.channels != channels || header.sampleRate != (double) sampleRate || header.bytesPerSample != sampleBytes
        || header.floatingPoint != (format == SampleFormat::float32) || header.frames != frames)
    {
        problem = "the header reads back as " + juce::String (header.frames) + " frames of " + juce::String (header.channels)
                  + " channels, not the " + juce::String (frames) + " written";
        return false;
    }

    // The outer size, which the format check above does not need but other readers trust.
    unsigned char h[headerBytes];
    if (! file.readAt (0, h, sizeof (h)))
    {
        problem = "the header cannot be read back";
        return false;
    }
    const bool rf64 = std::memcmp (h, "RF64", 4) == 0;
    // RF64 keeps the true outer size in ds64 (offset 20), because its 32-bit field holds
    // 0xffffffff.
    const uint64 riffSize = rf64 ? get64 (h + ds64Offset + 8) : get32 (h + 4);
    if (riffSize != (uint64) fileSize - 8)
    {
        problem = "the header's RIFF size reads " + juce::String ((int64) riffSize) + " for a file of "
                  + juce::String (fileSize) + " bytes";
        return false;
    }
    return true;
}

bool WavFileOutput::commit (juce::String& error)
{
    const auto where = file.destination().getFullPathName();
    // The header is written, then checked, then committed; any failure abandons the file, so the
    // destination is never touched.
    if (failed || ! writeHeader())
    {
        error = "writing failed (disk full?): " + where;
        file.abandon();
        return false;
    }

    juce::String problem;
    if (! checkHeader (problem))
    {
        error = "the finished file does not read back (" + problem + "); nothing was written: " + where;
        file.abandon();
        return false;
    }
    return file.commit (error);
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                   SampleFormat format, juce::String& error)
{
    WavFileOutput output;
    // The channel count comes from the buffer. If the write fails, output is not committed, and
    // its staged file is abandoned when output is destroyed.
    if (! output.open (file, audio.getNumChannels(), sampleRate, format, error))
        return false;
    if (! output.write (audio, 0, audio.getNumSamples()))
    {
        error = "writing failed (disk full?): " + file.getFullPathName();
        return false;
    }
    return output.commit (error);
}

} // namespace vantrel::tools
