// vantrel-snapshot: paints the real editor of a processor into a PNG, without
// opening a window, so the layout and colours can be looked at.

#include "editor/CurvePages.h"
#include "snapshot/EditorScene.h"

#include <iostream>

using namespace vantrel;
using namespace vantrel::tools;

namespace
{
    // Printed after every error message as well as for --help.
    const char* const usage =
        "usage: vantrel-snapshot OUT.png [--width W] [--state FILE] [--preset NAME] [--skin K]\n"
        "                        [--page delay|pan|level|decay] [--slot N] [--hover BAND] [--wave SECONDS]\n"
        "                        [--set id=value ...] [--entry BAND]\n"
        "\n"
        "  --width W         window width, 576 to 1920 (height W / 1.6); default 960\n"
        "  --state FILE      a saved host state block or a preset file to load first\n"
        "  --preset NAME     a factory or user preset to load first\n"
        "  --skin K          skin 0 to 5 (Yellow, Cyan, White, Red, Green, Purple); default: yours\n"
        "  --page P          the curve page shown: delay, pan, level or decay; default delay\n"
        "  --slot N          the curve slot shown, 1 to 8; default 1\n"
        "  --hover BAND      show band 1 to 16 as hovered, with its read-out\n"
        "  --wave SECONDS    play that much of a drum loop first, so the level wave shows\n"
        "  --set id=value    set a parameter first, as vantrel-render does (repeatable)\n"
        "  --entry BAND      show the value entry box of band 1 to 16 open\n";

    // Exit code 2 marks a usage error, set apart from a run that worked (0).
    int fail (const juce::String& message)
    {
        std::cerr << "vantrel-snapshot: error: " << message << "\n" << usage;
        return 2;
    }

    // Rejects empty text and anything but digits and minus signs before parsing, so "12a" fails
    // instead of being read as 12; the parsed value must then lie within low..high inclusive.
    bool readInt (const juce::String& text, int low, int high, int& value)
    {
        if (! text.containsOnly ("-0123456789") || text.isEmpty())
            return false;
        value = text.getIntValue();
        return value >= low && value <= high;
    }
} // namespace

int main (int argc, char** argv)
{
    // The GUI initialiser is needed to create components, even though no window is opened.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Help is checked before any parsing, so it wins wherever it appears, even beside bad options.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    EditorSceneOptions options;
    juce::File out;
    // An argument that does not start with "--" is the output path. Every "--" option takes the
    // next argument as its value, even one that itself starts with "--".
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        const auto value = hasValue ? args[i + 1] : juce::String();

        if (! arg.startsWith ("--"))
        {
            if (out != juce::File())
                return fail ("more than one output file given");
            // A relative path is resolved against the working directory.
            out = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
            continue;
        }
        if (! hasValue)
            return fail (arg + " needs a value");
        // Skips the value just consumed.
        ++i;

        int number = 0;
        if (arg == "--width")
        {
            if (! readInt (value, VantrelEditor::minWidth, VantrelEditor::maxWidth, number))
                return fail ("--width must be a whole number from 576 to 1920");
            options.width = number;
        }
        else if (arg == "--state")
            options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--preset")
            options.presetName = value;
        else if (arg == "--skin")
        {
            if (! readInt (value, 0, 5, number))
                return fail ("--skin must be 0 to 5");
            options.skin = number;
        }
        else if (arg == "--page")
        {
            // -1 marks "not found". The name match ignores case, and the matching entry's position
            // in curvePages becomes the page index.
            options.page = -1;
            for (size_t k = 0; k < curvePages.size(); ++k)
                if (value.equalsIgnoreCase (curvePages[k].name))
                    options.page = (int) k;
            if (options.page < 0)
                return fail ("--page must be delay, pan, level or decay");
        }
        else if (arg == "--slot")
        {
            if (! readInt (value, 1, 8, number))
                return fail ("--slot must be 1 to 8");
            // The command line counts slots and bands from 1; the options count from 0.
            options.slot = number - 1;
        }
        else if (arg == "--hover")
        {
            if (! readInt (value, 1, 16, number))
                return fail ("--hover must be a band from 1 to 16");
            options.hoverBand = number - 1;
        }
        else if (arg == "--set")
            options.settings.add (value);
        else if (arg == "--entry")
        {
            if (! readInt (value, 1, 16, number))
                return fail ("--entry must be a band from 1 to 16");
            options.entryBand = number - 1;
        }
        else if (arg == "--wave")
        {
            options.waveSeconds = value.getDoubleValue();
            // Written as a negated range test so that a NaN also fails.
            if (! (options.waveSeconds >= 0.0 && options.waveSeconds <= 60.0))
                return fail ("--wave must be 0 to 60 seconds");
        }
        else
            return fail ("unknown option " + arg);
    }

    // Both checks run only after all options are parsed, so an option error is reported first.
    if (out == juce::File())
        return fail ("no output file given");
    if (! out.hasFileExtension ("png"))
        return fail ("the output file must end in .png");

    juce::String error;
    auto scene = EditorScene::create (options, error);
    if (scene == nullptr)
        return fail (error);

    const auto image = scene->paint();
    // The PNG goes to a temporary file beside the target, which replaces the target only after a
    // complete write, so a failed write leaves any existing file untouched.
    juce::TemporaryFile temporary (out);
    {
        // The inner scope closes the stream before the temporary file is moved over the target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return fail ("cannot write " + out.getFullPathName());
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + out.getFullPathName());

    std::cout << "vantrel-snapshot: wrote " << out.getFullPathName() << " (" << image.getWidth() << " x "
              << image.getHeight() << ")\n";
    return 0;
}
