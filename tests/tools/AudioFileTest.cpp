// The renderer's audio-file reading: every depth it accepts decodes exactly,
// declared sizes are checked against the file, and a damaged header gives one
// line instead of invented audio, a huge allocation or a hang.

#include "common/AudioFiles.h"
#include "common/WavFileOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel::tools;

namespace
{
    // Little helpers that write WAV and AIFF files byte by byte, so a test can
    // say exactly what each header declares.
    std::string le (juce::uint64 value, int bytes)
    {
        // Emits the low `bytes` bytes of value, least significant first: le (0x010203, 2) gives
        // 0x03 then 0x02. Higher bytes are dropped, so a 4-byte field keeps only the low 32 bits
        // of a 64-bit size.
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += (char) ((value >> (8 * i)) & 0xff);
        return s;
    }

    std::string be (juce::uint64 value, int bytes)
    {
        // Counts i down from bytes - 1 to 0 so the most significant kept byte comes first: be
        // (0x010203, 2) gives 0x02 then 0x03.
        std::string s;
        for (int i = bytes; --i >= 0;)
            s += (char) ((value >> (8 * i)) & 0xff);
        return s;
    }

    // Passed as `declared` to mean "take the size from the content and pad odd content"; any other
    // value is written as given and unpadded, so a header can declare more or less than it holds.
    constexpr juce::uint32 useContentSize = 0xfffffffe;

    std::string chunk (const char* id, const std::string& content, juce::uint32 declared, bool bigEndian)
    {
        // A chunk is its 4-character id, a 4-byte size in the container's byte order, the content,
        // then a zero pad byte only when the real size is odd: content "abc" gives size 3 and 12
        // bytes in all.
        const auto size = declared == useContentSize ? (juce::uint32) content.size() : declared;
        return std::string (id, 4) + (bigEndian ? be (size, 4) : le (size, 4)) + content
               + (content.size() % 2 != 0 && declared == useContentSize ? std::string (1, '\0') : std::string());
    }

    std::string wavChunk (const char* id, const std::string& content, juce::uint32 declared = useContentSize)
    {
        return chunk (id, content, declared, false);
    }

    std::string aiffChunk (const char* id, const std::string& content, juce::uint32 declared = useContentSize)
    {
        return chunk (id, content, declared, true);
    }

    // The RIFF and FORM sizes count the 4-byte form type after them plus every chunk, hence 4 +
    // chunks.size().
    std::string wavFile (const std::string& chunks) { return "RIFF" + le (4 + chunks.size(), 4) + "WAVE" + chunks; }
    std::string aiffFile (const std::string& chunks, const char* form = "AIFF") { return "FORM" + be (4 + chunks.size(), 4) + form + chunks; }

    std::string fmt (int tag, int channels, juce::uint32 rate, int bits, int blockAlign = -1)
    {
        // A negative blockAlign picks channels times whole bytes per sample (2 channels of 12 bits
        // give 2 * 2 = 4); tests pass 0 or 3 to declare a frame size that does not fit.
        const int align = blockAlign >= 0 ? blockAlign : channels * ((bits + 7) / 8);
        // Fields in order: format tag, channels, rate, bytes per second (rate * align), block
        // align, bits per sample.
        return wavChunk ("fmt ", le ((juce::uint64) tag, 2) + le ((juce::uint64) channels, 2) + le (rate, 4)
                                     + le ((juce::uint64) rate * (juce::uint64) align, 4) + le ((juce::uint64) align, 2) + le ((juce::uint64) bits, 2));
    }

    // The 80-bit extended number of an AIFF sample rate.
    std::string extended (double rate)
    {
        int exponent = 0;
        // The 80-bit number wants 1.fff * 2^e with its integer bit stored, so the biased exponent
        // is 16383 + exponent - 1 and the mantissa scaled by 2^64 puts its leading 1 in the top
        // bit. For 44100, frexp gives 0.6729 * 2^16: the exponent field is 16398 and the
        // significand is 44100 * 2^48.
        const double mantissa = std::frexp (rate, &exponent); // rate = mantissa * 2^exponent, mantissa in [0.5, 1)
        return be ((juce::uint64) (16383 + exponent - 1), 2) + be ((juce::uint64) std::ldexp (mantissa, 64), 8);
    }

    std::string comm (int channels, juce::uint32 frames, int bits, double rate, const char* compression = nullptr)
    {
        // COMM holds channels (2 bytes), frame count (4), bits (2) and the 10-byte rate; AIFC adds
        // a compression type and a name.
        std::string content = be ((juce::uint64) channels, 2) + be (frames, 4) + be ((juce::uint64) bits, 2) + extended (rate);
        if (compression != nullptr)
            content += std::string (compression, 4) + std::string (2, '\0'); // and an empty name
        return aiffChunk ("COMM", content);
    }

    std::string ssnd (const std::string& samples, juce::uint32 declared = useContentSize)
    {
        // SSND content starts with 8 zero bytes (offset and block size) before the samples.
        return aiffChunk ("SSND", std::string (8, '\0') + samples, declared == useContentSize ? useContentSize : declared);
    }

    bool decode (const std::string& bytes, AudioFileData& result, juce::String& error)
    {
        // Decodes from memory, so no test here touches the file system.
        return decodeAudioFile (bytes.data(), bytes.size(), result, error);
    }

    //==========================================================================
    struct DepthCase
    {
        const char* name;
        int bits;
        bool floatingPoint;
        // wav is little-endian, aiff big-endian integers, aifcLittleEndian is AIFC with 'sowt'
        // (little-endian integers), aifcFloat is big-endian floats tagged fl32 or fl64.
        enum Container
        {
            wav,
            aiff,
            aifcLittleEndian,
            aifcFloat
        } container;
    };

    // Lets googletest print a failing case by its name rather than its raw bytes.
    void PrintTo (const DepthCase& c, std::ostream* os) { *os << c.name; }

    class Depth : public testing::TestWithParam<DepthCase>
    {
    };
} // namespace

// Stereo samples from full negative to just below full positive, stored as
// the format stores them (integers left-justified in whole bytes), come back
// as exactly value / 2^(bits - 1); the stored padding bits never leak in.
TEST_P (Depth, DecodesEveryStoredSampleExactly)
{
    const auto& c = GetParam();
    // Integers round up to whole bytes (12 bits take 2, 20 bits take 3); floats take bits / 8, so
    // 4 or 8.
    const int bytesPerSample = c.floatingPoint ? c.bits / 8 : (c.bits + 7) / 8;
    // Only plain AIFF and AIFC float store big-endian; WAV and 'sowt' samples are little-endian.
    const bool bigEndian = c.container == DepthCase::aiff || c.container == DepthCase::aifcFloat;
    const double fullScale = std::ldexp (1.0, c.bits - 1);
    // The list spans the most negative code (-1.0) to the largest positive one (2047/2048 for 12
    // bits, since fullScale is 2048).
    const std::vector<double> values { -1.0, -0.5, -1.0 / 3.0, 0.0, 0.25, 0.7, 1.0 - 1.0 / fullScale };

    std::string samples;
    std::vector<float> expected;
    for (double x : values)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            // The second channel carries -x / 2 so that swapped or merged channels change the
            // decoded values.
            const double v = channel == 0 ? x : -x * 0.5;
            juce::uint64 word;
            if (c.floatingPoint && c.bits == 32)
            {
                const float f = (float) v;
                juce::uint32 w;
                // The float's own bit pattern is stored, so the expected value is that float
                // exactly.
                std::memcpy (&w, &f, 4);
                word = w;
                expected.push_back (f);
            }
            else if (c.floatingPoint)
            {
                std::memcpy (&word, &v, 8);
                expected.push_back ((float) v);
            }
            else
            {
                // floor gives the integer code: 12-bit -1/3 is -682.67 * ... scaled to -682.67,
                // floor -683, expected -683 / 2048.
                const auto q = (juce::int64) std::floor (v * fullScale);
                expected.push_back ((float) ((double) q / fullScale));
                // Left-justifies in whole bytes: 12 bits shift by 16 - 12 = 4, so -683 is stored
                // as -10928 with its four padding bits zero; the cast keeps two's complement and
                // le or be keep the low bytes.
                const auto stored = (juce::uint64) q << (8 * bytesPerSample - c.bits);
                // 8-bit WAV is unsigned with 0x80 as zero (-1.0 is code -128, stored 0x00); 8-bit
                // AIFF stays signed.
                word = c.bits <= 8 && c.container == DepthCase::wav ? (stored + 0x80) & 0xff : stored;
            }
            samples += bigEndian ? be (word, bytesPerSample) : le (word, bytesPerSample);
        }
    }

    const auto frames = (juce::uint32) values.size();
    std::string file;
    switch (c.container)
    {
        // WAV format tag 3 is floating point and 1 is integer PCM.
        case DepthCase::wav: file = wavFile (fmt (c.floatingPoint ? 3 : 1, 2, 44100, c.bits) + wavChunk ("data", samples)); break;
        case DepthCase::aiff: file = aiffFile (comm (2, frames, c.bits, 44100.0) + ssnd (samples)); break;
        case DepthCase::aifcLittleEndian: file = aiffFile (comm (2, frames, c.bits, 44100.0, "sowt") + ssnd (samples), "AIFC"); break;
        case DepthCase::aifcFloat: file = aiffFile (comm (2, frames, c.bits, 44100.0, c.bits == 32 ? "fl32" : "fl64") + ssnd (samples), "AIFC"); break;
    }

    AudioFileData result;
    juce::String error;
    ASSERT_TRUE (decode (file, result, error)) << error;
    // A file whose header matches its contents must decode without a warning.
    EXPECT_TRUE (result.warning.isEmpty()) << result.warning;
    EXPECT_EQ (result.sampleRate, 44100.0);
    ASSERT_EQ (result.audio.getNumChannels(), 2);
    ASSERT_EQ (result.audio.getNumSamples(), (int) frames);
    // Compared with EXPECT_EQ, not a tolerance, because every value is exactly representable after
    // decoding.
    for (int i = 0; i < (int) frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (result.audio.getSample (ch, i), expected[(size_t) (2 * i + ch)]) << "frame " << i << " channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (AudioFiles, Depth,
    testing::Values (DepthCase { "wav_8_bit", 8, false, DepthCase::wav },
                     DepthCase { "wav_12_bit", 12, false, DepthCase::wav },
                     DepthCase { "wav_16_bit", 16, false, DepthCase::wav },
                     DepthCase { "wav_20_bit", 20, false, DepthCase::wav },
                     DepthCase { "wav_24_bit", 24, false, DepthCase::wav },
                     DepthCase { "wav_32_bit", 32, false, DepthCase::wav },
                     DepthCase { "wav_float", 32, true, DepthCase::wav },
                     DepthCase { "wav_double", 64, true, DepthCase::wav },
                     DepthCase { "aiff_8_bit", 8, false, DepthCase::aiff },
                     DepthCase { "aiff_12_bit", 12, false, DepthCase::aiff },
                     DepthCase { "aiff_20_bit", 20, false, DepthCase::aiff },
                     DepthCase { "aiff_24_bit", 24, false, DepthCase::aiff },
                     DepthCase { "aifc_little_endian_16_bit", 16, false, DepthCase::aifcLittleEndian },
                     DepthCase { "aifc_float", 32, true, DepthCase::aifcFloat },
                     DepthCase { "aifc_double", 64, true, DepthCase::aifcFloat }),
    [] (const testing::TestParamInfo<DepthCase>& testInfo) { return std::string (testInfo.param.name); });

namespace
{
    // Sixteen bytes are four frames of 2 channels * 2 bytes.
    const std::string fourFrames (16, '\x10'); // four 16-bit stereo frames

    struct HeaderCase
    {
        const char* behaviour;
        std::string bytes;
        // Whether decodeAudioFile returns true.
        bool accepted;
        int frames;           // when accepted
        const char* message;  // in the error, or in the warning when accepted ("" for none)
    };

    void PrintTo (const HeaderCase& c, std::ostream* os) { *os << c.behaviour; }

    class Header : public testing::TestWithParam<HeaderCase>
    {
    };
} // namespace

TEST_P (Header, IsCheckedAgainstTheFile)
{
    const auto& c = GetParam();
    AudioFileData result;
    juce::String error;
    const bool accepted = decode (c.bytes, result, error);

    ASSERT_EQ (accepted, c.accepted) << error;
    // An accepted file is checked through its warning, a rejected one through its error.
    const auto& message = accepted ? result.warning : error;
    EXPECT_TRUE (message.contains (c.message)) << message;
    // Each message must be a single line, with neither CR nor LF.
    EXPECT_FALSE (message.containsAnyOf ("\r\n")) << "one line";
    // A rejected file must leave no audio; an accepted one holds only the frames present.
    EXPECT_EQ (result.audio.getNumSamples(), accepted ? c.frames : 0);
}

// Worked sizes: 0xffffffff declared bytes at 4 bytes per frame is 1073741823 frames, against 8
// real bytes or 2 frames; the cut WAV keeps 44 header bytes (12 RIFF, 24 fmt, 8 data) plus 14 data
// bytes, 3 whole frames of the 16 that 64 declared bytes make.
INSTANTIATE_TEST_SUITE_P (AudioFiles, Header,
    testing::Values (
        HeaderCase { "a whole file", wavFile (fmt (1, 2, 48000, 16) + wavChunk ("data", fourFrames)), true, 4, "" },
        HeaderCase { "a 52-byte WAV declaring 4 GiB of data gives the frames that are there",
                     wavFile (fmt (1, 2, 48000, 16) + wavChunk ("data", std::string (8, '\x01'), 0xffffffff)), true, 2,
                     "cut short: the header declares 1073741823 sample frames and the file holds 2" },
        HeaderCase { "a WAV declaring 256 MiB of data", wavFile (fmt (1, 2, 48000, 16) + wavChunk ("data", std::string (8, '\x01'), 256u << 20)),
                     true, 2, "cut short" },
        HeaderCase { "a WAV cut in the middle of a frame", wavFile (fmt (1, 2, 48000, 16) + wavChunk ("data", fourFrames, 64)).substr (0, 44 + 14),
                     true, 3, "declares 16 sample frames and the file holds 3" },
        HeaderCase { "an AIFF whose sound data declares more than the file holds",
                     aiffFile (comm (2, 4, 16, 48000.0) + ssnd (fourFrames, 0x7ffffff0)), true, 4, "" },
        HeaderCase { "an AIFF declaring more frames than it holds",
                     aiffFile (comm (2, 1000000000, 16, 48000.0) + ssnd (fourFrames)), true, 4, "declares 1000000000 sample frames and the file holds 4" },
        HeaderCase { "an AIFF whose sound data is all missing",
                     aiffFile (comm (2, 4000, 16, 48000.0) + ssnd ("", 0x7ffffff0)), false, 0, "the file holds none" },
        HeaderCase { "a format chunk larger than the file",
                     wavFile (wavChunk ("fmt ", fmt (1, 2, 48000, 16).substr (8), 0xfffffff0) + wavChunk ("data", fourFrames)), false, 0,
                     "the format chunk is cut short" },
        HeaderCase { "a LIST chunk larger than the file hides the data",
                     wavFile (fmt (1, 2, 48000, 16) + wavChunk ("LIST", "INFO", 0xfffffff0) + wavChunk ("data", fourFrames)), false, 0,
                     "no audio data chunk before the 'LIST' chunk, which declares 4294967280 bytes" },
        HeaderCase { "no data chunk at all", wavFile (fmt (1, 2, 48000, 16)), false, 0, "no audio data chunk" },
        HeaderCase { "no format chunk", wavFile (wavChunk ("data", fourFrames)), false, 0, "no format chunk" },
        HeaderCase { "mu-law", wavFile (fmt (7, 2, 48000, 8) + wavChunk ("data", fourFrames)), false, 0, "unsupported WAV encoding" },
        HeaderCase { "48-bit PCM", wavFile (fmt (1, 1, 48000, 48) + wavChunk ("data", fourFrames)), false, 0, "unsupported sample size: 48-bit PCM" },
        HeaderCase { "16-bit floating point", wavFile (fmt (3, 1, 48000, 16) + wavChunk ("data", fourFrames)), false, 0, "16-bit floating point" },
        HeaderCase { "frames of another size than the samples make", wavFile (fmt (1, 2, 48000, 16, 3) + wavChunk ("data", fourFrames)), false, 0,
                     "3 bytes per frame do not fit 2 channels of 16 bits" },
        HeaderCase { "no channels", wavFile (fmt (1, 0, 48000, 16, 0) + wavChunk ("data", fourFrames)), false, 0, "declares no channels" },
        HeaderCase { "three channels", wavFile (fmt (1, 3, 48000, 16) + wavChunk ("data", std::string (18, '\0'))), false, 0,
                     "input has 3 channels; only mono and stereo are supported" },
        HeaderCase { "a rate of zero", wavFile (fmt (1, 2, 0, 16) + wavChunk ("data", fourFrames)), false, 0, "no valid sample rate" },
        HeaderCase { "an AIFF rate that is not a number",
                     aiffFile (aiffChunk ("COMM", be (2, 2) + be (4, 4) + be (16, 2) + std::string ("\x7f\xff") + std::string (8, '\x40'))
                               + ssnd (fourFrames)),
                     false, 0, "no valid sample rate" },
        HeaderCase { "an unsupported AIFC compression", aiffFile (comm (2, 4, 16, 48000.0, "ima4") + ssnd (fourFrames), "AIFC"), false, 0,
                     "unsupported AIFC compression 'ima4'" },
        HeaderCase { "neither WAV nor AIFF", std::string ("OggS") + std::string (40, '\0'), false, 0, "not a WAV or AIFF file" }),
    [] (const testing::TestParamInfo<HeaderCase>& testInfo)
    {
        // Spaces become underscores, then anything but ASCII letters, digits and underscores is
        // dropped, as parameter names must be: "48-bit PCM" becomes "48bit_PCM".
        return juce::String (testInfo.param.behaviour).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_").toStdString();
    });

namespace
{
    class SpecialPaths : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // SetUp builds one path of each kind: a FIFO, a link to the null device, a link to a
            // file never made, and a folder named like a WAV; an ASSERT failure here stops the
            // test before it runs.
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_EQ (::mkfifo (path ("pipe.wav").toRawUTF8(), 0600), 0);
            ASSERT_EQ (::symlink ("/dev/null", path ("null.wav").toRawUTF8()), 0);
            ASSERT_EQ (::symlink (path ("gone.wav").toRawUTF8(), path ("broken.wav").toRawUTF8()), 0);
            ASSERT_TRUE (folder.getChildFile ("empty.wav").createDirectory().wasOk());
        }
        // Removing the whole folder clears the pipe, links and directory together.
        void TearDown() override { folder.deleteRecursively(); }

        juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

        // The Uuid gives each test its own folder, so parallel or repeated runs never share paths.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("vantrel-audio-paths-" + juce::Uuid().toString());
    };
} // namespace

// A pipe is never opened for reading (it would wait for a writer) and is
// never replaced by an output, and neither is a device, a folder or a broken
// link; a regular file (or a link to one) is replaced as always.
TEST_F (SpecialPaths, AreNeitherReadNorReplaced)
{
    AudioFileData data;
    juce::String error;
    // Reading a FIFO must fail straight away; opening it for reading would block until a writer
    // appeared.
    EXPECT_FALSE (readAudioFile (folder.getChildFile ("pipe.wav"), data, error));
    EXPECT_TRUE (error.startsWith ("input is not a regular file")) << error;
    EXPECT_FALSE (readAudioFile (folder.getChildFile ("null.wav"), data, error));
    EXPECT_TRUE (error.startsWith ("input is not a regular file")) << error;

    const juce::AudioBuffer<float> audio (1, 16);
    // The broken link and the folder are tried only as outputs, where replacing them would be the
    // harm checked for.
    for (const char* name : { "pipe.wav", "null.wav", "broken.wav", "empty.wav" })
    {
        EXPECT_FALSE (writeWavFile (folder.getChildFile (name), audio, 48000.0, SampleFormat::int24, error)) << name;
        EXPECT_TRUE (error.startsWith ("output exists and is not a regular file")) << error;
    }
    struct stat info {};
    // After the refused writes, the pipe is still a FIFO and the folder still a directory, so
    // nothing replaced them.
    ASSERT_EQ (::stat (path ("pipe.wav").toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
    EXPECT_TRUE (folder.getChildFile ("empty.wav").isDirectory());

    // A regular file holding text is replaced by a valid WAV, which then reads back.
    ASSERT_TRUE (folder.getChildFile ("old.wav").replaceWithText ("old"));
    EXPECT_TRUE (writeWavFile (folder.getChildFile ("old.wav"), audio, 48000.0, SampleFormat::int24, error)) << error;
    EXPECT_TRUE (readAudioFile (folder.getChildFile ("old.wav"), data, error)) << error;
}
