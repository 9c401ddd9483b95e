#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vantrel::panelColours
{

/** Panel background; also the text on lit buttons. */
inline const juce::Colour bg { 0xFF12141A };
/** Button and box fill, popup menu background, dice body. */
inline const juce::Colour panel { 0xFF1B1E26 };
/** Divider line, knob background arcs, slider backgrounds, box outlines. */
inline const juce::Colour line { 0xFF2A2F3A };
/** Ordinary text, knob thumbs, dimmed icons. */
inline const juce::Colour text { 0xFFC9CCD6 };

} // namespace vantrel::panelColours
