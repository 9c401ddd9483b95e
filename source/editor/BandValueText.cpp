#include "editor/BandValueText.h"

#include <cmath>

namespace vantrel
{

// std::nearbyint rounds in the current rounding mode, which is to nearest with
// ties to even; the texts are computed in single precision on purpose, so a
// value shows the same on every platform.

juce::String bandValueText (int page, bool tonal, float value)
{
    if (page != 0)
    {
        const auto percent = (int) std::nearbyint ((2.0f * value - 1.0f) * 100.0f);
        if (percent == 0)
            return "C";
        return percent > 0 ? "L" + juce::String (percent) : "R" + juce::String (-percent);
    }

    if (tonal)
        return juce::String ((2.0f * value - 1.0f) * 24.0f, 1) + " st";

    return juce::String ((int) std::nearbyint (value * 1000.0f)) + " ms";
}

std::optional<float> parseBandValueEntry (const juce::String& typed, int page, bool tonal)
{
    const auto s = typed.trim().toUpperCase();
    const auto number = s.retainCharacters ("0123456789.-+");

    if (page != 0 && s == "C")
        return 0.5f;

    if (number.isEmpty())
        return std::nullopt;

    const auto u = (float) number.getDoubleValue();
    float v;

    if (page == 0)
        v = tonal ? (u / 24.0f + 1.0f) * 0.5f : u / 1000.0f;
    else if (s.startsWithChar ('L'))
        v = 0.5f + std::abs (u) / 200.0f;
    else if (s.startsWithChar ('R'))
        v = 0.5f - std::abs (u) / 200.0f;
    else
        v = 0.5f - u / 200.0f;

    return juce::jlimit (0.0f, 1.0f, v);
}

} // namespace vantrel
