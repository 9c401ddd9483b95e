// vantrel-render: renders audio files through the Vantrel engine offline, and
// lists, loads and saves presets from the command line.

#include "common/FileIdentity.h"
#include "render/RenderOptions.h"
#include "render/RenderFiles.h"
#include "render/Renderer.h"
#include "state/PresetLibrary.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#ifdef _WIN32
 #include <windows.h>
 #include <shellapi.h>
#endif

using namespace vantrel;
using namespace vantrel::tools;

namespace
{
    // Text as a terminal line shows it: control characters (a newline could
    // forge a line, an escape sequence could drive the terminal) are written
    // as C escapes. Everything else, the backslash included, stands as typed,
    // so a Windows path reads as the user wrote it.
    std::string printable (const juce::String& name)
    {
        std::string text;
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            if (c == '\n')
                text += "\\n";
            else if (c == '\t')
                text += "\\t";
            else if (c == '\r')
                text += "\\r";
            else if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            {
                char escape[8];
                std::snprintf (escape, sizeof (escape), "\\x%02x", (unsigned) c);
                text += escape;
            }
            else
                text += juce::String::charToString ((juce::juce_wchar) c).toStdString();
        }
        return text;
    }

    // A rate in plain digits (whole numbers without a fraction or an exponent).
    juce::String rateText (double rate)
    {
        return rate == std::floor (rate) && std::abs (rate) < 1.0e15 ? juce::String ((juce::int64) rate) : juce::String (rate);
    }

    // One line, whatever names or paths the message holds.
    int fail (const juce::String& message, int code = 1)
    {
        std::cerr << "vantrel-render: error: " << printable (message) << std::endl;
        return code;
    }

    int editDistance (const juce::String& a, const juce::String& b)
    {
        std::vector<int> row ((size_t) b.length() + 1);
        for (int j = 0; j <= b.length(); ++j)
            row[(size_t) j] = j;
        for (int i = 1; i <= a.length(); ++i)
        {
            int diagonal = row[0];
            row[0] = i;
            for (int j = 1; j <= b.length(); ++j)
            {
                const int above = row[(size_t) j];
                row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1,
                                              diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
                diagonal = above;
            }
        }
        return row[(size_t) b.length()];
    }

    juce::StringArray closeMatches (const juce::String& wanted, const std::vector<PresetEntry>& entries)
    {
        const auto key = wanted.toLowerCase().trim();
        std::vector<std::pair<int, juce::String>> scored;
        for (const auto& entry : entries)
        {
            const auto name = entry.name.toLowerCase();
            int score = editDistance (key, name);
            if (key.isNotEmpty() && (name.contains (key) || key.contains (name)))
                score = 0;
            if (score <= std::max (3, key.length() / 3))
                scored.emplace_back (score, entry.name);
        }
        std::stable_sort (scored.begin(), scored.end(), [] (auto& x, auto& y) { return x.first < y.first; });

        juce::StringArray names;
        for (size_t i = 0; i < scored.size() && i < 6; ++i)
            names.addIfNotAlreadyThere (scored[i].second);
        return names;
    }

    // A progress bar on a terminal for renders longer than a few seconds.
    struct ProgressBar
    {
        bool enabled = false;
        int lastShown = -1;

        void show (double fraction)
        {
            if (! enabled)
                return;
            const int percent = (int) (fraction * 100.0);
            if (percent == lastShown)
                return;
            lastShown = percent;
            const int filled = percent * 30 / 100;
            std::cerr << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (30 - filled), ' ')
                      << "] " << percent << "%" << std::flush;
        }

        void finish()
        {
            if (enabled && lastShown >= 0)
                std::cerr << "\r" << std::string (50, ' ') << "\r" << std::flush;
        }
    };
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager for the parameter tree; no window is opened

    // An interrupted render leaves no partial file behind.
    StagedOutputFile::removeOnInterrupt();

    juce::StringArray args;
   #ifdef _WIN32
    // Windows hands main its arguments in the ANSI code page, which cannot
    // hold most names ("café" arrives as "caf?"); the UTF-16 command line
    // holds every one.
    juce::ignoreUnused (argc, argv);
    int wideCount = 0;
    if (auto** wide = ::CommandLineToArgvW (::GetCommandLineW(), &wideCount))
    {
        for (int i = 1; i < wideCount; ++i)
            args.add (juce::String (wide[i]));
        ::LocalFree (wide);
    }
   #else
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
   #endif

    RenderOptions options;
    juce::String error;
    if (! parseRenderOptions (args, options, error))
        return fail (error, 2);

    if (options.showHelp)
    {
        std::cout << renderHelpText();
        return 0;
    }

    if (options.showVersion)
    {
        std::cout << "vantrel-render " VANTREL_VERSION << std::endl;
        return 0;
    }

    VantrelProcessor processor;
    auto& library = processor.presets();

    // A presets folder that cannot be listed hides every user preset: say so.
    const auto folderProblem = library.userFolderProblem();

    if (options.listPresets)
    {
        if (folderProblem.isNotEmpty())
            std::cerr << "vantrel-render: warning: " << printable (folderProblem) << "; only the factory presets are listed"
                      << std::endl;
        for (const auto& entry : library.entries())
            std::cout << (entry.factory ? "factory  " : "user     ") << printable (entry.name) << "\n";
        return 0;
    }

    // The files this run reads; nothing it writes may replace one of them,
    // whatever the path that names it.
    const std::pair<juce::File, const char*> filesRead[] = {
        { options.input, "input file" },
        { options.stateFile, "state file" },
        { options.presetName.isNotEmpty() ? library.userFileNamed (options.presetName) : juce::File(), "preset file" },
    };

    // Check the files before any work, so a bad path fails at once.
    if (options.input != juce::File())
    {
        if (! options.output.getParentDirectory().isDirectory())
            return fail ("output folder does not exist: " + options.output.getParentDirectory().getFullPathName());
        for (const auto& [file, role] : filesRead)
            if (options.output == file || isSameFile (options.output, file))
                return fail ("output is the " + juce::String (role) + ": " + options.output.getFullPathName());
        if (! isReplaceableOutput (options.output))
            return fail ("output exists and is not a regular file (a folder, pipe, device or broken link): "
                         + options.output.getFullPathName());
    }

    if (options.savePresetName.isNotEmpty())
    {
        // --preset with a factory name always loads the factory preset, so a
        // user preset of that name could never be loaded from here.
        if (PresetLibrary::factoryPresetNames().contains (options.savePresetName.trim()))
            return fail ("'" + options.savePresetName.trim() + "' is the name of a factory preset; give the user preset a name of its own");
        const auto target = library.fileFor (options.savePresetName);
        for (const auto& [file, role] : filesRead)
            if (isSameFile (target, file))
                return fail ("preset '" + options.savePresetName.trim() + "' would replace " + target.getFullPathName()
                             + ", which this run reads as its " + role);
    }

    if (options.stateFile != juce::File() && ! loadStateFile (processor, options.stateFile, error))
        return fail (error);

    // "Init" is the fresh state, as hosts and the editor call it.
    juce::String presetProblem;
    if (options.presetName == processor.getProgramName (0))
        processor.setCurrentProgram (0);
    else if (options.presetName.isNotEmpty() && ! library.loadByName (options.presetName, &presetProblem))
    {
        if (presetProblem.isNotEmpty())
            return fail (presetProblem);
        if (folderProblem.isNotEmpty())
            return fail ("no preset named '" + options.presetName + "' among the factory presets, and " + folderProblem);
        const auto matches = closeMatches (options.presetName, library.entries());
        return fail ("no preset named '" + options.presetName + "'"
                     + (matches.isEmpty() ? juce::String (" (see --list-presets)")
                                          : "; close matches: " + matches.joinIntoString (", ")));
    }

    for (const auto& setting : options.settings)
    {
        if (setting.warning.isNotEmpty())
            std::cerr << "vantrel-render: warning: " << printable (setting.warning) << std::endl;
        applyParameterSetting (processor, setting);
    }

    if (options.savePresetName.isNotEmpty())
    {
        const auto result = library.save (options.savePresetName);
        if (result.status != PresetLibrary::SaveResult::saved)
            return fail (result.message);
        if (! options.quiet)
            std::cout << "saved preset '" << printable (processor.state().getPresetName()) << "' to "
                      << printable (result.file.getFullPathName()) << std::endl;
        if (options.input == juce::File())
            return 0;
    }

    AudioFileReader in;
    if (! in.open (options.input, error))
        return fail (error);
    if (in.getWarning().isNotEmpty())
        std::cerr << "vantrel-render: warning: " << printable (in.getWarning() + ": " + options.input.getFullPathName()) << std::endl;
    const double rate = in.getSampleRate();
    if (! VantrelProcessor::isSupportedSampleRate (rate))
        return fail ("input sample rate " + rateText (rate) + " Hz is outside the supported range ("
                     + rateText (VantrelProcessor::minSampleRate) + " to " + rateText (VantrelProcessor::maxSampleRate)
                     + " Hz): " + options.input.getFullPathName());

    processor.hostlessTempo.store (options.bpm);

    OfflineRenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.maxTailSeconds = options.maxTailSeconds;
    settings.compensateLatency = options.compensateLatency;

    // The render streams from the input to a temporary file that replaces the
    // output only once it is complete; a failed render removes it.
    WavFileOutput out;
    if (! out.open (options.output, in.getNumChannels(), rate, options.format, error))
        return fail (error);

    ProgressBar bar;
    bar.enabled = ! options.quiet && isatty (STDERR_FILENO) && in.getLengthInFrames() > 5.0 * rate;

    AudioFileSource source (in);
    WavFileSink sink (out, rate);
    const bool rendered = renderOffline (processor, source, rate, settings, sink, [&] (double f) { bar.show (f); });
    bar.finish();

    // The engine takes such samples as silence; the user should still know.
    if (const auto unplayable = source.unplayableSamples(); unplayable > 0)
        std::cerr << "vantrel-render: warning: " << unplayable << " input sample" << (unplayable == 1 ? " is" : "s are")
                  << " not finite or beyond +60 dBFS and " << (unplayable == 1 ? "was" : "were") << " processed as silence"
                  << std::endl;

    // Never write a file of damaged audio and call it a success.
    if (! rendered)
        return fail (sink.problem().isNotEmpty() ? sink.problem() + "; nothing was written: " + options.output.getFullPathName()
                                                 : "cannot read the audio data of " + options.input.getFullPathName()
                                                       + "; nothing was written");
    if (! out.commit (error))
        return fail (error);

    if (const auto clipped = out.clippedSamples(); clipped > 0)
        std::cerr << "vantrel-render: warning: the 24-bit output clipped: " << clipped << " sample"
                  << (clipped == 1 ? " was" : "s were") << " beyond full scale (peak +"
                  << juce::String (juce::Decibels::gainToDecibels (sink.peak()), 1)
                  << " dBFS); use --float, or lower Output (--set output=...)" << std::endl;

    if (! options.quiet)
    {
        const auto mode = (int) processor.parameters.getRawParameterValue ("filter")->load();
        // Where the output is: as typed, unless its folder was moved during the render.
        const auto landed = isSameFile (options.output, out.destination()) ? options.output : out.destination();
        std::cout << "rendered " << printable (options.input.getFileName()) << " -> " << printable (landed.getFullPathName()) << " ("
                  << juce::String ((double) sink.framesWritten() / rate, 2) << " s, " << in.getNumChannels()
                  << " ch, " << juce::String (rate, 0) << " Hz, preset '" << printable (processor.state().getPresetName())
                  << "', filter " << parameterTable()[0].choices[(size_t) juce::jlimit (0, 2, mode)]
                  << ", peak " << juce::String (juce::Decibels::gainToDecibels (sink.peak()), 1)
                  << " dBFS)" << std::endl;
    }
    return 0;
}
