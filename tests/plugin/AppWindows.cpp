/*
 * Reads window properties and titles through Xlib, searches the window tree depth first for a
 * viewable window of another process with a given title, and asks a window to close with a
 * WM_DELETE_WINDOW client message; each buffer Xlib returns is freed before returning.
 */
#include "plugin/AppWindows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <unistd.h>

namespace vantrel::test
{

std::vector<long> windowProperty (Display* display, Window window, Atom name, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Asks for at most 64 items from offset 0 without deleting the property; with format 32 Xlib
    // hands items back as longs, so count longs are copied and any past the first 64 are not read.
    if (XGetWindowProperty (display, window, name, 0, 64, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && format == 32)
        values.assign (reinterpret_cast<long*> (data), reinterpret_cast<long*> (data) + count);
    if (data != nullptr)
        XFree (data);
    return values;
}

juce::String windowTitle (Display* display, Window window)
{
    XTextProperty text;
    juce::String result;
    if (XGetTextProperty (display, window, &text, XA_WM_NAME) != 0 && text.value != nullptr)
    {
        // nitems counts the property's bytes here, so the title is read to that length rather than
        // to a terminator.
        result = juce::String::fromUTF8 (reinterpret_cast<const char*> (text.value), (int) text.nitems);
        XFree (text.value);
    }
    return result;
}

namespace
{
    Window findIn (Display* display, Window parentWindow, Atom pidAtom, const juce::String& title)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        // A window whose children cannot be queried counts as holding no match.
        if (XQueryTree (display, parentWindow, &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes;
            const auto pid = windowProperty (display, children[i], pidAtom, XA_CARDINAL);
            // A child matches only when viewable, carrying a _NET_WM_PID other than this
            // process's, and titled as asked; otherwise its own children are searched, so a client
            // inside a window manager's frame is still found, and the loop stops at the first
            // match.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
                && ! pid.empty() && pid[0] != (long) getpid() && windowTitle (display, children[i]) == title)
                found = children[i];
            else
                found = findIn (display, children[i], pidAtom, title);
        }
        if (children != nullptr)
            XFree (children);
        return found;
    }
} // namespace

Window findOtherProcessWindow (Display* display, const juce::String& title)
{
    return findIn (display, DefaultRootWindow (display), XInternAtom (display, "_NET_WM_PID", False), title);
}

void requestClose (Display* display, Window window)
{
    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // Flushed at once, since nothing waits for a reply that would send the queued event.
    XFlush (display);
}

} // namespace vantrel::test
