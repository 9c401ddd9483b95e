#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** A knob's value with its unit, as its value box shows it: "50.0 %",
    "100 ms", "10 Hz", "0.0 dB". The number is the parameter's own text. */
juce::String valueBoxText (const juce::String& number, const juce::String& unit);

/** Reads what the user typed into a knob's value box: a plain decimal number,
    optionally followed by a "k" for thousands and by the knob's unit, with or
    without spaces and in any case ("250ms", "1k", "1 kHz", "-3 dB", "50 %").
    Anything else, "abc" or "12x" for example, gives nothing, so the value is
    left as it was. */
std::optional<double> parseValueBoxText (const juce::String& typed, const juce::String& unit);

} // namespace vantrel
