#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantrel::test
{

/** Runs the message loop for a while, so windows answer what arrived. */
void pump (int milliseconds);

/** Runs the message loop until the condition holds or the time is up; true
    when it held. For what X input sets off: a loaded machine (sanitizers,
    parallel tests) may take seconds where an idle one takes milliseconds. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 8000);

/** Starts openbox on the test display unless a window manager runs there
    already. Returns an error message, or an empty string when one runs. */
juce::String ensureWindowManager();

/** Stops the window manager that ensureWindowManager started, if any. */
void stopWindowManager();

/** Runs xdotool with the given arguments (real X input through the X server),
    keeping the message loop running meanwhile. True when it succeeded. */
bool xdotool (const juce::StringArray& arguments);

/** Moves the mouse to a screen position and clicks a button there (1 left, 3 right). */
bool clickAt (juce::Point<int> screen, int button = 1);

/** The geometry of the newest mapped override-redirect window (a popup menu
    of any process, JUCE's included); empty when there is none. */
juce::Rectangle<int> newestPopupWindow();

} // namespace vantrel::test
