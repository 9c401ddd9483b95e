/*
 * Formats values and frequencies as display text and reads typed text back into a number. The two
 * formatters only build strings. The parser lowercases the text and strips spaces, then removes
 * the unit and then a trailing "k", and converts the rest with strtod. No state is shared, so any
 * call order works.
 */
#include "state/ValueText.h"

#include <cmath>
#include <cstdlib>

namespace vantrel
{

juce::String valueWithUnit (const juce::String& number, const juce::String& unit)
{
    return unit.isEmpty() ? number : number + " " + unit;
}

juce::String frequencyText (double hz)
{
    // std::nearbyint rounds to nearest with ties to even.
    const double whole = std::nearbyint (hz);
    // The rounded value picks the branch, so 999.6 Hz becomes 1000 and falls through to kHz.
    if (whole < 1000.0)
        return juce::String ((int) whole) + " Hz";
    // Hundreds of hertz are rounded, then scaled: 4449 Hz gives nearbyint(44.49) = 44, so "4.4
    // kHz". 999.6 Hz gives 10 / 10, so "1.0 kHz".
    return juce::String (std::nearbyint (hz / 100.0) / 10.0, 1) + " kHz";
}

std::optional<double> parseValueWithUnit (const juce::String& typed, const juce::String& unit)
{
    auto rest = typed.trim().toLowerCase().removeCharacters (" ");
    const auto lowerUnit = unit.toLowerCase().removeCharacters (" ");

    if (lowerUnit.isNotEmpty() && rest.endsWith (lowerUnit))
        rest = rest.dropLastCharacters (lowerUnit.length());

    double multiplier = 1.0;
    // The "k" is checked after the unit is removed, so "1 kHz" with unit "Hz" becomes "1k" and
    // then 1000.
    if (rest.endsWithChar ('k'))
    {
        multiplier = 1000.0;
        rest = rest.dropLastCharacters (1);
    }

    // What is left must be one plain decimal number and nothing else.
    if (rest.isEmpty() || ! rest.containsOnly ("0123456789.-+") || ! rest.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto text = rest.toStdString();
    char* end = nullptr;
    const double value = std::strtod (text.c_str(), &end);
    // strtod stops early on text like "1-2" or "1.2.3". The end check rejects any such leftover.
    if (end == nullptr || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value * multiplier;
}

} // namespace vantrel
