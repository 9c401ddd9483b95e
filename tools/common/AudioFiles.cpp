/*
 * Decodes uncompressed WAV, RF64 and AIFF/AIFC audio into float buffers, from memory or from a
 * file on disk. A ByteReader callback supplies bytes at any offset. readHeader walks the
 * container's chunks with walkChunks and the matching format parser to get a Layout and a checked
 * frame count, and decodeFrames then reads raw frames in pieces and converts each sample with
 * decodeSample. AudioFileReader keeps an open descriptor and the parsed Header in its Stream, so a
 * caller opens once and then pulls frames in order with readNext. readAudioFile and both
 * decodeAudioFile overloads are one-shot paths over the same header and decoding code.
 */
#include "common/AudioFiles.h"

#include "common/CountText.h"
#include "state/NativeFiles.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>


namespace vantrel::tools
{
namespace
{
    using juce::int64;
    using juce::uint32;

    // Longest input, in sample frames: two channels of it fill an int-indexed buffer.
    constexpr int64 maxInputFrames = std::numeric_limits<int>::max() / 2;

    // How stored sample bits become a float in decodeSample: unsigned is centred before scaling,
    // signed is scaled directly, floating point is reinterpreted.
    enum class Encoding
    {
        unsignedInt, // 8-bit WAV
        signedInt,
        floatingPoint
    };

    // Where the audio is and how it is stored, as the header declares it.
    struct Layout
    {
        // Stays 0 if no format chunk supplies it; readHeader rejects anything outside 1 and 2.
        int channels = 0;
        double sampleRate = 0.0;
        Encoding encoding = Encoding::signedInt;
        // Stays 0 for an AIFF bit depth outside 1 to 32, which parseAiff reports as unsupported;
        // once parsing succeeds it is at least 1.
        int bytesPerSample = 0; // the container; integer samples sit in its top bits
        // Only AIFF sets this, true by default and false for the 'sowt' compression; WAV keeps
        // false.
        bool bigEndian = false;
        // -1 means no data chunk has been seen yet; both parsers test it as that sentinel.
        int64 dataOffset = -1;
        int64 dataBytes = 0;       // declared
        int64 declaredFrames = -1; // AIFF declares the frame count separately; -1 for WAV
    };

    // Unsigned field readers; for the bytes 10 00 00 00, le32 gives 16 and be32 gives 0x10000000.
    uint32 le32 (const unsigned char* p) { return (uint32) p[0] | ((uint32) p[1] << 8) | ((uint32) p[2] << 16) | ((uint32) p[3] << 24); }
    uint32 be32 (const unsigned char* p) { return (uint32) p[3] | ((uint32) p[2] << 8) | ((uint32) p[1] << 16) | ((uint32) p[0] << 24); }
    // The result is 0 to 65535, never negative, so a 16-bit field of 0xffff reads as 65535.
    int le16 (const unsigned char* p) { return p[0] | (p[1] << 8); }
    int be16 (const unsigned char* p) { return p[1] | (p[0] << 8); }
    // The low 32-bit word comes first, as in the little-endian ds64 fields.
    juce::uint64 le64 (const unsigned char* p) { return (juce::uint64) le32 (p) | ((juce::uint64) le32 (p + 4) << 32); }

    // Compares exactly four bytes, so ids with trailing spaces such as "fmt " must be given with
    // the space.
    bool isId (const unsigned char* p, const char* id) { return std::memcmp (p, id, 4) == 0; }

    // A chunk id for a message: printable ASCII as is, anything else as '?'.
    juce::String idText (const unsigned char* p)
    {
        juce::String text;
        for (int i = 0; i < 4; ++i)
            text += (juce::juce_wchar) (p[i] >= 0x20 && p[i] < 0x7f ? p[i] : '?');
        // The quotes keep a space-padded id visible in a message.
        return "'" + text + "'";
    }

    // An 80-bit IEEE extended number (the AIFF sample rate); NaN for one that
    // is not finite.
    double readExtended (const unsigned char* p)
    {
        // 15 exponent bits after the sign, with a bias of 16383; the mantissa holds an explicit
        // integer bit, so the value is mantissa × 2^(exponent − 16383 − 63).
        const int exponent = ((p[0] & 0x7f) << 8) | p[1];
        juce::uint64 mantissa = 0;
        for (int i = 2; i < 10; ++i)
            mantissa = (mantissa << 8) | p[i];
        // An all-ones exponent is infinity or NaN; returning NaN lets readHeader's rate check
        // reject it, as it rejects the 0 a zero mantissa gives.
        if (exponent == 0x7fff)
            return std::numeric_limits<double>::quiet_NaN();
        // For 44100 the exponent is 16398 and the mantissa is 44100 shifted up 48 bits; ldexp with
        // 16398 − 16383 − 63 = −48 gives back 44100.
        const double magnitude = std::ldexp ((double) mantissa, exponent - 16383 - 63);
        return (p[0] & 0x80) != 0 ? -magnitude : magnitude;
    }

    // The chunk walk shared by both formats: calls visit (id, contentOffset,
    // declaredSize) for each chunk whose header is in the file, in order, until
    // visit returns false or a chunk runs past the end of the file. Returns the
    // id and size of the chunk that ran past the end, for messages.
    struct Overrun
    {
        juce::String id;
        int64 declared = 0, available = 0;
        // Stays false when every visited chunk fits in the file.
        bool happened = false;
    };

    template <typename Visit>
    bool walkChunks (const ByteReader& read, int64 fileSize, int64 start, bool bigEndian, Overrun& overrun,
                     juce::String& error, Visit&& visit)
    {
        // A chunk header needs 8 bytes, so a tail shorter than that ends the walk without a
        // message.
        for (int64 position = start; position + 8 <= fileSize;)
        {
            unsigned char header[8];
            if (! read (position, header, 8))
            {
                error = "cannot read the file";
                return false;
            }
            // The size is an unsigned 32-bit field widened to int64, so it is never negative and
            // content + size cannot overflow.
            const int64 size = bigEndian ? be32 (header + 4) : le32 (header + 4);
            const int64 content = position + 8;
            // visit sees a chunk before its size is checked, so a data chunk cut short by the end
            // of the file is still recorded. A false return means either done or failed with error
            // set; walkChunks cannot tell them apart and returns true, so callers also test error.
            if (! visit (header, content, size))
                return true;
            if (size > fileSize - content)
            {
                // Only a chunk that visit let pass is reported; the walk stops there because the
                // next header position would be meaningless.
                overrun = { idText (header), size, fileSize - content, true };
                return true;
            }
            // Chunks are padded to an even length: size 7 with content at 20 puts the next header
            // at 28.
            position = content + size + (size & 1);
        }
        return true;
    }

    // True when the bytes from position to the end of the file are whole
    // chunks with printable ids (or nothing at all, or one pad byte): a
    // header that declares no audio may be followed by other chunks, never by
    // the audio it does not declare.
    bool onlyChunksFollow (const ByteReader& read, int64 fileSize, int64 position, bool bigEndian)
    {
        // Stops when 0 or 1 bytes remain, so a single trailing pad byte is accepted.
        while (fileSize - position > 1)
        {
            unsigned char header[8];
            // A tail of 2 to 7 bytes cannot be a chunk header, so it counts as hidden audio.
            if (fileSize - position < 8 || ! read (position, header, 8))
                return false;
            for (int i = 0; i < 4; ++i)
                if (header[i] < 0x20 || header[i] > 0x7e)
                    return false;
            const int64 size = bigEndian ? be32 (header + 4) : le32 (header + 4);
            // Unlike walkChunks, a chunk running past the end fails here, since its bytes could be
            // audio.
            if (size > fileSize - position - 8)
                return false;
            // From position 100, a chunk of size 3 moves to 112: 8 header bytes, 3 content bytes,
            // 1 pad byte.
            position += 8 + size + (size & 1);
        }
        return true;
    }

    // riff is the 12-byte file header; chunks start right after it, at offset 12.
    bool parseWav (const ByteReader& read, int64 fileSize, const unsigned char* riff, Layout& layout, juce::String& error)
    {
        const bool rf64 = isId (riff, "RF64");
        // -1 until a ds64 chunk supplies the 64-bit data size; ds64 only counts if it comes before
        // the data chunk, which reads this value when visited.
        int64 rf64DataBytes = -1;
        bool haveFormat = false;
        int formatTag = 0, bits = 0, blockAlign = 0;
        unsigned char subFormat[16] {};
        Overrun overrun;

        const bool walked = walkChunks (read, fileSize, 12, false, overrun, error, [&] (const unsigned char* id, int64 content, int64 size)
        {
            if (isId (id, "ds64") && rf64 && size >= 24)
            {
                unsigned char ds64[24];
                // The data size is the second 64-bit field of ds64, clamped so the cast to int64
                // stays non-negative.
                if (content + 24 <= fileSize && read (content, ds64, 24))
                    rf64DataBytes = (int64) std::min<juce::uint64> (le64 (ds64 + 8), (juce::uint64) std::numeric_limits<int64>::max());
            }
            else if (isId (id, "fmt ") && ! haveFormat)
            {
                // Unlike the data chunk, the format chunk must lie wholly inside the file.
                if (size < 16 || size > fileSize - content)
                {
                    error = "the format chunk is " + juce::String (size < 16 ? "too short" : "cut short");
                    return false;
                }
                // Zero-filled, so a 16-byte chunk leaves the extension fields zero; at most 40
                // bytes are read whatever the declared size.
                unsigned char fmt[40] {};
                if (! read (content, fmt, (size_t) std::min<int64> (size, 40)))
                {
                    error = "cannot read the format chunk";
                    return false;
                }
                haveFormat = true;
                // Fields at fixed offsets: tag 0, channels 2, rate 4, bytes per frame 12, bits 14.
                formatTag = le16 (fmt);
                layout.channels = le16 (fmt + 2);
                layout.sampleRate = (double) le32 (fmt + 4);
                blockAlign = le16 (fmt + 12);
                bits = le16 (fmt + 14);
                if (formatTag == 0xfffe)
                {
                    if (size < 40)
                    {
                        error = "the extensible format chunk is too short";
                        return false;
                    }
                    // The 16-byte sub-format sits at offset 24 and is checked only once all chunks
                    // are walked.
                    std::memcpy (subFormat, fmt + 24, 16);
                }
            }
            else if (isId (id, "data"))
            {
                layout.dataOffset = content;
                // In RF64 a data size of 0xffffffff defers to ds64; without a ds64 value the raw
                // 0xffffffff is kept.
                layout.dataBytes = rf64 && size == 0xffffffff && rf64DataBytes >= 0 ? rf64DataBytes : size;
                if (layout.dataBytes == 0 && ! onlyChunksFollow (read, fileSize, content, false))
                {
                    error = "the data chunk declares no audio, yet " + countOf (fileSize - content, "byte")
                            + " that are not chunks follow it (a header that hides its audio)";
                    return false;
                }
                // With the format already known the walk stops; if data came first, the walk goes
                // on to find the format chunk.
                return ! haveFormat; // nothing after the data matters once the format is known
            }
            return true;
        });
        // An error set inside visit is a failure even though the walk itself returned true.
        if (! walked || error.isNotEmpty())
            return false;

        if (! haveFormat || layout.dataOffset < 0)
        {
            // The overrun note explains why a chunk was never reached, for example a damaged chunk
            // size before the format chunk.
            error = juce::String ("no ") + (haveFormat ? "audio data" : "format") + " chunk";
            if (overrun.happened)
                error << " before the " << overrun.id << " chunk, which declares " << countOf (overrun.declared, "byte")
                      << " where the file holds " << overrun.available;
            return false;
        }

        // The sub-format's first two bytes are the format tag it stands for;
        // the rest is the standard suffix (or the ambisonic one for PCM).
        static const unsigned char standardSuffix[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        static const unsigned char ambisonicSuffix[14] = { 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        // A sub-format ending in either suffix becomes its leading tag, so an extensible file is
        // checked like a plain one; any other becomes -1 and falls to the unsupported-encoding
        // message.
        if (formatTag == 0xfffe)
        {
            const int tag = le16 (subFormat);
            const bool standard = std::memcmp (subFormat + 2, standardSuffix, 14) == 0;
            const bool ambisonic = tag == 1 && std::memcmp (subFormat + 2, ambisonicSuffix, 14) == 0;
            formatTag = standard || ambisonic ? tag : -1;
        }

        // The container is rounded up to whole bytes: 20 bits take 3 bytes, 12 bits take 2. Eight
        // bits or fewer are unsigned, anything wider is signed.
        if (formatTag == 1 && bits >= 1 && bits <= 32)
        {
            layout.bytesPerSample = (bits + 7) / 8;
            layout.encoding = bits <= 8 ? Encoding::unsignedInt : Encoding::signedInt;
        }
        else if (formatTag == 3 && (bits == 32 || bits == 64))
        {
            layout.bytesPerSample = bits / 8;
            layout.encoding = Encoding::floatingPoint;
        }
        else
        {
            error = formatTag == 1 || formatTag == 3
                        ? "unsupported sample size: " + juce::String (bits) + "-bit " + (formatTag == 1 ? "PCM" : "floating point")
                        : "unsupported WAV encoding (only PCM and floating point are read)";
            return false;
        }

        // Bytes per frame must equal channels × container, such as 6 for stereo 24-bit. A channel
        // count of 0 skips this, leaving readHeader to report it.
        if (layout.channels > 0 && blockAlign != layout.channels * layout.bytesPerSample)
        {
            error = "damaged format chunk: " + juce::String (blockAlign) + " bytes per frame do not fit "
                    + juce::String (layout.channels) + " channels of " + juce::String (bits) + " bits";
            return false;
        }
        return true;
    }

    // form is the 12-byte file header; its type at offset 8 tells AIFC, which adds a compression
    // type, from plain AIFF.
    bool parseAiff (const ByteReader& read, int64 fileSize, const unsigned char* form, Layout& layout, juce::String& error)
    {
        const bool aifc = isId (form + 8, "AIFC");
        bool haveCommon = false;
        int64 soundBytes = 0;
        Overrun overrun;

        const bool walked = walkChunks (read, fileSize, 12, true, overrun, error, [&] (const unsigned char* id, int64 content, int64 size)
        {
            if (isId (id, "COMM") && ! haveCommon)
            {
                // The common chunk needs 18 bytes: channels (2), frames (4), bits (2), rate (10).
                if (size < 18 || size > fileSize - content)
                {
                    error = "the common chunk is " + juce::String (size < 18 ? "too short" : "cut short");
                    return false;
                }
                unsigned char comm[22] {};
                // Up to 22 bytes, so AIFC's 4-byte compression type at offset 18 is read; anything
                // after it is ignored.
                const auto length = (size_t) std::min<int64> (size, 22);
                if (! read (content, comm, length))
                {
                    error = "cannot read the common chunk";
                    return false;
                }
                haveCommon = true;
                layout.channels = be16 (comm);
                // An unsigned 32-bit count, so never negative; this replaces the -1 that marks
                // WAV.
                layout.declaredFrames = be32 (comm + 2);
                const int bits = be16 (comm + 6);
                layout.sampleRate = readExtended (comm + 8);
                layout.bigEndian = true;
                layout.encoding = Encoding::signedInt;
                layout.bytesPerSample = bits >= 1 && bits <= 32 ? (bits + 7) / 8 : 0;

                // An AIFC common chunk shorter than 22 bytes has no compression type and is read
                // as plain AIFF.
                if (aifc && length >= 22)
                {
                    if (isId (comm + 18, "sowt"))
                        layout.bigEndian = false;
                    else if (isId (comm + 18, "fl32") || isId (comm + 18, "FL32"))
                    {
                        layout.encoding = Encoding::floatingPoint;
                        layout.bytesPerSample = 4;
                    }
                    else if (isId (comm + 18, "fl64") || isId (comm + 18, "FL64"))
                    {
                        layout.encoding = Encoding::floatingPoint;
                        layout.bytesPerSample = 8;
                    }
                    else if (! isId (comm + 18, "NONE") && ! isId (comm + 18, "twos"))
                    {
                        error = "unsupported AIFC compression " + idText (comm + 18);
                        return false;
                    }
                }
                // A float compression sets the size itself, so only the integer cases can still be
                // 0 here.
                if (layout.bytesPerSample == 0)
                {
                    error = "unsupported sample size: " + juce::String (bits) + " bits";
                    return false;
                }
            }
            else if (isId (id, "SSND") && layout.dataOffset < 0)
            {
                // The chunk opens with a 4-byte offset and a 4-byte block size; only the offset is
                // used, and the audio itself may run past the end of the file.
                unsigned char ssnd[8];
                if (size < 8 || content + 8 > fileSize || ! read (content, ssnd, 8))
                {
                    error = "the sound data chunk is too short";
                    return false;
                }
                const int64 offset = be32 (ssnd);
                // size is at least 8 here, so size − 8 is never negative. A size of 1008 with
                // offset 0 gives 1000 sound bytes starting at content + 8.
                if (offset > size - 8)
                {
                    error = "the sound data chunk's offset lies beyond its end";
                    return false;
                }
                layout.dataOffset = content + 8 + offset;
                soundBytes = size - 8 - offset;
                // Stops once the common chunk is known; otherwise the walk continues to find it.
                return ! haveCommon;
            }
            return true;
        });
        if (! walked || error.isNotEmpty())
            return false;

        if (! haveCommon || layout.dataOffset < 0)
        {
            error = juce::String ("no ") + (haveCommon ? "sound data" : "common") + " chunk";
            if (overrun.happened)
                error << " before the " << overrun.id << " chunk, which declares " << countOf (overrun.declared, "byte")
                      << " where the file holds " << overrun.available;
            return false;
        }
        layout.dataBytes = soundBytes;
        const int64 frameBytes = (int64) layout.channels * layout.bytesPerSample;
        // Zero declared frames with at least one whole frame stored is refused. For stereo 16-bit
        // (4-byte frames) 3 stray bytes are tolerated, 4 are not. The frameBytes test guards
        // against 0 channels, reported later.
        if (layout.declaredFrames == 0 && frameBytes > 0 && std::min (soundBytes, fileSize - layout.dataOffset) >= frameBytes)
        {
            error = "the common chunk declares no sample frames, yet the sound data chunk holds "
                    + countOf (std::min (soundBytes, fileSize - layout.dataOffset), "byte") + " (a header that hides its audio)";
            return false;
        }
        return true;
    }

    // One stored sample as a float, the way audio software reads it: integers
    // divided by 2^(bits - 1) of their container, unsigned 8-bit centred first.
    float decodeSample (const unsigned char* p, const Layout& layout)
    {
        // n is 1 to 4 for integers and 4 or 8 for floating point, as the parsers set it.
        const int n = layout.bytesPerSample;
        if (layout.encoding == Encoding::floatingPoint)
        {
            juce::uint64 bits = 0;
            for (int i = 0; i < n; ++i)
                bits |= (juce::uint64) p[layout.bigEndian ? n - 1 - i : i] << (8 * i);
            if (n == 4)
            {
                float f;
                const auto word = (uint32) bits;
                std::memcpy (&f, &word, 4);
                return f;
            }
            double d;
            // A 64-bit value is narrowed to float after the bit copy.
            std::memcpy (&d, &bits, 8);
            return (float) d;
        }

        uint32 word = 0;
        for (int i = 0; i < n; ++i)
            word |= (uint32) p[layout.bigEndian ? n - 1 - i : i] << (8 * (4 - n + i));
        if (layout.encoding == Encoding::unsignedInt)
            word ^= 0x80000000u;
        // 16-bit 0x8000 gives −2^31, which is −1.0; 0x7fff gives 0x7fff0000, which is 32767/32768.
        return (float) ((double) (juce::int32) word * (1.0 / 2147483648.0));
    }
    // What a header declares, checked against the file: the layout and the
    // number of whole frames the file holds.
    struct Header
    {
        Layout layout;
        int64 frames = 0;
        // Empty unless the file holds fewer frames than declared.
        juce::String warning;
    };

    bool readHeader (const ByteReader& read, int64 fileSize, Header& header, juce::String& error)
    {
        unsigned char magic[12];
        // Both containers open with a 12-byte header: 4-byte id, 4-byte size, 4-byte form type.
        if (fileSize < 12 || ! read (0, magic, 12))
        {
            error = "not a WAV or AIFF file (too short)";
            return false;
        }

        auto& layout = header.layout;
        const bool wav = (isId (magic, "RIFF") || isId (magic, "RF64")) && isId (magic + 8, "WAVE");
        const bool aiff = isId (magic, "FORM") && (isId (magic + 8, "AIFF") || isId (magic + 8, "AIFC"));
        if (! wav && ! aiff)
        {
            error = "not a WAV or AIFF file";
            return false;
        }
        if (! (wav ? parseWav (read, fileSize, magic, layout, error) : parseAiff (read, fileSize, magic, layout, error)))
            return false;

        // Channel and rate checks are shared by both formats, after parsing.
        if (layout.channels < 1)
        {
            error = "the header declares no channels";
            return false;
        }
        if (layout.channels > 2)
        {
            error = "input has " + juce::String (layout.channels) + " channels; only mono and stereo are supported";
            return false;
        }
        // The negated comparison also rejects NaN, which fails every comparison.
        if (! (layout.sampleRate > 0.0) || ! std::isfinite (layout.sampleRate))
        {
            error = "input has no valid sample rate";
            return false;
        }

        // Never 0: channels is at least 1 and both parsers leave bytesPerSample at least 1 on
        // success.
        const int64 frameBytes = (int64) layout.channels * layout.bytesPerSample;
        // WAV counts whole frames in the data size, dropping a partial last frame; AIFF uses the
        // common chunk's count.
        const int64 declaredFrames = layout.declaredFrames >= 0 ? layout.declaredFrames : layout.dataBytes / frameBytes;
        // A data offset past the end of the file counts as zero stored bytes.
        const int64 storedFrames = std::min (layout.dataBytes, std::max<int64> (0, fileSize - layout.dataOffset)) / frameBytes;
        // A WAV declaring 40000 bytes of stereo 16-bit (10000 frames) with 20002 bytes present
        // keeps 5000 frames and gets a warning.
        header.frames = std::min (declaredFrames, storedFrames);

        if (header.frames < declaredFrames)
        {
            // A zero declared count never reaches here, since frames cannot fall below 0.
            if (header.frames == 0)
            {
                error = "the file is cut short: the header declares " + countOf (declaredFrames, "sample frame")
                        + " and the file holds none";
                return false;
            }
            header.warning = "the file is cut short: the header declares " + juce::String (declaredFrames)
                             + " sample frames and the file holds " + juce::String (header.frames) + "; only "
                             + (header.frames == 1 ? "that one is" : "those are") + " used";
        }
        return true;
    }

    // Decodes count frames, from frame first on, into destination's channels
    // from destinationStart on; piece is the space for the raw bytes, read in
    // pieces of at most 64 KiB.
    bool decodeFrames (const ByteReader& read, const Layout& layout, int64 first, int count,
                       juce::AudioBuffer<float>& destination, int destinationStart, std::vector<unsigned char>& piece)
    {
        // destination must hold at least layout.channels channels and destinationStart + count
        // samples.
        const int64 frameBytes = (int64) layout.channels * layout.bytesPerSample;
        // Stereo 24-bit has 6-byte frames, so a piece is 10922 frames, 65532 bytes; at least one
        // frame is always read.
        const int framesPerPiece = (int) std::max<int64> (1, 65536 / frameBytes);
        // piece is reused by the caller between calls, so repeated reads reuse its storage.
        piece.resize ((size_t) (framesPerPiece * frameBytes));

        for (int done = 0; done < count;)
        {
            const int n = std::min (framesPerPiece, count - done);
            // first counts frames from the start of the audio, not the file; a failed read can
            // leave earlier pieces already written.
            if (! read (layout.dataOffset + (first + done) * frameBytes, piece.data(), (size_t) (n * frameBytes)))
                return false;
            const unsigned char* p = piece.data();
            // Samples are interleaved: each frame holds one sample per channel, in channel order.
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < layout.channels; ++ch, p += layout.bytesPerSample)
                    destination.setSample (ch, destinationStart + done + i, decodeSample (p, layout));
            done += n;
        }
        return true;
    }

} // namespace

bool decodeAudioFile (const ByteReader& read, int64 fileSize, AudioFileData& result, juce::String& error)
{
    // Cleared first, so a failure leaves an empty result.
    result = {};
    error.clear();

    Header header;
    if (! readHeader (read, fileSize, header, error))
        return false;
    // The frame count must fit the int that setSize and decodeFrames take.
    if (header.frames > maxInputFrames)
    {
        error = "input is too long";
        return false;
    }

    result.sampleRate = header.layout.sampleRate;
    result.warning = header.warning;
    result.audio.setSize (header.layout.channels, (int) header.frames);

    std::vector<unsigned char> piece;
    if (! decodeFrames (read, header.layout, 0, (int) header.frames, result.audio, 0, piece))
    {
        error = "cannot read the audio data";
        return false;
    }
    return true;
}

// Reads only the headers; result is written only on success.
bool readAudioFileHeader (const ByteReader& read, int64 fileSize, AudioFileHeader& result, juce::String& error)
{
    error.clear();
    Header header;
    if (! readHeader (read, fileSize, header, error))
        return false;
    result.channels = header.layout.channels;
    result.sampleRate = header.layout.sampleRate;
    result.bytesPerSample = header.layout.bytesPerSample;
    result.floatingPoint = header.layout.encoding == Encoding::floatingPoint;
    result.frames = header.frames;
    return true;
}

bool decodeAudioFile (const void* data, size_t size, AudioFileData& result, juce::String& error)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto read = [bytes, size] (int64 offset, void* destination, size_t n)
    {
        // Comparing n with the remaining bytes, instead of adding offset and n, keeps a huge n
        // from wrapping around.
        if (offset < 0 || (juce::uint64) offset > size || n > size - (size_t) offset)
            return false;
        std::memcpy (destination, bytes + offset, n);
        return true;
    };
    return decodeAudioFile (read, (int64) size, result, error);
}

// Owns the descriptor and closes it when destroyed, so a failed open in AudioFileReader::open
// closes it by discarding the Stream.
struct AudioFileReader::Stream
{
    int fd = -1;
    Header header;
    // The frame readNext decodes next; it only grows.
    int64 nextFrame = 0;
    std::vector<unsigned char> piece;

    ByteReader reader() const
    {
        // The fd is captured by value; the reader must not be used after the Stream closes it.
        return [fd = fd] (int64 offset, void* destination, size_t n) { return native::readAll (fd, destination, n, offset); };
    }

    ~Stream()
    {
        if (fd >= 0)
            native::close (fd);
    }
};

AudioFileReader::AudioFileReader() = default;
AudioFileReader::~AudioFileReader() = default;

bool AudioFileReader::open (const juce::File& file, juce::String& error)
{
    // A failed open leaves the reader closed, so the getters return zeros.
    stream.reset();
    error.clear(); // the header checks tell a failure by an error being set
    const auto path = file.getFullPathName();
    native::FileInfo info {};
    if (native::status (path, info) != 0)
    {
        // errno is read right after the failing call, before anything else can change it.
        const int why = errno;
        if (why == ENOENT || why == ENOTDIR)
            error = "input file not found: " + path;
        else if (why == ELOOP)
            error = "input is a symbolic link loop: " + path;
        else
            error = "cannot read input file (" + juce::String (std::strerror (why)) + "): " + path;
        return false;
    }
    if (S_ISDIR (info.st_mode))
    {
        error = "input is a folder, not an audio file: " + path;
        return false;
    }
    if (! S_ISREG (info.st_mode))
    {
        error = "input is not a regular file (a pipe or device): " + path;
        return false;
    }

    // Opened without blocking and checked again, in case the path changed.
    auto opened = std::make_unique<Stream>();
    opened->fd = native::openForReading (path);
    // The descriptor's own status is checked, so the type and size seen are those of the file
    // actually opened.
    if (opened->fd < 0 || native::status (opened->fd, info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = "cannot read input file: " + path;
        return false;
    }

    // The size comes from the opened descriptor, not from the path checked earlier.
    if (! readHeader (opened->reader(), (int64) info.st_size, opened->header, error))
    {
        error = "unsupported or damaged audio file (" + error + "): " + path;
        return false;
    }
    // The stream is kept only after the header parsed.
    stream = std::move (opened);
    return true;
}

// Each getter returns zero or empty when no file is open.
int AudioFileReader::getNumChannels() const noexcept { return stream != nullptr ? stream->header.layout.channels : 0; }
double AudioFileReader::getSampleRate() const noexcept { return stream != nullptr ? stream->header.layout.sampleRate : 0.0; }
int64 AudioFileReader::getLengthInFrames() const noexcept { return stream != nullptr ? stream->header.frames : 0; }
juce::String AudioFileReader::getWarning() const { return stream != nullptr ? stream->header.warning : juce::String(); }

bool AudioFileReader::readNext (juce::AudioBuffer<float>& destination, int n)
{
    // Asking for more frames than remain fails without reading anything; n of 0 succeeds.
    if (stream == nullptr || n < 0 || n > stream->header.frames - stream->nextFrame)
        return false;
    if (! decodeFrames (stream->reader(), stream->header.layout, stream->nextFrame, n, destination, 0, stream->piece))
        return false;
    // Advanced only after a full decode, so a failed read leaves the position unchanged.
    stream->nextFrame += n;
    return true;
}

bool readAudioFile (const juce::File& file, AudioFileData& result, juce::String& error)
{
    result = {};
    AudioFileReader reader;
    if (! reader.open (file, error))
        return false;

    const auto path = file.getFullPathName();
    // Checked before the cast to int in setSize.
    if (reader.getLengthInFrames() > maxInputFrames)
    {
        error = "unsupported or damaged audio file (input is too long): " + path;
        return false;
    }

    result.sampleRate = reader.getSampleRate();
    result.warning = reader.getWarning();
    result.audio.setSize (reader.getNumChannels(), (int) reader.getLengthInFrames());
    // Reads every frame in one call, from the first frame, since the reader was just opened.
    if (! reader.readNext (result.audio, result.audio.getNumSamples()))
    {
        error = "unsupported or damaged audio file (cannot read the audio data): " + path;
        return false;
    }
    return true;
}

} // namespace vantrel::tools
