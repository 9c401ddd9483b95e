// Set up before any plug-in test runs:
// - the home folder points into a scratch folder that is removed when the
//   tests end: the plug-ins' settings and presets stay out of the user's, and
//   hosts find no plug-in installed for the user (~/.vst3, ~/.lv2) in place of
//   the built ones;
// - X errors are not fatal. A bare X server (Xvfb without a window manager)
//   lacks atoms that JUCE asks for when a window opens, and without a handler
//   Xlib ends the process on the first such error.

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

struct PluginTestEnvironment
{
    PluginTestEnvironment()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("vantrel-plugin-tests-" + juce::String ((int)getpid())))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        XSetErrorHandler (ignoreXError);
    }

    ~PluginTestEnvironment() { folder.deleteRecursively(); }

    juce::File folder;
};

const PluginTestEnvironment environment;
} // namespace
