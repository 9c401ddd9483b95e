// The Standalone app's menus under a window manager (openbox), driven by real
// X input. Some window managers send the app's window a configure notice when
// a click only raises or focuses it (openbox does, at a click after a few
// seconds of rest); a menu that click opened must stay open through it, and
// the next click or key must go to the menu, not fall through onto the editor.

#include <gtest/gtest.h>

// JUCE's GUI headers before Xlib's, whose macros (KeyPress) would rename theirs.
#include "support/DesktopDriver.h"

#include "plugin/AppWindows.h"

#include <X11/Xlib.h>

#include <cstring>

namespace
{
struct WindowManager
{
    WindowManager() { problem = vantrel::test::ensureWindowManager(); }
    ~WindowManager() { vantrel::test::stopWindowManager(); }
    juce::String problem;
};

bool run (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    return tool.start (arguments, 0) && tool.waitForProcessToFinish (10000) && tool.getExitCode() == 0;
}

Window waitForWindow (Display* display, const juce::String& title, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 100)
    {
        if (const auto window = vantrel::test::findOtherProcessWindow (display, title))
            return window;
        juce::Thread::sleep (100);
    }
    return 0;
}

/** The configure notice a window manager sends a client when it raises or
    focuses its frame without moving it (ICCCM 4.1.5): the same place and size. */
void sendConfigureNotice (Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes (display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);

    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    XSendEvent (display, window, False, StructureNotifyMask, &event);
    XFlush (display);
}
} // namespace

TEST (StandaloneApp, MenuBarMenuStaysOpenThroughTheWindowManagersConfigureNotice)
{
    const WindowManager windowManager;
    ASSERT_TRUE (windowManager.problem.isEmpty()) << windowManager.problem;
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs an X display";

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray{VANTREL_STANDALONE_APP}, 0));
    const auto window = waitForWindow (display, "Vantrel", 30000);
    ASSERT_NE (window, 0u) << "the app's window did not appear";
    juce::Thread::sleep (2000); // its audio devices open after the window appears

    // A click on "Options" in the menu bar, at the window's top left.
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    ASSERT_TRUE (run ({"xdotool", "mousemove", "--sync", juce::String (x + 30), juce::String (y + 12), "click", "1"}));
    juce::Thread::sleep (500);

    sendConfigureNotice (display, window);
    juce::Thread::sleep (500);

    // Up picks the menu's last item, "Tempo: ... BPM...", whose dialog opens
    // only if the menu is still there to take the keys.
    ASSERT_TRUE (run ({"xdotool", "key", "Up"}));
    juce::Thread::sleep (200);
    ASSERT_TRUE (run ({"xdotool", "key", "Return"}));
    const auto dialog = waitForWindow (display, "Tempo", 5000);
    EXPECT_NE (dialog, 0u) << "the menu closed at the configure notice; the keys went to the editor";

    if (dialog != 0)
        run ({"xdotool", "key", "Escape"});
    app.kill();
    XCloseDisplay (display);
}
