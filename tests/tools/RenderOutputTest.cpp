// What a render writes and what it leaves: WAV headers that are valid at any
// size (RF64 past the 32-bit limit), outputs that appear only when complete and
// leave nothing behind when interrupted, and replaced outputs that keep their
// permissions, owner and links.

#include "common/AudioFiles.h"
#include "common/DrumLoop.h"
#include "common/WavFileOutput.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel::tools;

namespace
{
    // Reads a WAV with JUCE's reader, which trusts the RIFF size.
    juce::int64 framesJuceReads (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }

    juce::String firstFour (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), 4);
    }

    class RenderOutput : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vantrel-output-test", "", false);
            ASSERT_TRUE (dir.createDirectory());
            juce::String error;
            ASSERT_TRUE (writeWavFile (shortInput, makeDrumLoop (48000.0, 1.0, 2), 48000.0, SampleFormat::int24, error)) << error;
        }

        void TearDown() override
        {
            dir.deleteRecursively();
            shortInput.deleteFile();
            log.deleteFile();
        }

        // Starts the renderer; returns its process id. Its output goes to log.
        pid_t startRenderer (const juce::StringArray& args, bool namedFilesOnly = false)
        {
            std::vector<std::string> words { VANTREL_RENDER_EXE };
            for (const auto& a : args)
                words.push_back (a.toStdString());
            std::vector<char*> argv;
            for (auto& w : words)
                argv.push_back (w.data());
            argv.push_back (nullptr);
            const auto logPath = log.getFullPathName().toStdString();
            const auto home = dir.getFullPathName().toStdString();

            const pid_t pid = ::fork();
            if (pid == 0)
            {
                const int fd = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2 (fd, 1);
                ::dup2 (fd, 2);
                ::setenv ("HOME", home.c_str(), 1);
                ::setenv ("VANTREL_NAMED_TEMPORARY_FILES", namedFilesOnly ? "1" : "0", 1);
                ::execv (argv[0], argv.data());
                ::_exit (127);
            }
            return pid;
        }

        // Waits for the process; its exit code, or 128 + the signal that ended it.
        static int finish (pid_t pid)
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }

        int render (const juce::StringArray& args, bool namedFilesOnly = false) { return finish (startRenderer (args, namedFilesOnly)); }

        // A long stereo input: a second or more of work for the renderer in Lineal.
        juce::File longInput()
        {
            const auto file = dir.getChildFile ("long.wav");
            juce::String error;
            EXPECT_TRUE (writeWavFile (file, makeDrumLoop (48000.0, 60.0, 2), 48000.0, SampleFormat::int24, error)) << error;
            return file;
        }

        // Every name in a folder, hidden ones included.
        static juce::StringArray namesIn (const juce::File& folder)
        {
            juce::StringArray names;
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }

        // Waits until the renderer is writing its output (its part file is
        // open), so that what follows happens mid-render.
        static void waitUntilWriting (pid_t pid)
        {
            const auto fds = juce::File ("/proc/" + juce::String (pid) + "/fd");
            for (int i = 0; i < 3000; ++i)
            {
                for (const auto& fd : fds.findChildFiles (juce::File::findFiles, false))
                {
                    char target[4096] {};
                    const auto n = ::readlink (fd.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);
                    const juce::String path (target, (size_t) std::max<ssize_t> (0, n));
                    if (path.contains (".vantrel-render-") || path.contains ("(deleted)"))
                        return;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
            ADD_FAILURE() << "the renderer never started writing";
        }

        juce::File dir, shortInput = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getNonexistentChildFile ("vantrel-output-input", ".wav", false),
                        log = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("vantrel-output-log", ".txt", false);
    };
} // namespace

// The header switches from RIFF to RF64 exactly where the RIFF size would no
// longer fit its field (a small stand-in limit plays the part of 4 GiB), and
// both sides of the switch read back whole, in the project's reader and in
// JUCE's, which trusts the RIFF size; so does an odd data size, which pads.
TEST_F (RenderOutput, WavHeadersAreValidOnBothSidesOfTheSizeLimit)
{
    struct Case
    {
        int channels, frames;
        SampleFormat format;
        juce::int64 riffSizeMinusLimit; // > 0: past the limit
        const char* expectedForm;
    };
    // The RIFF size is 72 header bytes plus the data and its pad byte.
    const Case cases[] = {
        { 2, 1000, SampleFormat::int24, 0, "RIFF" },
        { 2, 1000, SampleFormat::int24, 1, "RF64" },
        { 1, 999, SampleFormat::int24, 0, "RIFF" }, // 2997 data bytes and a pad byte
        { 1, 999, SampleFormat::int24, 1, "RF64" },
        { 2, 777, SampleFormat::float32, 0, "RIFF" },
        { 2, 777, SampleFormat::float32, 1, "RF64" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " ch, " + juce::String (c.frames) + " frames, " + c.expectedForm);
        juce::AudioBuffer<float> audio (c.channels, c.frames);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.frames; ++i)
                audio.setSample (ch, i, 0.5f * (float) std::sin (0.01 * i * (ch + 1)));
        const auto bytes = (juce::int64) c.frames * c.channels * (c.format == SampleFormat::float32 ? 4 : 3);
        const auto riffSize = 72 + bytes + (bytes & 1);

        const auto file = dir.getChildFile ("out.wav");
        WavFileOutput output;
        output.setLargestRiffSize ((juce::uint64) (riffSize - c.riffSizeMinusLimit));
        juce::String error;
        ASSERT_TRUE (output.open (file, c.channels, 44100.0, c.format, error)) << error;
        ASSERT_TRUE (output.write (audio, 0, c.frames));
        ASSERT_TRUE (output.commit (error)) << error;

        EXPECT_EQ (file.getSize(), riffSize + 8);
        EXPECT_EQ (firstFour (file), c.expectedForm);
        AudioFileData back;
        ASSERT_TRUE (readAudioFile (file, back, error)) << error;
        EXPECT_EQ (back.audio.getNumSamples(), c.frames);
        EXPECT_EQ (framesJuceReads (file), c.frames);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR (back.audio.getSample (ch, c.frames - 1), audio.getSample (ch, c.frames - 1), 1.0e-6f);
    }
}

// A render interrupted by SIGINT or SIGTERM leaves nothing beside its output,
// whether its file is unnamed (the default on Linux) or named (file systems
// without unnamed files). SIGKILL cannot be caught: an unnamed file vanishes
// with the process, and a named one is hidden and removed by the next render
// into that folder.
TEST_F (RenderOutput, AnInterruptedRenderLeavesNothingBehind)
{
    const auto in = longInput();
    const auto out = dir.getChildFile ("out.wav");
    const juce::StringArray before = namesIn (dir);

    struct Case
    {
        int signal;
        bool named;
        bool leavesHiddenPart;
    };
    const Case cases[] = {
        { SIGINT, false, false }, { SIGINT, true, false },  { SIGTERM, false, false },
        { SIGTERM, true, false }, { SIGKILL, false, false }, { SIGKILL, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.named ? "named, " : "unnamed, ") + "signal " + juce::String (c.signal));
        const auto pid = startRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "filter=Lineal" }, c.named);
        waitUntilWriting (pid);
        ::kill (pid, c.signal);
        EXPECT_EQ (finish (pid), 128 + c.signal);

        auto after = namesIn (dir);
        if (c.leavesHiddenPart)
        {
            ASSERT_EQ (after.size(), before.size() + 1) << after.joinIntoString (" ");
            EXPECT_TRUE (after[0].startsWith (".vantrel-render-")) << after[0];
            // The next render into the folder removes what the killed one left.
            ASSERT_EQ (render ({ shortInput.getFullPathName(), dir.getChildFile ("short.wav").getFullPathName() }, true), 0);
            dir.getChildFile ("short.wav").deleteFile();
            after = namesIn (dir);
        }
        EXPECT_EQ (after, before);
    }
}

// A replaced output keeps its permission bits, its owner and its group; an
// output that is a link is written through to the file it leads to, and the
// link stays.
TEST_F (RenderOutput, AReplacedOutputKeepsItsPermissionsOwnerAndLink)
{
    const auto target = dir.getChildFile ("target.wav");
    const auto link = dir.getChildFile ("link.wav");
    const bool root = ::geteuid() == 0;
    ASSERT_EQ (::symlink ("target.wav", link.getFullPathName().toRawUTF8()), 0);

    for (const bool named : { false, true })
    {
        SCOPED_TRACE (named ? "named" : "unnamed");
        ASSERT_TRUE (target.replaceWithText ("old audio"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
        if (root)
        {
            ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        }
        ASSERT_EQ (render ({ shortInput.getFullPathName(), link.getFullPathName(), "--tail", "0" }, named), 0)
            << log.loadFileAsString();

        struct stat info {};
        ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISLNK (info.st_mode));
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, 0640u);
        if (root)
        {
            EXPECT_EQ (info.st_uid, 65534u);
            EXPECT_EQ (info.st_gid, 65534u);
        }
        AudioFileData back;
        juce::String error;
        EXPECT_TRUE (readAudioFile (target, back, error)) << error;
    }
}

// A folder renamed while a render writes into it gets the output all the
// same, and the render says where it landed. When the output cannot be put in
// place at all (here a folder took its name mid-render), an unnamed file
// leaves nothing and a named one is kept, and the message says where.
TEST_F (RenderOutput, AFolderThatMovesOrAnOutputThatCannotBePlacedIsReported)
{
    const auto in = longInput();
    const auto folder = dir.getChildFile ("renders");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    auto pid = startRenderer ({ in.getFullPathName(), folder.getChildFile ("out.wav").getFullPathName(), "--set", "filter=Lineal" });
    waitUntilWriting (pid);
    const auto moved = dir.getChildFile ("renders-moved");
    ASSERT_TRUE (folder.moveFileTo (moved));
    ASSERT_EQ (finish (pid), 0) << log.loadFileAsString();
    EXPECT_TRUE (moved.getChildFile ("out.wav").existsAsFile());
    EXPECT_TRUE (log.loadFileAsString().contains ("-> " + moved.getChildFile ("out.wav").getFullPathName())) << log.loadFileAsString();

    for (const bool named : { false, true })
    {
        SCOPED_TRACE (named ? "named" : "unnamed");
        const auto out = moved.getChildFile (named ? "named.wav" : "unnamed.wav");
        pid = startRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "filter=Lineal" }, named);
        waitUntilWriting (pid);
        ASSERT_TRUE (out.getChildFile ("in-the-way").create().wasOk());
        EXPECT_EQ (finish (pid), 1);
        const auto message = log.loadFileAsString();
        EXPECT_TRUE (message.startsWith ("vantrel-render: error: cannot move the finished file into place")) << message;
        const auto parts = moved.findChildFiles (juce::File::findFiles, false, ".vantrel-render-*");
        if (named)
        {
            ASSERT_EQ (parts.size(), 1);
            EXPECT_TRUE (message.contains ("; the finished file is left at " + parts[0].getFullPathName())) << message;
            AudioFileData back;
            juce::String error;
            EXPECT_TRUE (readAudioFile (parts[0], back, error)) << error;
            parts[0].deleteFile();
        }
        else
        {
            EXPECT_TRUE (parts.isEmpty());
            EXPECT_TRUE (message.contains ("; nothing was written")) << message;
        }
    }
}
