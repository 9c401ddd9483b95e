// The Standalone app's window under a window manager (openbox), driven by real
// X input and the window manager's own requests:
// - Some window managers send the app's window a configure notice when a
//   click only raises or focuses it (openbox does, at a click after a few
//   seconds of rest); a menu that click opened stays open through it, and the
//   next click or key goes to the menu, not through it onto the editor.
// - Maximised, the window keeps the size the window manager gave it (the
//   editor does not ask for another), and restored, it has its size again.

#include <gtest/gtest.h>

// JUCE's GUI headers before Xlib's, whose macros (KeyPress) would rename theirs.
#include "support/DesktopDriver.h"

#include "plugin/AppWindows.h"

#include <X11/Xlib.h>

#include <cstring>

namespace
{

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

juce::Rectangle<int> windowArea (Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes (display, window, &attributes);
    return {attributes.width, attributes.height};
}

/** Asks the window manager to maximise the window, or to restore it
    (_NET_WM_STATE, as a title bar's button or a task bar does). */
void requestMaximised (Display* display, Window window, bool maximised)
{
    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximised ? 1 : 0; // add, remove
    event.xclient.data.l[1] = (long) XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    event.xclient.data.l[2] = (long) XInternAtom (display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    event.xclient.data.l[3] = 1;
    XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush (display);
}

/** The window's size once it has held still for a second (at most 10 s). */
juce::Rectangle<int> settledArea (Display* display, Window window)
{
    auto area = windowArea (display, window);
    for (int still = 0, waited = 0; still < 1000 && waited < 10000; waited += 100)
    {
        juce::Thread::sleep (100);
        const auto now = windowArea (display, window);
        still = now == area ? still + 100 : 0;
        area = now;
    }
    return area;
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
// One window manager for the suite: one that stops and the next that starts
// can overlap, and a request sent meanwhile goes unanswered. Each test starts
// the app and waits for its window.
struct StandaloneWindow : public testing::Test
{
    static void SetUpTestSuite() { problem = vantrel::test::ensureWindowManager(); }
    static void TearDownTestSuite() { vantrel::test::stopWindowManager(); }

    void SetUp() override
    {
        ASSERT_TRUE (problem.isEmpty()) << problem;
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "needs an X display";
        ASSERT_TRUE (app.start (juce::StringArray{VANTREL_STANDALONE_APP}, 0));
        window = waitForWindow (display, "Vantrel", 30000);
        ASSERT_NE (window, 0u) << "the app's window did not appear";
        juce::Thread::sleep (2000); // its audio devices open after the window appears
    }

    void TearDown() override
    {
        app.kill();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    static inline juce::String problem;
    Display* display = nullptr;
    juce::ChildProcess app;
    Window window = 0;
};
} // namespace

TEST_F (StandaloneWindow, MenuBarMenuStaysOpenThroughTheWindowManagersConfigureNotice)
{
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
}

TEST_F (StandaloneWindow, MaximisedItFillsTheWindowManagersSizeAndRestoredItHasItsOwnAgain)
{
    const auto original = settledArea (display, window);

    requestMaximised (display, window, true);
    const auto maximised = settledArea (display, window);
    const auto screen = juce::Rectangle<int> (DisplayWidth (display, DefaultScreen (display)),
                                              DisplayHeight (display, DefaultScreen (display)));
    EXPECT_GT (maximised.getWidth(), original.getWidth());
    EXPECT_GT (maximised.getHeight(), original.getHeight());
    EXPECT_TRUE (screen.contains (maximised)) << "the window grew beyond the screen";
    juce::Thread::sleep (1500);
    EXPECT_EQ (windowArea (display, window), maximised) << "the window moved away from the maximised size";

    requestMaximised (display, window, false);
    EXPECT_EQ (settledArea (display, window), original);
}

// Resized by the user, closed, started again: the window comes back at
// exactly the size it had, whatever its shape.
TEST_F (StandaloneWindow, ItOpensAgainAtTheSizeItWasClosedAt)
{
    for (const auto& size : { juce::Point<int> (1260, 854), juce::Point<int> (1000, 700) })
    {
        XResizeWindow (display, window, (unsigned) size.x, (unsigned) size.y);
        XFlush (display);
        const auto closedAt = settledArea (display, window);
        EXPECT_EQ (closedAt, juce::Rectangle<int> (size.x, size.y)) << "the window manager did not take the size";

        vantrel::test::requestClose (display, window);
        ASSERT_TRUE (app.waitForProcessToFinish (15000)) << "the app did not close";
        ASSERT_TRUE (app.start (juce::StringArray { VANTREL_STANDALONE_APP }, 0));
        window = waitForWindow (display, "Vantrel", 30000);
        ASSERT_NE (window, 0u) << "the app's window did not appear again";
        juce::Thread::sleep (2000); // its audio devices open after the window appears
        EXPECT_EQ (settledArea (display, window), closedAt);
    }
}
