#include "editor/BandValueText.h"

#include "processor/BandShares.h"
#include "state/ValueText.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vantrel
{

// std::nearbyint rounds in the current rounding mode, which is to nearest with
// ties to even; the texts are computed in single precision on purpose, so a
// value shows the same on every platform.

juce::String noteValueText (double seconds, double bpm, double resolution)
{
    // Every straight note from 4/1 to 1/64, each also dotted and as a triplet.
    struct Note
    {
        double wholeNotes;
        juce::String name;
    };
    static const auto notes = []
    {
        std::vector<Note> list;
        for (int power = 2; power >= -6; --power)
        {
            const double straight = std::ldexp (1.0, power);
            const auto name = power >= 0 ? juce::String (1 << power) + "/1" : "1/" + juce::String (1 << -power);
            list.push_back ({ straight, name });
            list.push_back ({ straight * 1.5, name + "." });
            list.push_back ({ straight * 2.0 / 3.0, name + "t" });
        }
        return list;
    }();

    const double wholeNotes = seconds / (240.0 / bpm);
    const double tolerance = std::max (0.001 * wholeNotes, resolution / (240.0 / bpm));
    const Note* nearest = &notes.front();
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const auto& note : notes)
    {
        // Nearest as the ear hears it: by ratio, not by difference.
        const double distance = std::abs (std::log (std::max (wholeNotes, 1.0e-9) / note.wholeNotes));
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = &note;
        }
    }
    const bool exact = std::abs (wholeNotes - nearest->wholeNotes) <= tolerance;
    return exact ? nearest->name : "~" + nearest->name;
}

namespace
{
    juce::String levelText (float value)
    {
        if (! (value > 0.0f))
            return "-inf dB";
        // One decimal, as the Output knob writes decibels; never "-0.0".
        const float db = BandShares::levelDecibels (value);
        return juce::String (std::abs (db) < 0.05f ? 0.0f : db, 1) + " dB";
    }

    juce::String decayText (float value)
    {
        // Whole percent where the value is one (the usual case), else one decimal.
        const float percent = value * 100.0f;
        const float whole = std::nearbyint (percent);
        if (std::abs (percent - whole) < 0.05f)
            return juce::String ((int) whole) + " %";
        return juce::String (percent, 1) + " %";
    }
} // namespace

juce::String bandValueText (int page, bool tonal, float value, const EchoTime& time, double longestEcho)
{
    if (page == (int) CurveKind::Level)
        return levelText (value);
    if (page == (int) CurveKind::Decay)
        return decayText (value);

    if (page == (int) CurveKind::Pan)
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
    {
        // A note that the curve's 0.001 steps land on as closely as they can still counts as exact.
        const double step = 0.0005 * std::abs (time.scale) * time.rangeSeconds();
        text << "  " << noteValueText (seconds, time.bpm, beyond ? 0.0 : step * 1.001);
    }
    if (beyond)
        text << " max";
    return text;
}

namespace
{
    // A typed note value, "1/8", "3/16", "1/8." (dotted) or "1/8t" (triplet),
    // as seconds at the tempo; nothing when the text is not exactly one.
    std::optional<double> noteSeconds (const juce::String& lowerCase, double bpm)
    {
        auto rest = lowerCase.removeCharacters (" ");
        double factor = 1.0;
        if (rest.endsWithChar ('.'))
            factor = 1.5;
        else if (rest.endsWithChar ('t'))
            factor = 2.0 / 3.0;
        if (factor != 1.0)
            rest = rest.dropLastCharacters (1);

        const auto numerator = rest.upToFirstOccurrenceOf ("/", false, false);
        const auto denominator = rest.fromFirstOccurrenceOf ("/", false, false);
        const auto wholeNumber = [] (const juce::String& t)
        { return t.isNotEmpty() && t.length() <= 4 && t.containsOnly ("0123456789"); };
        if (! rest.containsChar ('/') || ! wholeNumber (numerator) || ! wholeNumber (denominator)
            || numerator.getIntValue() <= 0 || denominator.getIntValue() <= 0)
            return std::nullopt;

        return numerator.getDoubleValue() / denominator.getDoubleValue() * factor * 240.0 / bpm;
    }

    // A typed echo time in seconds: "250", "250 ms", "2 s", "1.5s".
    std::optional<double> typedSeconds (const juce::String& lowerCase)
    {
        if (const auto ms = parseValueWithUnit (lowerCase, "ms"))
            return *ms / 1000.0;
        return parseValueWithUnit (lowerCase, "s");
    }

    BandValueEntry refused (const char* problem)
    {
        BandValueEntry result;
        result.problem = problem;
        return result;
    }

    BandValueEntry limitedTo01 (double v)
    {
        BandValueEntry result;
        const double limited = juce::jlimit (0.0, 1.0, v);
        result.value = (float) limited;
        result.clamped = limited != v;
        return result;
    }
} // namespace

BandValueEntry readBandValueEntry (const juce::String& typed, int page, bool tonal, const EchoTime& time)
{
    const auto s = typed.trim().toLowerCase();

    if (page == (int) CurveKind::Level)
    {
        // Decibels from 0 down to -48; "-inf" (or anything below -48 dB) is silence.
        if (s.removeCharacters (" ") == "-inf" || s.removeCharacters (" ") == "-infdb")
            return limitedTo01 (0.0);
        const auto db = parseValueWithUnit (s, "dB");
        if (! db.has_value())
            return refused ("Type a level: -6 dB, 0 dB or -inf");
        const float v = 1.0f + (float) *db / BandShares::levelRangeDb;
        auto result = limitedTo01 (v);
        result.clamped = result.clamped || v <= 0.0f; // below -48 dB: silence, not the level typed
        return result;
    }

    if (page == (int) CurveKind::Decay)
    {
        if (const auto percent = parseValueWithUnit (s, "%"))
            return limitedTo01 ((float) *percent / 100.0f);
        return refused ("Type a share of the feedback: 0 to 100 %");
    }

    if (page == 0 && ! tonal)
    {
        auto seconds = noteSeconds (s, time.bpm);
        if (! seconds.has_value())
            seconds = typedSeconds (s);
        if (! seconds.has_value())
            return refused ("Type a time: 250 ms, 1.5 s, 1/8, 1/8. or 1/8t");

        BandValueEntry result;
        result.value = time.curveValueFor ((double) (float) *seconds, &result.clamped);
        if (! result.value.has_value())
            return refused ("At Scale 0 every band echoes at once");
        return result;
    }

    if (page == 0)
    {
        if (const auto semitones = parseValueWithUnit (s, "st"))
            return limitedTo01 (((float) *semitones / 24.0f + 1.0f) * 0.5f);
        return refused ("Type semitones from -24 to 24: -12, 7 st");
    }

    if (s == "c")
        return limitedTo01 (0.5);

    // "L50" and "R50": the side letter decides, whatever the sign; a bare
    // number means right when positive.
    const bool left = s.startsWithChar ('l'), right = s.startsWithChar ('r');
    if (const auto percent = parseValueWithUnit (left || right ? s.substring (1) : s, "%"))
    {
        const auto u = (float) *percent;
        const float side = left ? std::abs (u) : right ? -std::abs (u) : -u; // toward the left is positive
        return limitedTo01 (0.5f + side / 200.0f);
    }
    return refused ("Type a position: L50, C or R25");
}

std::optional<float> parseBandValueEntry (const juce::String& typed, int page, bool tonal, const EchoTime& time,
                                          bool* clamped)
{
    const auto entry = readBandValueEntry (typed, page, tonal, time);
    if (clamped != nullptr)
        *clamped = entry.clamped;
    return entry.value;
}

} // namespace vantrel
