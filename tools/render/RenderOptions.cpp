/*
 * Builds vantrel-render's help text and parses its arguments into RenderOptions. Flags and valued
 * options may come in any order; each value is checked as it is read, and the first failure ends
 * parsing with one line in error. After the loop, help, version and preset listing need no files,
 * and saving a preset needs none. Every other run needs exactly an input and an output file.
 */
#include "render/RenderOptions.h"

#include "state/NumberText.h"

namespace vantrel::tools
{
namespace
{
    // The longest tail --tail accepts, in seconds.
    constexpr double maxTailSeconds = 600.0;
} // namespace

// The parameter list and the user preset folder are looked up on each call and appended after the
// fixed text.
juce::String renderHelpText()
{
    return juce::String ("usage: vantrel-render IN.wav OUT.wav [options]\n"
                         "       vantrel-render --list-presets\n"
                         "       vantrel-render --save-preset NAME [--state FILE] [--preset NAME] [--set id=value ...]\n"
                         "\n"
                         "Renders an audio file through the Vantrel engine, offline, exactly as the plug-in\n"
                         "processes it. IN is WAV or AIFF, mono or stereo, at any sample rate; OUT is WAV at\n"
                         "the same rate and channel count.\n"
                         "\n"
                         "options:\n"
                         "  --state FILE        start from a saved state: a host state block or a preset file\n"
                         "  --preset NAME       start from a factory or user preset (exact name), or Init,\n"
                         "                      the fresh state\n"
                         "  --set id=value      set a parameter in its own units, after --state and --preset;\n"
                         "                      one value each, repeated as needed, e.g.\n"
                         "                      --set feedback=40 --set filter=Lineal --set pingPong=on\n"
                         "  --block N           host block size in samples, 1..65536 (default 512)\n"
                         "  --bpm N             the tempo that sync plays at, 20..999 (default 120)\n"
                         "  --tail SECONDS      longest echo tail after the input ends, 0..600 (default 10); the\n"
                         "                      render stops earlier once no echo can still come: once the tail\n"
                         "                      has stayed below -90 dBFS for the longest echo time plus 1.6 s\n"
                         "  --no-latency-compensation\n"
                         "                      keep the Lineal mode's latency instead of lining the output up\n"
                         "                      with the input\n"
                         "  --float             write 32-bit float instead of 24-bit\n"
                         "  --list-presets      list factory presets, then user presets, and exit\n"
                         "  --save-preset NAME  save the state given by --state/--preset/--set as a user preset\n"
                         "  --quiet             no progress bar or summary\n"
                         "  --version           print the version and exit\n"
                         "  -h, --help          this text\n"
                         "\n"
                         "parameters (id, range, default):\n")
           + describeParameters()
           + "\nUser presets live in " + PresetLibrary::defaultUserFolder().getFullPathName() + "\n";
}

// Only options that appear change fields, so options keeps whatever values it held for anything
// not given.
bool parseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // The following argument is taken as the value even when it starts with "--", e.g.
        // "--state --quiet" reads a file named "--quiet".
        auto next = [&] (juce::String& value)
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };

        juce::String value;
        if (a == "--help" || a == "-h")
            options.showHelp = true;
        else if (a == "--version")
            options.showVersion = true;
        else if (a == "--list-presets")
            options.listPresets = true;
        else if (a == "--no-latency-compensation")
            options.compensateLatency = false;
        else if (a == "--float")
            options.format = SampleFormat::float32;
        else if (a == "--quiet")
            options.quiet = true;
        else if (a == "--state")
        {
            if (! next (value))
                return false;
            // A relative state path is resolved against the current working directory.
            options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (a == "--preset")
        {
            if (! next (options.presetName))
                return false;
            // Only a blank check uses the trimmed text; the name is stored as given.
            if (options.presetName.trim().isEmpty())
            {
                error = "--preset needs a name that is not blank";
                return false;
            }
        }
        else if (a == "--save-preset")
        {
            if (! next (options.savePresetName))
                return false;
            if (options.savePresetName.trim().isEmpty())
            {
                error = "--save-preset needs a name that is not blank";
                return false;
            }
        }
        else if (a == "--set")
        {
            if (! next (value))
                return false;
            // Each setting is parsed at once, so a bad one stops parsing with
            // parseParameterSetting's error. The settings are kept in the order given.
            ParameterSetting setting;
            if (! parseParameterSetting (value, setting, error))
                return false;
            options.settings.push_back (setting);
        }
        else if (a == "--block")
        {
            if (! next (value))
                return false;
            // Digits only and at most six characters, so getIntValue never meets a sign or an
            // overflowing value. "0512" gives 512; "65537" is refused.
            if (! value.containsOnly ("0123456789") || value.isEmpty() || value.length() > 6
                || value.getIntValue() < 1 || value.getIntValue() > 65536)
            {
                error = "--block takes a whole number from 1 to 65536, got '" + value + "'";
                return false;
            }
            options.blockSize = value.getIntValue();
        }
        else if (a == "--bpm")
        {
            if (! next (value))
                return false;
            const auto bpm = parseNumber (value);
            // The negated range test also refuses a NaN. The bounds come from VantrelProcessor's
            // tempo limits.
            if (! bpm.has_value() || ! (*bpm >= VantrelProcessor::minTempo && *bpm <= VantrelProcessor::maxTempo))
            {
                error = "--bpm takes a tempo from 20 to 999, got '" + value + "'";
                return false;
            }
            options.bpm = *bpm;
        }
        else if (a == "--tail")
        {
            if (! next (value))
                return false;
            const auto seconds = parseNumber (value);
            // Zero is allowed, which renders no tail beyond the input.
            if (! seconds.has_value() || ! (*seconds >= 0.0 && *seconds <= maxTailSeconds))
            {
                error = "--tail takes a number of seconds from 0 to 600, got '" + value + "'";
                return false;
            }
            options.maxTailSeconds = *seconds;
        }
        else if (a.startsWith ("--"))
        {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
        else
            positional.add (a);
    }

    // These modes skip the file checks, so stray or missing file arguments are not reported.
    if (options.showHelp || options.showVersion || options.listPresets)
        return true;

    // Saving a preset may come with no files. With one file it still fails below, because anything
    // but zero or two files is refused.
    if (positional.size() == 0 && options.savePresetName.isNotEmpty())
        return true;

    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "expected an input and an output file (see --help)"
                                      : "too many file arguments: " + positional.joinIntoString (" ");
        return false;
    }

    // Both files are resolved against the current working directory.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);
    return true;
}

} // namespace vantrel::tools
