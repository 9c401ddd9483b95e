#include "common/AudioFiles.h"
#include "common/WavFileOutput.h"
#include "common/DrumLoop.h"
#include "processor/VantrelProcessor.h"
#include "state/HostStateBlock.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel::tools;

namespace
{
    struct RunResult
    {
        int exitCode = -1;
        juce::String output;
    };

    RunResult runRenderer (const juce::StringArray& args, const juce::File& home)
    {
        // HOME points at a temporary folder so user presets never touch the real one.
        juce::StringArray command { "env", "HOME=" + home.getFullPathName(),
                                    "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(), VANTREL_RENDER_EXE };
        command.addArray (args);
        juce::ChildProcess process;
        RunResult result;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        // Debug builds of JUCE print a version banner first; it is not the tool's output.
        juce::StringArray lines;
        lines.addLines (process.readAllProcessOutput());
        while (! lines.isEmpty() && lines[0].startsWith ("JUCE v"))
            lines.remove (0);
        result.output = lines.joinIntoString ("\n");
        process.waitForProcessToFinish (120000);
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    class Renderer : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vantrel-render-test", "", false);
            ASSERT_TRUE (dir.createDirectory());
            input = dir.getChildFile ("drums.wav");
            juce::String error;
            ASSERT_TRUE (writeWavFile (input, makeDrumLoop (48000.0, 2.0, 2), 48000.0, SampleFormat::int24, error));
        }

        void TearDown() override { dir.deleteRecursively(); }

        RunResult run (const juce::StringArray& args) { return runRenderer (args, dir); }

        juce::File dir, input;
    };
} // namespace

TEST_F (Renderer, RefusesBadInputWithOneClearLineAndWritesNothing)
{
    dir.getChildFile ("notaudio.wav").replaceWithText ("this is text, not audio");
    dir.getChildFile ("notastate.xml").replaceWithText ("<OTHER/>");
    dir.getChildFile ("deep.xml").replaceWithText (juce::String::repeatedString ("<a>", 5000));

    struct Case
    {
        juce::StringArray args;
        const char* expectedText;
    };
    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    const auto in = input.getFullPathName();
    const Case cases[] = {
        { { dir.getChildFile ("missing.wav").getFullPathName(), out }, "input file not found" },
        { { dir.getChildFile ("notaudio.wav").getFullPathName(), out }, "unsupported or damaged audio file" },
        { { in, dir.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "output folder does not exist" },
        { { in, out, "--set", "nonsense=3" }, "unknown parameter 'nonsense'; valid ids: filter, scale" },
        { { in, out, "--set", "feedback=lots" }, "cannot read 'lots' as a number for feedback" },
        { { in, out, "--set", "filter=Medium" }, "cannot read 'Medium' for filter" },
        { { in, out, "--set", "pingPong=maybe" }, "cannot read 'maybe' for pingPong" },
        { { in, out, "--state", dir.getChildFile ("notastate.xml").getFullPathName() }, "not a Vantrel state" },
        { { in, out, "--state", dir.getChildFile ("deep.xml").getFullPathName() }, "not a Vantrel state" },
        { { in, out, "--state", dir.getChildFile ("nostate.bin").getFullPathName() }, "state file not found" },
        { { in, out, "--block", "0" }, "--block takes a whole number" },
        { { in }, "expected an input and an output file" },
        { { in, out, "--preset", "Bubble Drum" }, "close matches: Bubble Drums" },
        { { in, out, "--preset", "  " }, "--preset needs a name that is not blank" },
        { { in, out, "--tail", "1.2.3" }, "--tail takes a number of seconds from 0 to 600, got '1.2.3'" },
        { { in, out, "--tail", "5.." }, "--tail takes a number of seconds" },
        { { in, out, "--tail", ".5." }, "--tail takes a number of seconds" },
        { { in, out, "--bpm", "120.5.5" }, "--bpm takes a tempo from 20 to 999, got '120.5.5'" },
        { { in, out, "--bpm", "1e9" }, "--bpm takes a tempo" },
        { { in, out, "--block", "+512" }, "--block takes a whole number" },
        { { in, out, "--set", "feedback=5.." }, "cannot read '5..' as a number for feedback" },
        { { in, out, "--set", "feedback=.5." }, "cannot read '.5.' as a number for feedback" },
    };

    for (const auto& c : cases)
    {
        const auto result = run (c.args);
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.expectedText)) << result.output;
        EXPECT_TRUE (result.output.startsWith ("vantrel-render: error: ")) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line only";
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 2); // drums and notaudio, nothing new
    }

    // An empty preset name: a child process drops empty arguments, so the
    // shell passes this one.
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (juce::StringArray { "sh", "-c", "HOME=\"$1\" exec \"$0\" \"$2\" \"$3\" --preset ''",
                                                  VANTREL_RENDER_EXE, dir.getFullPathName(), in, out },
                              juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    EXPECT_TRUE (shell.readAllProcessOutput().contains ("error: --preset needs a name that is not blank"));
    EXPECT_TRUE (shell.waitForProcessToFinish (60000));
    EXPECT_EQ (shell.getExitCode(), 2u);
    EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
}

TEST_F (Renderer, ClampsOutOfRangeValuesWithAWarning)
{
    const auto result = run ({ input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(), "--set",
                               "feedback=140", "--set", "filter=7", "--tail", "0.5" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("warning: feedback=140 is outside 0..100; using 100")) << result.output;
    EXPECT_TRUE (result.output.contains ("warning: filter=7 is outside 0..2; using Lineal")) << result.output;
    EXPECT_TRUE (result.output.contains ("filter Lineal")) << result.output;
}

TEST_F (Renderer, RendersAlignedWithTheInputAndLetsTheTailRingOut)
{
    // Lineal with mix 0 is the input delayed by the latency: compensated, the
    // output lines up with the input sample for sample.
    const auto aligned = dir.getChildFile ("aligned.wav");
    auto result = run ({ input.getFullPathName(), aligned.getFullPathName(), "--set", "filter=Lineal", "--set", "mix=0",
                         "--float", "--block", "300" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    AudioFileData in, out;
    juce::String error;
    ASSERT_TRUE (readAudioFile (input, in, error));
    ASSERT_TRUE (readAudioFile (aligned, out, error)) << error;
    ASSERT_GE (out.audio.getNumSamples(), in.audio.getNumSamples());
    for (int i = 0; i < in.audio.getNumSamples(); ++i)
        ASSERT_NEAR (out.audio.getSample (0, i), in.audio.getSample (0, i), 1e-5f) << i;

    // Default settings: echoes continue after the input ends, and the render is not silent.
    const auto echoed = dir.getChildFile ("echoed.wav");
    result = run ({ input.getFullPathName(), echoed.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (readAudioFile (echoed, out, error)) << error;
    EXPECT_EQ (out.audio.getNumChannels(), 2);
    EXPECT_DOUBLE_EQ (out.sampleRate, 48000.0);
    const int inLength = in.audio.getNumSamples();
    ASSERT_GT (out.audio.getNumSamples(), inLength + 4800);
    EXPECT_LE (out.audio.getNumSamples(), inLength + 10 * 48000);
    EXPECT_GT (out.audio.getMagnitude (0, inLength, 4800), 1e-3f); // the tail rings after the input ends

    // Without compensation the Lineal output starts late by the latency.
    const auto late = dir.getChildFile ("late.wav");
    result = run ({ input.getFullPathName(), late.getFullPathName(), "--set", "filter=2", "--set", "mix=0",
                    "--no-latency-compensation", "--float" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (readAudioFile (late, out, error));
    EXPECT_EQ (out.audio.getMagnitude (0, 0, 4096), 0.0f);
    EXPECT_NEAR (out.audio.getSample (0, 4096 + 100), in.audio.getSample (0, 100), 1e-5f);
}

TEST_F (Renderer, ListsLoadsAndSavesPresets)
{
    auto result = run ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0);
    // In the preset menu's order: its first group's first preset.
    EXPECT_TRUE (result.output.startsWith ("factory  Resonator Blend")) << result.output;

    result = run ({ "--save-preset", "My Echo", "--set", "feedback=12", "--set", "pingPong=on" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto saved = dir.getChildFile (".config/Ostrilo/Vantrel/Presets/My Echo.vtpreset");
    ASSERT_TRUE (saved.existsAsFile()) << result.output;

    result = run ({ "--list-presets" });
    EXPECT_TRUE (result.output.trim().endsWith ("user     My Echo")) << result.output;

    // The saved preset carries the values that were set.
    auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "My Echo");
    auto valueOf = [&] (const char* id) { return xml->getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    EXPECT_DOUBLE_EQ (valueOf ("feedback"), 12.0);
    EXPECT_DOUBLE_EQ (valueOf ("pingPong"), 1.0);

    // Rendering with the preset by name and with the file as a state gives the same audio.
    const auto a = dir.getChildFile ("a.wav");
    result = run ({ input.getFullPathName(), a.getFullPathName(), "--preset", "My Echo", "--float" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("preset 'My Echo'")) << result.output;
    const auto c = dir.getChildFile ("c.wav");
    ASSERT_EQ (run ({ input.getFullPathName(), c.getFullPathName(), "--state", saved.getFullPathName(), "--float" }).exitCode, 0);
    EXPECT_TRUE (a.hasIdenticalContentTo (c));

    // "Init", as hosts and the window call the fresh state, is the fresh
    // state, over any state given before it.
    const auto fresh = dir.getChildFile ("fresh.wav"), init = dir.getChildFile ("init.wav");
    ASSERT_EQ (run ({ input.getFullPathName(), fresh.getFullPathName(), "--float" }).exitCode, 0);
    result = run ({ input.getFullPathName(), init.getFullPathName(), "--state", saved.getFullPathName(), "--preset", "Init", "--float" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (init.hasIdenticalContentTo (fresh));
}

TEST_F (Renderer, TakesAHostStateBlockAsStateAndReadsMonoAiff)
{
    // A host block saved by a processor with Lineal and mix 0: the render is the
    // input, lined up.
    juce::MemoryBlock block;
    {
        vantrel::VantrelProcessor processor;
        for (auto [id, value] : { std::pair { "filter", 2.0f }, std::pair { "mix", 0.0f } })
        {
            auto* p = processor.parameters.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        processor.getStateInformation (block);
    }
    const auto stateFile = dir.getChildFile ("project.state");
    ASSERT_TRUE (stateFile.replaceWithData (block.getData(), block.getSize()));

    // A mono AIFF input at 44.1 kHz.
    const auto mono = dir.getChildFile ("mono.aiff");
    {
        const auto loop = makeDrumLoop (44100.0, 1.0, 1);
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            aiff.createWriterFor (new juce::FileOutputStream (mono), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (loop, 0, loop.getNumSamples());
    }

    const auto out = dir.getChildFile ("mono-out.wav");
    const auto result = run ({ mono.getFullPathName(), out.getFullPathName(), "--state", stateFile.getFullPathName(), "--float" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    AudioFileData in, rendered;
    juce::String error;
    ASSERT_TRUE (readAudioFile (mono, in, error)) << error;
    ASSERT_TRUE (readAudioFile (out, rendered, error)) << error;
    EXPECT_EQ (rendered.audio.getNumChannels(), 1);
    EXPECT_DOUBLE_EQ (rendered.sampleRate, 44100.0);
    for (int i = 0; i < in.audio.getNumSamples(); ++i)
        ASSERT_NEAR (rendered.audio.getSample (0, i), in.audio.getSample (0, i), 1e-5f) << i;
}

TEST_F (Renderer, TakesNonFiniteInputSamplesAsSilenceAndSaysHowManyThereWere)
{
    // A float file with a NaN at 1 s and an infinity in the other channel
    // renders exactly as the same file with zeros there, and says so.
    auto audio = makeDrumLoop (48000.0, 2.0, 2);
    auto zeroed = audio;
    audio.setSample (0, 48000, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 48000, std::numeric_limits<float>::infinity());
    audio.setSample (0, 60000, std::numeric_limits<float>::max()); // finite, but far beyond +60 dBFS
    zeroed.setSample (0, 48000, 0.0f);
    zeroed.setSample (1, 48000, 0.0f);
    zeroed.setSample (0, 60000, 0.0f);

    juce::String error;
    const auto poisonedIn = dir.getChildFile ("poisoned.wav"), zeroedIn = dir.getChildFile ("zeroed.wav");
    ASSERT_TRUE (writeWavFile (poisonedIn, audio, 48000.0, SampleFormat::float32, error)) << error;
    ASSERT_TRUE (writeWavFile (zeroedIn, zeroed, 48000.0, SampleFormat::float32, error)) << error;

    for (const char* mode : { "Soft", "Hard", "Lineal" })
    {
        SCOPED_TRACE (mode);
        const auto poisonedOut = dir.getChildFile ("poisoned-out.wav"), zeroedOut = dir.getChildFile ("zeroed-out.wav");
        auto render = [&] (const juce::File& in, const juce::File& out)
        {
            return run ({ in.getFullPathName(), out.getFullPathName(), "--float", "--set", juce::String ("filter=") + mode,
                          "--set", "feedback=90" });
        };

        auto result = render (poisonedIn, poisonedOut);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("warning: 3 input samples are not finite or beyond +60 dBFS and were processed as silence"))
            << result.output;

        result = render (zeroedIn, zeroedOut);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_FALSE (result.output.contains ("warning")) << result.output;

        EXPECT_TRUE (poisonedOut.hasIdenticalContentTo (zeroedOut));
    }
}

TEST_F (Renderer, LoadsAProcessingInstructionFollowedByTextAsAStateAndReturns)
{
    // This 23-byte document once kept the reader looping for ever.
    const auto state = dir.getChildFile ("pi.vtpreset");
    ASSERT_TRUE (state.replaceWithText ("<PARAMS><?x?>y</PARAMS>"));
    const auto result = run ({ input.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(), "--state",
                               state.getFullPathName(), "--tail", "0.5" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
}

// Files and paths that are not what they seem: special files where a small
// file or an audio file is expected, presets that cannot be read, audio at
// rates the engine does not support, audio files whose header hides the data.
// Each gives one line that says what is wrong, at once, and writes nothing.
TEST_F (Renderer, RefusesHostileFilesAndPathsWithOneLineThatSaysWhy)
{
    const auto presets = dir.getChildFile (".config/Ostrilo/Vantrel/Presets");
    ASSERT_TRUE (presets.createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Words.vtpreset").replaceWithText ("just words"));
    ASSERT_EQ (::symlink ("/dev/zero", presets.getChildFile ("Zero.vtpreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::mkfifo (dir.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (dir.getChildFile ("folder.wav").createDirectory().wasOk());

    // Short 16-bit mono WAVs at rates the engine does not support.
    for (juce::uint32 rate : { 7999u, 4000000u, 20000000u, 1000000000u })
    {
        juce::MemoryOutputStream wav;
        wav.write ("RIFF", 4);
        wav.writeInt (4 + 24 + 8 + 128);
        wav.write ("WAVEfmt ", 8);
        wav.writeInt (16);
        wav.writeShort (1);
        wav.writeShort (1);
        wav.writeInt ((int) rate);
        wav.writeInt ((int) (rate * 2));
        wav.writeShort (2);
        wav.writeShort (16);
        wav.write ("data", 4);
        wav.writeInt (128);
        wav.writeRepeatedByte (0, 128);
        ASSERT_TRUE (dir.getChildFile (juce::String (rate) + ".wav").replaceWithData (wav.getData(), wav.getDataSize()));
    }

    // A WAV whose LIST chunk declares more than the file holds, hiding the data.
    juce::MemoryOutputStream hidden;
    hidden.write ("RIFF\x40\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0LIST\xf0\xff\xff\xffINFOdata\x04\0\0\0\0\0\0\0", 60);
    ASSERT_TRUE (dir.getChildFile ("hidden.wav").replaceWithData (hidden.getData(), hidden.getDataSize()));

    // A link that points at itself.
    ASSERT_EQ (::symlink ("loop.wav", dir.getChildFile ("loop.wav").getFullPathName().toRawUTF8()), 0);

    // A WAV whose data chunk declares one 16-bit mono frame and holds none.
    juce::MemoryOutputStream empty;
    empty.write ("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0data\x02\0\0\0", 44);
    ASSERT_TRUE (dir.getChildFile ("empty.wav").replaceWithData (empty.getData(), empty.getDataSize()));

    // Headers that declare no audio while the audio follows: a WAV whose data
    // chunk says 0 bytes before 19,200 bytes of it, and an AIFF whose common
    // chunk says 0 frames beside a full sound data chunk.
    juce::MemoryOutputStream silentWav;
    silentWav.write ("RIFF", 4);
    silentWav.writeInt (36 + 19200);
    silentWav.write ("WAVEfmt ", 8);
    silentWav.writeInt (16);
    silentWav.writeShort (1);
    silentWav.writeShort (2);
    silentWav.writeInt (48000);
    silentWav.writeInt (48000 * 4);
    silentWav.writeShort (4);
    silentWav.writeShort (16);
    silentWav.write ("data", 4);
    silentWav.writeInt (0);
    for (int i = 0; i < 9600; ++i)
        silentWav.writeShort ((short) (8000.0 * std::sin (i * 0.05)));
    ASSERT_TRUE (dir.getChildFile ("silent-header.wav").replaceWithData (silentWav.getData(), silentWav.getDataSize()));

    juce::MemoryOutputStream silentAiff;
    silentAiff.write ("FORM", 4);
    silentAiff.writeIntBigEndian (4 + 26 + 16 + 9600);
    silentAiff.write ("AIFFCOMM", 8);
    silentAiff.writeIntBigEndian (18);
    silentAiff.writeShortBigEndian (1);
    silentAiff.writeIntBigEndian (0); // frames
    silentAiff.writeShortBigEndian (16);
    silentAiff.write ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10); // 48000 Hz
    silentAiff.write ("SSND", 4);
    silentAiff.writeIntBigEndian (8 + 9600);
    silentAiff.writeIntBigEndian (0);
    silentAiff.writeIntBigEndian (0);
    for (int i = 0; i < 4800; ++i)
        silentAiff.writeShortBigEndian ((short) (8000.0 * std::sin (i * 0.05)));
    ASSERT_TRUE (dir.getChildFile ("silent-header.aiff").replaceWithData (silentAiff.getData(), silentAiff.getDataSize()));

    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    const auto in = input.getFullPathName();
    const auto at = [this] (const char* name) { return dir.getChildFile (name).getFullPathName(); };
    struct Case
    {
        juce::StringArray args;
        juce::String expectedText;
    };
    const Case cases[] = {
        { { in, out, "--state", at ("pipe") }, "state file " + at ("pipe") + " is not a regular file" },
        { { in, out, "--preset", "Zero" }, "preset file " + presets.getChildFile ("Zero.vtpreset").getFullPathName() + " is not a regular file" },
        { { in, out, "--preset", "Words" }, "is not well-formed UTF-8 XML" },
        { { at ("pipe"), out }, "input is not a regular file" },
        { { in, at ("pipe") }, "output exists and is not a regular file" },
        { { in, at ("folder.wav") }, "output exists and is not a regular file" },
        { { at ("7999.wav"), out }, "input sample rate 7999 Hz is outside the supported range (8000 to 384000 Hz)" },
        { { at ("4000000.wav"), out, "--tail", "600" }, "input sample rate 4000000 Hz is outside the supported range" },
        { { at ("20000000.wav"), out }, "input sample rate 20000000 Hz is outside the supported range" },
        { { at ("1000000000.wav"), out }, "input sample rate 1000000000 Hz is outside the supported range" },
        { { at ("hidden.wav"), out }, "no audio data chunk before the 'LIST' chunk" },
        { { at ("loop.wav"), out }, "input is a symbolic link loop: " + at ("loop.wav") },
        { { at ("empty.wav"), out }, "the header declares 1 sample frame and the file holds none" },
        { { at ("silent-header.wav"), out }, "the data chunk declares no audio, yet 19200 bytes that are not chunks follow it" },
        { { at ("silent-header.aiff"), out }, "the common chunk declares no sample frames, yet the sound data chunk holds 9600 bytes" },
    };

    for (const auto& c : cases)
    {
        const auto result = run (c.args);
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.expectedText)) << result.output;
        EXPECT_TRUE (result.output.startsWith ("vantrel-render: error: ")) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line only";
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "out*").size(), 0) << "no temporary file is left";
    }
    EXPECT_TRUE (dir.getChildFile ("folder.wav").isDirectory());
}

// A WAV cut short renders the audio that is there and says so; the missing
// part is never made up as silence.
TEST_F (Renderer, RendersWhatACutShortFileHoldsAndSaysItIsCutShort)
{
    juce::MemoryBlock whole;
    ASSERT_TRUE (input.loadFileAsData (whole));
    const auto cut = dir.getChildFile ("cut.wav");
    const size_t keptBytes = whole.getSize() / 2;
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), keptBytes));

    AudioFileData full, part;
    juce::String error;
    ASSERT_TRUE (readAudioFile (input, full, error)) << error;
    ASSERT_TRUE (readAudioFile (cut, part, error)) << error;
    EXPECT_TRUE (part.warning.contains ("cut short")) << part.warning;
    ASSERT_LT (part.audio.getNumSamples(), full.audio.getNumSamples());
    const auto headerBytes = whole.getSize() - (size_t) full.audio.getNumSamples() * 6; // 24-bit stereo frames follow the header
    EXPECT_EQ (part.audio.getNumSamples(), (int) ((keptBytes - headerBytes) / 6));
    for (int i = 0; i < part.audio.getNumSamples(); ++i)
        ASSERT_EQ (part.audio.getSample (1, i), full.audio.getSample (1, i)) << i;

    const auto result = run ({ cut.getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(), "--tail", "0" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("vantrel-render: warning: the file is cut short")) << result.output;
}

// Names are listed as printable text: a newline cannot forge a line and an
// escape sequence never reaches the terminal; anything else shows as it is.
TEST_F (Renderer, ListsPresetNamesEscaped)
{
    const auto presets = dir.getChildFile (".config/Ostrilo/Vantrel/Presets");
    ASSERT_TRUE (presets.createDirectory().wasOk());
    for (const char* name : { "Evil\nfactory  Forged", "\x1b[31mRed", "Back\\slash" })
        ASSERT_TRUE (presets.getChildFile (juce::String (name) + ".vtpreset").replaceWithText ("<PARAMS/>"));

    const auto result = run ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (result.output.trim());
    // Every factory preset once, then the two user presets.
    const int factoryPresets = vantrel::PresetLibrary::factoryPresetNames().size();
    EXPECT_EQ (lines.size(), factoryPresets + 3);
    int factoryLines = 0;
    for (const auto& line : lines)
        factoryLines += line.startsWith ("factory  ") ? 1 : 0;
    EXPECT_EQ (factoryLines, factoryPresets);
    EXPECT_TRUE (lines.contains ("user     Evil\\nfactory  Forged")) << result.output;
    EXPECT_TRUE (lines.contains ("user     \\x1b[31mRed")) << result.output;
    // A backslash stands as it is (paths on Windows are full of them).
    EXPECT_TRUE (lines.contains ("user     Back\\slash")) << result.output;
    EXPECT_FALSE (result.output.containsChar ((juce::juce_wchar) 0x1b));
}

// An output that is the input itself, however its path is spelled (a doubled
// slash, a folder link, a link to the file, a hard link), and a preset save
// over a file the same run reads, are refused before anything is written: one
// line, exit 1, and the file that was read is left as it was.
TEST_F (Renderer, RefusesToReplaceAFileItReads)
{
    const auto presets = dir.getChildFile (".config/Ostrilo/Vantrel/Presets");
    const auto mine = presets.getChildFile ("Mine.vtpreset");
    ASSERT_EQ (run ({ "--save-preset", "Mine", "--set", "feedback=12" }).exitCode, 0);
    ASSERT_TRUE (mine.existsAsFile());

    const auto at = [this] (const char* name) { return dir.getChildFile (name).getFullPathName(); };
    ASSERT_EQ (::symlink (".", at ("here").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("drums.wav", at ("alias.wav").toRawUTF8()), 0);
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), at ("hard.wav").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (mine.getFullPathName().toRawUTF8(), at ("mine-link.xml").toRawUTF8()), 0);

    struct Case
    {
        juce::StringArray args;
        juce::File keptAsItWas;
        juce::String expectedText;
    };
    const auto in = input.getFullPathName();
    const auto out = at ("out.wav");
    const Case cases[] = {
        { { in, "/" + in }, input, "output is the input file: /" + in },
        { { in, at ("here") + "/drums.wav" }, input, "output is the input file" },
        { { in, at ("alias.wav") }, input, "output is the input file" },
        { { in, at ("hard.wav") }, input, "output is the input file" },
        { { at ("alias.wav"), in }, input, "output is the input file" },
        { { "--state", mine.getFullPathName(), "--save-preset", "Mine" }, mine,
          "preset 'Mine' would replace " + mine.getFullPathName() + ", which this run reads" },
        { { "--state", at ("mine-link.xml"), "--save-preset", " Mine " }, mine, "which this run reads" },
        { { "--preset", "Mine", "--set", "feedback=50", "--save-preset", "Mine" }, mine, "which this run reads" },
        { { in, out, "--preset", "Mine", "--save-preset", "Mine" }, mine, "which this run reads" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::MemoryBlock before, after;
        ASSERT_TRUE (c.keptAsItWas.loadFileAsData (before));
        const auto modified = c.keptAsItWas.getLastModificationTime();

        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.startsWith ("vantrel-render: error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.expectedText)) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line only";

        ASSERT_TRUE (c.keptAsItWas.loadFileAsData (after));
        EXPECT_EQ (before, after);
        EXPECT_EQ (c.keptAsItWas.getLastModificationTime(), modified);
        EXPECT_FALSE (juce::File (out).exists());
    }
    EXPECT_TRUE (juce::File (at ("alias.wav")).isSymbolicLink()) << "the link is not replaced either";
}

// The lines that report success print paths and names as the error lines do:
// a newline or an escape sequence in them cannot split or forge a line.
TEST_F (Renderer, ReportsPathsAndNamesEscapedOnOneLine)
{
    const auto odd = dir.getChildFile ("odd\tin.wav");
    ASSERT_TRUE (input.copyFileTo (odd));
    const auto presets = dir.getChildFile (".config/Ostrilo/Vantrel/Presets").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        juce::String expectedStart;
        int exitCode = 0;
    };
    const Case cases[] = {
        { { input.getFullPathName(), dir.getChildFile ("two\nlines.wav").getFullPathName(), "--tail", "0" },
          "rendered drums.wav -> " + dir.getFullPathName() + "/two\\nlines.wav (" },
        { { odd.getFullPathName(), dir.getChildFile ("out\x1b[2J.wav").getFullPathName(), "--tail", "0" },
          "rendered odd\\tin.wav -> " + dir.getFullPathName() + "/out\\x1b[2J.wav (" },
        { { "--save-preset", "Dub #2" }, "saved preset 'Dub #2' to " + presets + "/Dub #2.vtpreset" },
        // A preset name cannot hold control characters: refused on one line.
        { { "--save-preset", "Two\nLines" }, "vantrel-render: error: A name cannot hold", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.startsWith (c.expectedStart)) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line only";
        EXPECT_FALSE (result.output.containsChar ((juce::juce_wchar) 0x1b));
    }
}

// A synced echo can come seconds after the input ends, longer than any quiet
// stretch the tail rule waits for unsynced echoes. A short click must render
// every echo that the same click followed by silence shows, sample for
// sample, up to the tail limit.
TEST_F (Renderer, LetsSyncedEchoesRingOutHoweverLateTheyCome)
{
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> click (2, (int) (0.1 * rate)), padded (2, (int) (6.1 * rate));
    click.clear();
    padded.clear();
    for (auto* buffer : { &click, &padded })
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 48; ++i)
                buffer->setSample (ch, i, 0.8f);

    juce::String error;
    const auto clickIn = dir.getChildFile ("click.wav"), paddedIn = dir.getChildFile ("padded.wav");
    ASSERT_TRUE (writeWavFile (clickIn, click, rate, SampleFormat::float32, error)) << error;
    ASSERT_TRUE (writeWavFile (paddedIn, padded, rate, SampleFormat::float32, error)) << error;

    const juce::StringArray cases[] = {
        { "--set", "sync=2/1", "--set", "scale=100", "--bpm", "20" },
        { "--set", "sync=1/1", "--set", "syncFeel=Dotted", "--set", "scale=100", "--bpm", "45", "--set", "feedback=70" },
    };
    for (const auto& settings : cases)
    {
        SCOPED_TRACE (settings.joinIntoString (" "));
        const auto clickOut = dir.getChildFile ("click-out.wav"), paddedOut = dir.getChildFile ("padded-out.wav");
        juce::StringArray clickArgs { clickIn.getFullPathName(), clickOut.getFullPathName(), "--float" };
        juce::StringArray paddedArgs { paddedIn.getFullPathName(), paddedOut.getFullPathName(), "--float" };
        clickArgs.addArray (settings);
        paddedArgs.addArray (settings);
        ASSERT_EQ (run (clickArgs).exitCode, 0);
        ASSERT_EQ (run (paddedArgs).exitCode, 0);

        AudioFileData shortRender, longRender;
        ASSERT_TRUE (readAudioFile (clickOut, shortRender, error)) << error;
        ASSERT_TRUE (readAudioFile (paddedOut, longRender, error)) << error;

        // Everything the long render holds above -90 dBFS within the short
        // render's limit (0.1 s of input and 10 s of tail) is in the short one.
        const float quiet = juce::Decibels::decibelsToGain (-90.0f);
        const int limit = (int) (10.1 * rate);
        int lastLoud = -1;
        for (int i = 0; i < std::min (limit, longRender.audio.getNumSamples()); ++i)
            if (std::abs (longRender.audio.getSample (0, i)) > quiet || std::abs (longRender.audio.getSample (1, i)) > quiet)
                lastLoud = i;
        ASSERT_GT (lastLoud, (int) (2.0 * rate)) << "the settings echo late";
        ASSERT_GT (shortRender.audio.getNumSamples(), lastLoud);
        EXPECT_LE (shortRender.audio.getNumSamples(), limit);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i <= lastLoud; ++i)
                ASSERT_EQ (shortRender.audio.getSample (ch, i), longRender.audio.getSample (ch, i)) << ch << " " << i;
    }
}

namespace
{
    // The options an option list names: every word that starts with a dash
    // at the start of an entry ("-h, --help", "--tail SECONDS").
    juce::StringArray optionsIn (const juce::StringArray& entries)
    {
        juce::StringArray options;
        for (const auto& entry : entries)
            for (const auto& word : juce::StringArray::fromTokens (entry.replace (",", " "), " ", ""))
                if (word.startsWith ("-"))
                    options.addIfNotAlreadyThere (word);
        options.sort (false);
        return options;
    }
} // namespace

// The manual page and --help list the same options, and --help's parameter
// lines keep their columns whatever a choice list's length.
TEST_F (Renderer, TheManualAndTheHelpListTheSameOptionsInColumns)
{
    const auto help = run ({ "--help" });
    ASSERT_EQ (help.exitCode, 0);
    const auto helpLines = juce::StringArray::fromLines (help.output);

    juce::StringArray helpEntries, parameterLines;
    bool inOptions = false, inParameters = false;
    for (const auto& line : helpLines)
    {
        if (line == "options:" || line.startsWith ("parameters"))
        {
            inOptions = line == "options:";
            inParameters = ! inOptions;
            continue;
        }
        if (line.trim().isEmpty())
            inOptions = inParameters = false;
        else if (inOptions && line.startsWith ("  -"))
            helpEntries.add (line.trim().upToFirstOccurrenceOf ("  ", false, false));
        else if (inParameters)
            parameterLines.add (line);
    }

    // In the page, an entry is the line after each .TP: "\-\-tail " SECONDS"".
    const auto page = juce::StringArray::fromLines (juce::File (VANTREL_RENDER_MANUAL).loadFileAsString());
    juce::StringArray pageEntries;
    for (int i = 0; i + 1 < page.size(); ++i)
        if (page[i] == ".TP" && page[i + 1].startsWith (".B"))
            pageEntries.add (page[i + 1].fromFirstOccurrenceOf (" ", false, false).replace ("\\-", "-").removeCharacters ("\""));

    EXPECT_EQ (optionsIn (pageEntries).joinIntoString (" "), optionsIn (helpEntries).joinIntoString (" "));
    EXPECT_TRUE (optionsIn (helpEntries).contains ("--bpm"));
    EXPECT_TRUE (optionsIn (helpEntries).contains ("-h"));

    ASSERT_FALSE (parameterLines.isEmpty());
    const int column = parameterLines[0].indexOf ("default ");
    for (const auto& line : parameterLines)
        EXPECT_EQ (line.indexOf ("default "), column) << line;
}

// Names, folders and states that cannot be used: each message says what is
// wrong with what, and nothing is saved or rendered.
TEST_F (Renderer, SaysWhatIsWrongWithPresetNamesFoldersAndStates)
{
    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    const auto in = input.getFullPathName();
    const auto presets = dir.getChildFile (".config/Ostrilo/Vantrel/Presets");
    const auto emoji = juce::String::repeatedString (juce::String::charToString (0x1f3b8), 64);

    // A state one byte over the limit, as a document and as a host block.
    const auto big = dir.getChildFile ("big.xml");
    ASSERT_TRUE (big.replaceWithText ("<PARAMS>" + juce::String::repeatedString (" ", 4 * 1024 * 1024 - 16) + "</PARAMS>"));
    ASSERT_EQ (big.getSize(), 4 * 1024 * 1024 + 1);
    juce::MemoryOutputStream block;
    block.writeInt ((int) vantrel::hostStateMagic);
    block.writeInt (4 * 1024 * 1024 + 1);
    block.writeRepeatedByte (' ', 4 * 1024 * 1024 + 1);
    ASSERT_TRUE (dir.getChildFile ("big.bin").replaceWithData (block.getData(), block.getDataSize()));

    struct Case
    {
        const char* what;
        juce::StringArray args;
        juce::String expectedText;
    };
    const Case cases[] = {
        { "a factory name", { "--save-preset", "Room Hit" },
          "'Room Hit' is the name of a factory preset; give the user preset a name of its own" },
        { "a direction override", { "--save-preset", "evil" + juce::String::charToString (0x202e) + "vaw.exe" },
          "A name cannot hold characters that change the direction of text." },
        { "a C1 control", { "--save-preset", "csi" + juce::String::charToString (0x9b) + "2J" },
"or control characters." },
        { "a file name over 255 bytes", { "--save-preset", emoji }, "This name makes a file name of 265 bytes" },
        { "a state document over the limit", { in, out, "--state", big.getFullPathName() },
          "state file " + big.getFullPathName() + " is larger than 4 MiB" },
        { "a host block over the limit", { in, out, "--state", dir.getChildFile ("big.bin").getFullPathName() },
          "is larger than 4 MiB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = run (c.args);
        EXPECT_EQ (result.exitCode, 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("vantrel-render: error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.expectedText)) << result.output;
        EXPECT_FALSE (presets.exists());
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
    }

    // A file, and a link to nowhere, where the presets folder should be: a
    // listing warns that user presets are missing, a preset that is not
    // found says why, and a save says what is in the way.
    ASSERT_TRUE (presets.getParentDirectory().createDirectory().wasOk());
    for (const bool link : { false, true })
    {
        SCOPED_TRACE (link ? "link" : "file");
        presets.deleteFile();
        if (link)
            ASSERT_EQ (::symlink ("Presets", presets.getFullPathName().toRawUTF8()), 0); // a loop
        else
            ASSERT_TRUE (presets.replaceWithText ("in the way"));
        const auto problem = "the presets folder " + presets.getFullPathName()
                             + (link ? " is a link that leads to no folder" : " is a file, not a folder");

        auto result = run ({ "--list-presets" });
        EXPECT_EQ (result.exitCode, 0);
        EXPECT_TRUE (result.output.startsWith ("vantrel-render: warning: " + problem + "; only the factory presets are listed"))
            << result.output;

        result = run ({ in, out, "--preset", "Mine" });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.contains ("no preset named 'Mine' among the factory presets, and " + problem)) << result.output;

        result = run ({ "--save-preset", "Mine" });
        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.output.contains (link ? "Could not create the presets folder " + presets.getFullPathName()
                                                  : "Could not save: " + presets.getFullPathName() + " is a file"))
            << result.output;
    }
}

// A 24-bit output whose audio goes beyond full scale is clipped: the render
// says how many samples and what to do instead.
TEST_F (Renderer, SaysWhenTheIntegerOutputClipped)
{
    juce::AudioBuffer<float> loud (2, 4800);
    for (int i = 0; i < loud.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            loud.setSample (ch, i, 999.0f * (float) std::sin (i * 0.05));
    const auto loudIn = dir.getChildFile ("loud.wav");
    juce::String error;
    ASSERT_TRUE (writeWavFile (loudIn, loud, 48000.0, SampleFormat::float32, error)) << error;

    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    auto result = run ({ loudIn.getFullPathName(), out, "--set", "mix=0", "--tail", "0" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("vantrel-render: warning: the 24-bit output clipped: ")) << result.output;
    EXPECT_TRUE (result.output.contains (" samples were beyond full scale (peak +")) << result.output;
    EXPECT_TRUE (result.output.contains ("use --float, or lower Output")) << result.output;

    result = run ({ loudIn.getFullPathName(), out, "--set", "mix=0", "--tail", "0", "--float" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (result.output.contains ("clipped")) << result.output;
}
