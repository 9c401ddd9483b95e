#pragma once

// Finding and reading the Standalone app's windows from the test process,
// through Xlib: the app runs as a child process with windows of its own.

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

#include <vector>

namespace vantrel::test
{

/** A window's 32-bit property as numbers; empty when it has none of that type. */
std::vector<long> windowProperty (Display* display, Window window, Atom name, Atom type);

/** A window's title (JUCE writes it as UTF-8, which XFetchName does not read). */
juce::String windowTitle (Display* display, Window window);

/** A mapped window of another process with the given title, searched through
    the whole tree (a window manager puts client windows inside its frames);
    0 when there is none. */
Window findOtherProcessWindow (Display* display, const juce::String& title);

/** Asks a window to close, as a window manager's close button does
    (WM_DELETE_WINDOW). */
void requestClose (Display* display, Window window);

} // namespace vantrel::test
