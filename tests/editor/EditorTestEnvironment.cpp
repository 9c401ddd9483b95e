// Set up before any editor test runs:
// - the home folder, and with it the application-data folder that holds the
//   user presets and the skin file, points into a scratch folder that is removed when the tests end, so tests never touch
//   the user's real settings;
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

    struct EditorTestEnvironment
    {
        EditorTestEnvironment()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vantrel-editor-tests-" + juce::String ((int) getpid())))
        {
            folder.createDirectory();
            // JUCE finds the application-data folder under the home folder.
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            XSetErrorHandler (ignoreXError);
        }

        ~EditorTestEnvironment() { folder.deleteRecursively(); }

        juce::File folder;
    };

    const EditorTestEnvironment environment;
} // namespace
