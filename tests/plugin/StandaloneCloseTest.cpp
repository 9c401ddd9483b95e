// The Standalone app closes when the window manager asks it to, as it does when
// the user closes it from the desktop's title bar or task bar: the window
// manager sends WM_DELETE_WINDOW, and the app saves its settings and quits.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "plugin/AppWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

using vantrel::test::findOtherProcessWindow;
using vantrel::test::windowProperty;

TEST (StandaloneApp, ClosesOnTheWindowManagersRequestAndKeepsItsSettings)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs an X display";

    // A window manager's atoms, there before the app starts as they are on a
    // desktop (a bare X server has none, and JUCE only uses atoms that exist).
    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    const auto motifHints = XInternAtom (display, "_MOTIF_WM_HINTS", False);
    for (const auto* name :
         {"WM_TAKE_FOCUS", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE"})
        XInternAtom (display, name, False);
    XSync (display, False);

    // The test environment's scratch home folder holds the app's settings.
    const auto settings = juce::File ("~/.config/Vantrel.settings");
    settings.deleteFile();

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray{VANTREL_STANDALONE_APP}, 0));

    Window window = 0;
    for (int tries = 0; tries < 300 && window == 0 && app.isRunning(); ++tries)
    {
        juce::Thread::sleep (100);
        window = findOtherProcessWindow (display, "Vantrel");
    }
    ASSERT_NE (window, 0u) << "the app's window did not appear";
    // The app opens its audio devices after its window appears, and a close
    // request that comes while it starts up can go unanswered. A user closes
    // a running app, so the request waits for the start-up to pass.
    juce::Thread::sleep (2000);
    ASSERT_EQ (findOtherProcessWindow (display, "Vantrel"), window);

    // It takes part in the close protocol and leaves its frame to the window manager.
    const auto offered = windowProperty (display, window, protocols, XA_ATOM);
    EXPECT_NE (std::find (offered.begin(), offered.end(), (long)deleteWindow), offered.end());
    const auto hints = windowProperty (display, window, motifHints, motifHints);
    const bool undecorated = hints.size() >= 3 && (hints[0] & 2) != 0 && hints[2] == 0;
    EXPECT_FALSE (undecorated) << "the window asks the window manager for no frame";

    // It shows the app's icon to the window manager: a square picture.
    const auto icon = windowProperty (display, window, XInternAtom (display, "_NET_WM_ICON", False), XA_CARDINAL);
    ASSERT_GE (icon.size(), 2u) << "the window has no icon";
    EXPECT_GE (icon[0], 16);
    EXPECT_EQ (icon[0], icon[1]);

    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)deleteWindow;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);

    const bool finished = app.waitForProcessToFinish (30000);
    if (! finished)
        app.kill();
    EXPECT_TRUE (finished) << "the app did not quit";
    EXPECT_EQ (app.getExitCode(), 0u);
    EXPECT_TRUE (settings.loadFileAsString().contains ("filterState")) << "the plug-in state was not saved";

    XCloseDisplay (display);
}

TEST (StandaloneApp, PrintsItsVersionWithoutADisplay)
{
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray{"env", "-u", "DISPLAY", VANTREL_STANDALONE_APP, "--version"}));
    EXPECT_EQ (app.readAllProcessOutput().trim(), "Vantrel " VANTREL_VERSION);
    EXPECT_EQ (app.getExitCode(), 0u);
}

// What the app says instead of starting: one line on its error output and an
// exit code, never a crash or a silent start.
TEST (StandaloneApp, RefusesToStartWithoutADisplayOrWithAnUnknownOption)
{
    // The usage names every option it takes, -h among them.
    const juce::String usage ("usage: vantrel [--version] [-h | --help]\n"
                              "Runs the Vantrel multi-band echo as an app on ALSA or JACK; audio settings,\n"
                              "state files and a reset are under Options in its menu bar.");
    const struct
    {
        juce::StringArray command;
        juce::String said;
        unsigned int exitCode;
    } cases[]{
        {{"env", "-u", "DISPLAY", VANTREL_STANDALONE_APP}, "vantrel: needs an X display (DISPLAY is not set)", 1},
        {{"env", "DISPLAY=:93117", VANTREL_STANDALONE_APP},
         "vantrel: needs an X display (DISPLAY is ':93117', which cannot be opened)", 1},
        {{VANTREL_STANDALONE_APP, "--bogus"}, "vantrel: unknown option '--bogus'; the options are --version and --help", 2},
        {{"env", "-u", "DISPLAY", VANTREL_STANDALONE_APP, "-x"},
         "vantrel: unknown option '-x'; the options are --version and --help", 2},
        {{"env", "-u", "DISPLAY", VANTREL_STANDALONE_APP, "-h"}, usage, 0},
        {{"env", "-u", "DISPLAY", VANTREL_STANDALONE_APP, "--help"}, usage, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command.joinIntoString (" "));
        juce::ChildProcess app;
        ASSERT_TRUE (app.start (c.command, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut));
        const auto said = app.readAllProcessOutput();
        ASSERT_TRUE (app.waitForProcessToFinish (10000));
        EXPECT_EQ (said, c.said + "\n");
        EXPECT_EQ (app.getExitCode(), c.exitCode);
    }
}
