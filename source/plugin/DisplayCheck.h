#pragma once

namespace vantrel
{

/** True when the X server that DISPLAY names can be opened: the Standalone's
    window needs one, and JUCE's start-up crashes without it. Main thread,
    before JUCE starts. */
bool canOpenDisplay();

} // namespace vantrel
