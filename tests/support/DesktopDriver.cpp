/*
 * Drives a real X desktop for GUI tests: it runs the JUCE message loop, starts openbox when the
 * display has no window manager, sends real mouse input through xdotool, and finds popup windows
 * by asking the X server. ensureWindowManager and stopWindowManager share the single child process
 * held in windowManager. pumpUntil and xdotool keep the message loop running while they wait, so
 * the application's windows can answer the input as it arrives.
 */
#include "support/DesktopDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace vantrel::test
{
namespace
{
    std::unique_ptr<juce::ChildProcess> windowManager;

    bool windowManagerRunning (Display* display)
    {
        // A window manager that follows the EWMH convention sets this root property to one window
        // id, so reading exactly one item means one is running. data is freed whether or not the
        // read succeeded.
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                               &type, &format, &count, &after, &data)
                               == Success
                           && count == 1;
        if (data != nullptr)
            XFree (data);
        return found;
    }
} // namespace

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    // The condition is checked before the deadline, so it is always tried at least once. Between
    // checks the loop pumps 20 ms.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (20);
    }
    return true;
}

juce::String ensureWindowManager()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "needs an X display";

    // openbox is started only when no window manager is detected and this helper has not already
    // started one. It then waits up to 100 × 50 ms, about 5 seconds, for openbox to announce
    // itself.
    if (! windowManagerRunning (display) && windowManager == nullptr)
    {
        windowManager = std::make_unique<juce::ChildProcess>();
        if (! windowManager->start (juce::StringArray { "openbox", "--sm-disable" }, 0))
        {
            windowManager.reset();
            XCloseDisplay (display);
            return "openbox is not installed";
        }
        for (int tries = 0; tries < 100 && ! windowManagerRunning (display); ++tries)
            juce::Thread::sleep (50);
    }

    const bool running = windowManagerRunning (display);
    XCloseDisplay (display);
    return running ? juce::String() : "no window manager came up";
}

void stopWindowManager()
{
    if (windowManager != nullptr)
        windowManager->kill();
    windowManager.reset();
}

bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    // The wait is capped at 10 seconds in 10 ms pumps. The extra 150 ms lets windows handle the
    // events xdotool produced before the exit code is read.
    for (int waited = 0; process.isRunning() && waited < 10000; waited += 10)
        pump (10);
    pump (150);
    return process.getExitCode() == 0;
}

bool clickAt (juce::Point<int> screen, int button)
{
    // --sync waits until the pointer has arrived. The && skips the click when the move failed.
    return xdotool ({ "mousemove", "--sync", juce::String (screen.x), juce::String (screen.y) })
           && xdotool ({ "click", juce::String (button) });
}

juce::Rectangle<int> newestPopupWindow()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    juce::Rectangle<int> found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        // Children come bottom to top: the last mapped popup is the newest.
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            // Viewable override-redirect windows bypass the window manager, as popup menus do.
            // Because later children are higher, the last match is kept.
            if (XGetWindowAttributes (display, children[i], &a) != 0 && a.map_state == IsViewable
                && a.override_redirect)
                found = { a.x, a.y, a.width, a.height };
        }
        if (children != nullptr)
            XFree (children);
    }
    XCloseDisplay (display);
    return found;
}

} // namespace vantrel::test
