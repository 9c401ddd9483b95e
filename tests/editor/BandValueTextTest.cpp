// How curve values read and how typed values are understood: the value texts of
// the read-out, menu and entry box, the entry box's parsing, the 0.001 grid of
// every edit and the band frequency labels.

#include "editor/BandValueText.h"
#include "editor/BandView.h"
#include "editor/CurveOperations.h"
#include "state/ValueText.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
// These page indexes are passed as the page argument to bandValueText and to the entry parsers.
constexpr int delayPage = 0;
constexpr int panPage = 1;
constexpr int levelPage = 2;
constexpr int decayPage = 3;

// Scale 100 %, no warp, no sync: a curve value of 1 echoes after one second.
EchoTime fullRange()
{
    // Every other field keeps its EchoTime default; the halfScale cases below show that the
    // default scale is 50 %.
    EchoTime time;
    time.scale = 1.0f;
    return time;
}

// With scale 1, sync 4, feel 0 and 120 BPM, a curve value of 1 reads 500 ms, a quarter note at
// that tempo; the synced cases build on this.
EchoTime synced (float scale, int sync, int feel, double bpm)
{
    EchoTime time;
    time.scale = scale;
    time.sync = sync;
    time.feel = feel;
    time.bpm = bpm;
    return time;
}

TEST (BandValueText, ShowsMillisecondsSemitonesAndPanPositions)
{
    struct Case
    {
        int page;
        bool tonal;
        float value;
        const char* text;
    };
    // The expected texts follow linear maps of the 0..1 value. Delay is value x 1000 ms, or (value
    // - 0.5) x 48 semitones when tonal, so 0.25 gives -12.0 st. Pan is abs(value - 0.5) x 200,
    // with L above the centre. Level is (value - 1) x 48 dB, with 0 as -inf. Decay is value x 100
    // %, with a decimal only when needed.
    const Case cases[] = {
        { delayPage, false, 0.25f, "250 ms" },
        { delayPage, false, 0.0f, "0 ms" },
        { delayPage, false, 1.0f, "1000 ms" },
        { delayPage, false, 0.0025f, "2 ms" }, // 2.5 rounds to even
        { delayPage, true, 0.75f, "12.0 st" },
        { delayPage, true, 0.5f, "0.0 st" },
        { delayPage, true, 0.25f, "-12.0 st" },
        { delayPage, true, 0.0f, "-24.0 st" },
        { panPage, false, 1.0f, "L100" },
        { panPage, false, 0.75f, "L50" },
        { panPage, false, 0.5f, "C" },
        { panPage, false, 0.25f, "R50" },
        { panPage, false, 0.0f, "R100" },
        { panPage, true, 0.625f, "L25" }, // tonal mode is about delays only
        { panPage, false, 0.502f, "C" },  // 0.4 % from the centre still reads as centred
        { levelPage, false, 1.0f, "0.0 dB" },
        { levelPage, false, 0.875f, "-6.0 dB" },
        { levelPage, false, 0.5f, "-24.0 dB" },
        { levelPage, true, 0.001f, "-48.0 dB" }, // -47.95 dB, the quietest level above silence
        { levelPage, false, 0.0f, "-inf dB" },
        { levelPage, false, 0.999f, "0.0 dB" },  // -0.048 dB never reads "-0.0"
        { decayPage, false, 0.7f, "70 %" },
        { decayPage, false, 1.0f, "100 %" },
        { decayPage, false, 0.0f, "0 %" },
        { decayPage, false, 0.705f, "70.5 %" },
    };

    // Every case uses fullRange, so a delay reads as value x 1 s.
    for (const auto& c : cases)
        EXPECT_EQ (bandValueText (c.page, c.tonal, c.value, fullRange()), juce::String (c.text))
            << "page " << c.page << ", tonal " << c.tonal << ", value " << c.value;
}

TEST (BandValueEntry, ReadsTypedValuesInTheUnitsOfTheShownCurve)
{
    struct Case
    {
        int page;
        bool tonal;
        const char* typed;
        std::optional<float> value;
    };
    // Parsing inverts those maps and clamps to 0..1. E.g. "-6" on the level page gives 1 - 6/48 =
    // 0.875, "L300" pins the pan at 1, "5000" ms caps the delay at 1, and "-30" semitones gives
    // (-30/24 + 1)/2 < 0, so 0. Letters and units match regardless of case or surrounding spaces.
    const Case cases[] = {
        { panPage, false, "c", 0.5f },
        { panPage, false, " C ", 0.5f },
        { panPage, false, "L25", 0.625f },
        { panPage, false, "l25", 0.625f },
        { panPage, false, "R25", 0.375f },
        { panPage, false, "R-25", 0.375f }, // the side letter decides, not the sign
        { panPage, false, "25", 0.375f },   // a bare positive number means right
        { panPage, false, "-25", 0.625f },
        { panPage, false, "L300", 1.0f },
        { delayPage, false, "250 ms", 0.25f },
        { delayPage, false, "5000", 1.0f },
        { delayPage, false, "-5", 0.0f },
        { delayPage, true, "-12", 0.25f },
        { delayPage, true, "12.0 st", 0.75f },
        { delayPage, true, "-30", 0.0f },
        { delayPage, false, "C", std::nullopt }, // "C" centres only a pan
        { panPage, false, "abc", std::nullopt },
        { panPage, false, "L", std::nullopt },
        { delayPage, false, "", std::nullopt },
        { levelPage, false, "-6", 0.875f },
        { levelPage, false, "-6.0 dB", 0.875f },
        { levelPage, false, " -12DB ", 0.75f },
        { levelPage, false, "-inf", 0.0f },
        { levelPage, false, "-60 dB", 0.0f }, // below -48 dB is silence
        { levelPage, false, "6", 1.0f },      // no gain above 0 dB
        { levelPage, false, "quiet", std::nullopt },
        { levelPage, false, "-6 %", std::nullopt },
        { levelPage, false, "C", std::nullopt },
        { decayPage, false, "70 %", 0.7f },
        { decayPage, false, "70", 0.7f },
        { decayPage, false, "250", 1.0f },
        { decayPage, false, "-5", 0.0f },
        { decayPage, false, "70 ms", std::nullopt },
        { decayPage, false, "L20", std::nullopt },
        { decayPage, false, "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("page ") + juce::String (c.page) + ", tonal " + juce::String ((int) c.tonal)
                      + ", typed \"" + c.typed + "\"");
        const auto value = parseBandValueEntry (c.typed, c.page, c.tonal, fullRange());
        // ASSERT returns from the whole test, so if a case's presence is wrong, no later case runs
        // and the empty value is never dereferenced.
        ASSERT_EQ (value.has_value(), c.value.has_value());
        if (value.has_value())
        {
            EXPECT_FLOAT_EQ (*value, *c.value);
        }
    }
}

TEST (BandValueText, ShowsTheEchoTimeThatPlaysWithItsNoteWhenSynced)
{
    // A default-constructed time is at Scale 50 %: 0.5 x 0.5 x 1 s = 250 ms.
    EchoTime halfScale;      // the default Scale of 50 %
    EchoTime warped = fullRange();
    warped.warp = true;
    EchoTime mirrored;
    // A negative scale mirrors the curve: value 0.2 reads (1 - 0.2) x 0.5 s = 400 ms.
    mirrored.scale = -0.5f;
    struct Case
    {
        EchoTime time;
        float value;
        double longest;
        const char* text;
    };
    // At 120 BPM, sync 4 and feel 0, value 1 plays 500 ms. So 0.75 gives 375 ms, a dotted eighth,
    // and scale 0.37 gives 185 ms, near but not exactly a dotted sixteenth (187.5 ms), hence the
    // tilde. At 90 BPM, half of 666.7 ms reads 333 ms, an eighth.
    const Case cases[] = {
        { halfScale, 0.5f, 0.0, "250 ms" },
        { warped, 0.5f, 0.0, "50 ms" },
        { mirrored, 0.2f, 0.0, "400 ms" },
        { synced (1.0f, 4, 0, 120.0), 0.75f, 0.0, "375 ms  1/8." },
        { synced (1.0f, 4, 0, 120.0), 1.0f, 0.0, "500 ms  1/4" },
        { synced (1.0f, 3, 1, 120.0), 1.0f, 0.0, "375 ms  1/8." },
        { synced (1.0f, 4, 2, 120.0), 1.0f, 0.0, "333 ms  1/4t" },
        { synced (1.0f, 4, 0, 90.0), 0.5f, 0.0, "333 ms  1/8" },
        { synced (0.37f, 4, 0, 120.0), 1.0f, 0.0, "185 ms  ~1/16." },
        { synced (1.0f, 7, 0, 60.0), 1.0f, 5.46, "5460 ms  ~2/1t max" },
    };
    // The last argument is the longest reachable time; the final case shows it, 5460 ms, with
    // "max" appended.
    for (const auto& c : cases)
        EXPECT_EQ (bandValueText (delayPage, false, c.value, c.time, c.longest), juce::String (c.text)) << c.text;
}

TEST (BandValueText, NamesNotesAsMusiciansDo)
{
    // At 120 BPM a whole note is 2 s.
    struct Case
    {
        double seconds;
        const char* name;
    };
    // A dotted eighth is 0.375 s and an eighth triplet is 2/3 of 0.25 s. 0.5004 s is near enough
    // to read plainly as 1/4, while 0.52 s gets a tilde. Times beyond either end take the nearest
    // extreme, ~1/64t or ~4/1.
    const Case cases[] = {
        { 2.0, "1/1" },      { 4.0, "2/1" },      { 8.0, "4/1" },       { 0.5, "1/4" },     { 0.0625, "1/32" },
        { 0.03125, "1/64" }, { 0.375, "1/8." },   { 0.09375, "1/32." }, { 0.75, "1/4." },   { 1.0 / 6.0, "1/8t" },
        { 1.0 / 3.0, "1/4t" }, { 0.5004, "1/4" }, { 0.52, "~1/4" },     { 0.16, "~1/8t" },  { 0.001, "~1/64t" },
        { 0.0001, "~1/64t" }, { 20.0, "~4/1." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteValueText (c.seconds, 120.0), juce::String (c.name)) << c.seconds;

    // What the curve can reach of a note counts as the note: its values are
    // stored in steps of 0.001, so a typed note lands within half a step.
    struct Typed
    {
        EchoTime time;
        const char* typed;
        const char* shown;
    };
    const Typed typed[] = {
        { synced (1.0f, 4, 0, 120.0), "1/8t", "  1/8t" },
        { synced (1.0f, 4, 0, 120.0), "1/32", "  1/32" },
        { synced (1.0f, 6, 0, 120.0), "1/32", "  1/32" },
        { synced (1.0f, 7, 0, 97.0), "1/64t", "  1/64t" },
        { synced (1.0f, 4, 0, 120.0), "1/16.", "  1/16." },
        { synced (0.37f, 4, 1, 133.0), "1/64.", "  1/64." },
        { synced (1.0f, 4, 0, 120.0), "3/16", "  1/8." },
        { synced (1.0f, 4, 0, 120.0), "1 ms", "  ~1/64t" },
    };
    // Each typed note is parsed, snapped to the 0.001 grid and shown again. E.g. "1/8t" against a
    // 500 ms value range is 1/3, stored as 0.333 (166.5 ms), and must still read exactly 1/8t;
    // "3/16" is 375 ms and so reads as 1/8.
    for (const auto& t : typed)
    {
        const auto value = parseBandValueEntry (t.typed, delayPage, false, t.time);
        ASSERT_TRUE (value.has_value()) << t.typed;
        const auto text = bandValueText (delayPage, false, quantiseCurveValue (*value), t.time);
        // endsWith is used because the text begins with the milliseconds and the note follows
        // after two spaces.
        EXPECT_TRUE (text.endsWith (t.shown)) << t.typed << " reads " << text;
    }
}

TEST (BandValueEntry, TypedTimesAndNotesBecomeTheCurveValueThatEchoesThen)
{
    struct Case
    {
        EchoTime time;
        const char* typed;
        std::optional<float> value;
        bool clamped;
    };
    EchoTime halfScale;
    EchoTime stopped;
    stopped.scale = 0.0f;
    EchoTime mirrored;
    mirrored.scale = -0.5f;
    // Typed times are divided by what value 1 plays. 600 ms at Scale 50 % is 1.2 of 500 ms,
    // clamped to 1. "1/2" is 1000 ms, twice the synced range. A plain "250" still means
    // milliseconds when synced.
    const Case cases[] = {
        { halfScale, "250", 0.5f, false },
        { halfScale, "600 ms", 1.0f, true },
        { mirrored, "100", 0.8f, false },
        { stopped, "250", std::nullopt, false }, // at scale 0 nothing echoes later
        { synced (1.0f, 4, 0, 120.0), "3/16", 0.75f, false },
        { synced (1.0f, 4, 0, 120.0), "1/8.", 0.75f, false },
        { synced (1.0f, 4, 0, 120.0), "1/8t", 1.0f / 3.0f, false },
        { synced (1.0f, 4, 0, 120.0), "1/2", 1.0f, true },
        { synced (1.0f, 4, 0, 120.0), "250", 0.5f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The flag starts opposite to the expected result, so a parser that never writes it fails.
        bool clamped = ! c.clamped;
        const auto value = parseBandValueEntry (c.typed, delayPage, false, c.time, &clamped);
        ASSERT_EQ (value.has_value(), c.value.has_value());
        if (value.has_value())
        {
            EXPECT_NEAR (*value, *c.value, 1e-6f);
            EXPECT_EQ (clamped, c.clamped);
        }
    }
}

TEST (BandValueEntry, ReadsMillisecondsSecondsAndNotesExactlyAndRefusesEverythingElse)
{
    // Sync 1/4 at 120 BPM and Scale 100: a full bar is 500 ms.
    const auto quarter = synced (1.0f, 4, 0, 120.0);
    EchoTime stopped;
    stopped.scale = 0.0f;
    struct Case
    {
        int page;
        bool tonal;
        EchoTime time;
        const char* typed;
        std::optional<float> value; // empty: refused with a reason
    };
    // "1.5 s" is read as seconds, 1.5 of the 1 s range, and clamped to 1. Tonal "7" is (7/24 +
    // 1)/2, about 0.646. "R 25 %" allows a space and a percent sign after the side letter.
    const Case cases[] = {
        { delayPage, false, quarter, "250", 0.5f },
        { delayPage, false, quarter, "250 ms", 0.5f },
        { delayPage, false, quarter, "250MS", 0.5f },
        { delayPage, false, fullRange(), "0.3 s", 0.3f },
        { delayPage, false, fullRange(), "1.5 s", 1.0f }, // beyond the range: clamped, not 1.5 ms
        { delayPage, false, fullRange(), "2 s", 1.0f },
        { delayPage, false, quarter, "1/8", 0.5f },
        { delayPage, false, quarter, "1/8.", 0.75f },
        { delayPage, false, quarter, "1/8t", 1.0f / 3.0f },
        { delayPage, false, quarter, "1/8 T", 1.0f / 3.0f },
        { delayPage, false, quarter, "3/16", 0.75f },
        { delayPage, false, quarter, "1/0", std::nullopt },
        { delayPage, false, quarter, "1/8x", std::nullopt },
        { delayPage, false, quarter, "1/", std::nullopt },
        { delayPage, false, quarter, "1/8..", std::nullopt },
        { delayPage, false, quarter, "abc", std::nullopt },
        { delayPage, false, quarter, "", std::nullopt },
        { delayPage, false, quarter, "  ", std::nullopt },
        { delayPage, false, quarter, "12x", std::nullopt },
        { delayPage, false, quarter, "1.2.3", std::nullopt },
        { delayPage, false, quarter, "250 st", std::nullopt },
        { delayPage, false, stopped, "250", std::nullopt }, // nothing to set at Scale 0
        { delayPage, true, quarter, "7", (7.0f / 24.0f + 1.0f) * 0.5f },
        { delayPage, true, quarter, "-12 st", 0.25f },
        { delayPage, true, quarter, "12 ms", std::nullopt },
        { delayPage, true, quarter, "1/8", std::nullopt },
        { delayPage, true, quarter, "abc", std::nullopt },
        { panPage, false, quarter, "L50", 0.75f },
        { panPage, false, quarter, "R 25 %", 0.375f },
        { panPage, false, quarter, "c", 0.5f },
        { panPage, false, quarter, "C5", std::nullopt },
        { panPage, false, quarter, "L5x", std::nullopt },
        { panPage, false, quarter, "X50", std::nullopt },
        { panPage, false, quarter, "", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("page ") + juce::String (c.page) + ", tonal " + juce::String ((int) c.tonal)
                      + ", typed \"" + c.typed + "\"");
        // Unlike parseBandValueEntry, this returns a problem text beside the optional value.
        const auto entry = readBandValueEntry (c.typed, c.page, c.tonal, c.time);
        ASSERT_EQ (entry.value.has_value(), c.value.has_value());
        // This branches on the expected value; the assertion above has already made the actual
        // presence agree with it.
        if (c.value.has_value())
        {
            EXPECT_NEAR (*entry.value, *c.value, 1e-6f);
            EXPECT_TRUE (entry.problem.isEmpty());
        }
        else
        {
            EXPECT_TRUE (entry.problem.isNotEmpty());
            EXPECT_LE (entry.problem.length(), 48) << "a reason that fits under the box";
        }
    }
}

TEST (CurveValueQuantisation, RoundsToThousandthsHalvesAwayFromZeroAndClamps)
{
    const std::pair<float, float> cases[] = {
        { 0.1234f, 0.123f }, { 0.1236f, 0.124f }, { 0.0005f, 0.001f }, { 0.0025f, 0.003f },
        { 1.2f, 1.0f },      { -0.3f, 0.0f },     { -0.0004f, 0.0f },  { 0.9996f, 1.0f },
    };

    // 0.1236 rounds up to 0.124, values past either end clamp, and -0.0004 rounds to zero and must
    // come back as +0.
    for (const auto& [in, out] : cases)
        EXPECT_EQ (quantiseCurveValue (in), out) << "input " << in;

    // -0 would be a different number in the saved state.
    EXPECT_FALSE (std::signbit (quantiseCurveValue (-0.0004f)));
}

TEST (BandLabels, NameEachBandByItsCentreUnderTheBarAndInTheReadout)
{
    const char* centres[] = { "25 Hz",  "38 Hz",   "58 Hz",   "89 Hz",   "139 Hz",  "213 Hz",   "330 Hz",   "508 Hz",
                              "773 Hz", "1.2 kHz", "1.9 kHz", "2.9 kHz", "4.4 kHz", "6.8 kHz", "10.3 kHz", "15.5 kHz" };

    // Both label functions must agree for all 16 bands: whole hertz below 1 kHz and one decimal in
    // kilohertz above.
    for (int band = 0; band < 16; ++band)
    {
        EXPECT_EQ (BandView::centreLabel (band), juce::String (centres[band])) << "band " << band;
        EXPECT_EQ (BandView::frequencyLabel (band), juce::String (centres[band])) << "band " << band;
    }
}

TEST (FrequencyText, NamesHertzAndKilohertzAsTheHpBoxAndBandsShowThem)
{
    // 120.5 Hz reads 120, like the round-half-to-even of 2.5 ms. 999.6 Hz rounds to 1000 and reads
    // "1.0 kHz", so the switch to kilohertz follows the rounded value.
    const std::pair<double, const char*> cases[] = {
        { 10.0, "10 Hz" },       { 120.0, "120 Hz" },     { 120.5, "120 Hz" },     { 999.4, "999 Hz" },
        { 999.6, "1.0 kHz" },    { 1000.0, "1.0 kHz" },   { 2500.0, "2.5 kHz" },   { 4400.0, "4.4 kHz" },
        { 10000.0, "10.0 kHz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (frequencyText (hz), juce::String (text)) << hz;
}

} // namespace
} // namespace vantrel
