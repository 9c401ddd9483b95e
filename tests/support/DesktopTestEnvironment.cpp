// Linked into the test binaries that open editors, windows or plug-ins. Set
// up before any of their tests runs:
// - the home folder points into a scratch folder that is removed when the
//   tests end, so the user presets, the skin file and the Standalone's
//   settings stay out of the user's, and hosts find no plug-in installed for
//   the user (~/.vst3, ~/.lv2) in place of the built ones;
// - X errors are not fatal. A bare X server (Xvfb without a window manager)
//   lacks atoms that JUCE asks for when a window opens, and without a handler
//   Xlib ends the process on the first such error. JUCE's own apps install the
//   same kind of handler.

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    struct DesktopTestEnvironment
    {
        DesktopTestEnvironment()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vantrel-tests-" + juce::String ((int) getpid())))
        {
            folder.createDirectory();
            // JUCE finds the application-data folder under the home folder.
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            XSetErrorHandler (ignoreXError);
        }

        ~DesktopTestEnvironment() { folder.deleteRecursively(); }

        juce::File folder;
    };

    const DesktopTestEnvironment environment;
} // namespace
