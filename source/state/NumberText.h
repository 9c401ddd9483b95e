#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** The number a whole text spells, read strictly: an optional sign, digits
    with at most one decimal point (at least one digit in all) and an optional
    exponent ("e" or "E", an optional sign, digits), nothing before or after.
    Nothing for any other text ("1.2.3", "5..", " 5", "nan", "0x10") and for a
    number beyond the range of a double. The same in every locale. */
std::optional<double> parseNumber (const juce::String& text);

} // namespace vantrel
