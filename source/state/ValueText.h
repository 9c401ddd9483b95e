#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** A value with its unit, as the editor's value boxes and the hosts show it:
    "50.0 %", "100 ms", "10 Hz", "0.0 dB"; a value without a unit is the
    number alone. Any thread. */
juce::String valueWithUnit (const juce::String& number, const juce::String& unit);

/** A frequency as the editor names it everywhere: whole hertz below 1 kHz
    ("120 Hz"), kilohertz with one decimal from there ("4.4 kHz"), rounded to
    even. Any thread. */
juce::String frequencyText (double hz);

/** Reads a typed value: a plain decimal number, optionally followed by a "k"
    for thousands and by the unit, with or without spaces and in any case
    ("250ms", "1k", "1 kHz", "-3 dB", "50 %"). Anything else, "abc" or "12x"
    for example, gives nothing. Any thread. */
std::optional<double> parseValueWithUnit (const juce::String& typed, const juce::String& unit);

} // namespace vantrel
