// Kept apart from the app: X11's headers define macros (None, Bool, Status)
// that clash with JUCE's names.

#include "plugin/DisplayCheck.h"

#include <X11/Xlib.h>

namespace vantrel
{

bool canOpenDisplay()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay (display);
    return true;
}

} // namespace vantrel
