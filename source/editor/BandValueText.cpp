#include "editor/BandValueText.h"

#include <cmath>
#include <numeric>

namespace vantrel
{

// std::nearbyint rounds in the current rounding mode, which is to nearest with
// ties to even; the texts are computed in single precision on purpose, so a
// value shows the same on every platform.

juce::String noteValueText (double seconds, double bpm)
{
    const double wholeNotes = seconds / (240.0 / bpm);
    for (const int denominator : { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 })
    {
        const double numerator = std::round (wholeNotes * denominator);
        if (numerator >= 1.0 && std::abs (wholeNotes * denominator - numerator) <= 0.001 * wholeNotes * denominator)
        {
            const int n = (int) numerator;
            const int common = std::gcd (n, denominator);
            return juce::String (n / common) + "/" + juce::String (denominator / common);
        }
    }
    const int n = (int) std::round (wholeNotes * 64.0);
    const int common = std::gcd (std::max (n, 1), 64);
    return "~" + juce::String (n / common) + "/" + juce::String (64 / common);
}

juce::String bandValueText (int page, bool tonal, float value, const EchoTime& time, double longestEcho)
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

    double seconds = time.secondsFor (value);
    const bool beyond = longestEcho > 0.0 && seconds > longestEcho;
    if (beyond)
        seconds = longestEcho;

    auto text = juce::String ((int) std::nearbyint (seconds * 1000.0)) + " ms";
    if (time.sync > 0 && seconds > 0.0)
        text << "  " << noteValueText (seconds, time.bpm);
    if (beyond)
        text << " max";
    return text;
}

namespace
{
    // A typed note value: "3/16", "1/8." (dotted), "1/8t" (triplet), as
    // seconds at the tempo; nothing when the text is not one.
    std::optional<double> noteSeconds (const juce::String& s, double bpm)
    {
        if (! s.containsChar ('/'))
            return std::nullopt;

        auto rest = s.removeCharacters (" ");
        double factor = 1.0;
        if (rest.endsWithChar ('.'))
            factor = 1.5;
        else if (rest.endsWithChar ('T'))
            factor = 2.0 / 3.0;
        if (factor != 1.0)
            rest = rest.dropLastCharacters (1);

        const auto numerator = rest.upToFirstOccurrenceOf ("/", false, false);
        const auto denominator = rest.fromFirstOccurrenceOf ("/", false, false);
        if (! numerator.containsOnly ("0123456789") || ! denominator.containsOnly ("0123456789")
            || numerator.isEmpty() || denominator.isEmpty() || denominator.getIntValue() <= 0)
            return std::nullopt;

        return numerator.getDoubleValue() / denominator.getDoubleValue() * factor * 240.0 / bpm;
    }
} // namespace

std::optional<float> parseBandValueEntry (const juce::String& typed, int page, bool tonal, const EchoTime& time,
                                          bool* clamped)
{
    if (clamped != nullptr)
        *clamped = false;

    const auto s = typed.trim().toUpperCase();
    const auto number = s.retainCharacters ("0123456789.-+");

    if (page != 0 && s == "C")
        return 0.5f;

    if (page == 0 && ! tonal)
    {
        if (const auto seconds = noteSeconds (s, time.bpm))
            return time.curveValueFor (*seconds, clamped);
        if (number.isEmpty())
            return std::nullopt;
        return time.curveValueFor ((double) (float) number.getDoubleValue() / 1000.0, clamped);
    }

    if (number.isEmpty())
        return std::nullopt;

    const auto u = (float) number.getDoubleValue();
    float v;

    if (page == 0)
        v = (u / 24.0f + 1.0f) * 0.5f;
    else if (s.startsWithChar ('L'))
        v = 0.5f + std::abs (u) / 200.0f;
    else if (s.startsWithChar ('R'))
        v = 0.5f - std::abs (u) / 200.0f;
    else
        v = 0.5f - u / 200.0f;

    const float limited = juce::jlimit (0.0f, 1.0f, v);
    if (clamped != nullptr)
        *clamped = limited != v;
    return limited;
}

} // namespace vantrel
