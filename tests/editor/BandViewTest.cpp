// The band curve editor driven like a user would: synthesised mouse and key
// events on a real view at the panel's size, and the curve set read back.

#include "editor/BandViewFixture.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace vantrel
{
namespace
{
//==============================================================================
TEST (BandViewGeometry, MatchesThePanelsViewSize)
{
    // The panel's size gives a plot 912 pixels wide starting 8 pixels in, split into 16 columns of
    // 57. Each bar is 6 narrower than its column and inset by 3, so barLeft (0) is 8 + 3 = 11 and
    // barLeft (15) is 8 + 15 * 57 + 3 = 866.
    const auto geo = BandView::geometryFor (viewWidth, viewHeight);

    EXPECT_EQ (geo.pw, 912.0f);
    EXPECT_EQ (geo.ph, 248.0f);
    EXPECT_EQ (geo.cw, 57.0f);
    EXPECT_EQ (geo.bw, 51.0f);
    EXPECT_EQ (geo.barLeft (0), 11.0f);
    EXPECT_EQ (geo.barLeft (15), 866.0f);
    // The plot spans y 30 to 278, which is 248 pixels, so the pan centre line is 30 + 124 = 154.
    EXPECT_EQ (geo.plotBottom(), 278.0f);
    EXPECT_EQ (geo.panCentre(), 154.0f);

    // Beside the plot still counts as the outer bands; above and below it clamp.
    EXPECT_EQ (geo.columnAt (2.0f), 0);
    // A column boundary, here x 8 + 171 = 179, belongs to the column on its right; half a pixel to
    // its left is still band 2.
    EXPECT_EQ (geo.columnAt (8.0f + 3.0f * 57.0f), 3);
    EXPECT_EQ (geo.columnAt (8.0f + 3.0f * 57.0f - 0.5f), 2);
    EXPECT_EQ (geo.columnAt (925.0f), 15);
    // valueAt is linear from 1 at the plot's top to 0 at its bottom and clamps outside it: y 5
    // gives 1 and y 295 gives 0.
    EXPECT_EQ (geo.valueAt (30.0f), 1.0f);
    EXPECT_EQ (geo.valueAt (5.0f), 1.0f);
    EXPECT_EQ (geo.valueAt (154.0f), 0.5f);
    EXPECT_EQ (geo.valueAt (278.0f), 0.0f);
    EXPECT_EQ (geo.valueAt (295.0f), 0.0f);
}

TEST (BandViewGeometry, CollapsesToAnEmptyPlotInTinyViews)
{
    struct Case
    {
        int width, height;
        float pw, ph, bw;
    };
    // At this width the plot is 30 pixels below the top and 22 above the bottom of a 300-tall
    // view, so height 53 leaves a 1-pixel plot and 52 or less leaves none. Widths of 17 and 16
    // likewise leave 1 and 0 pixels for the plot. A 1-pixel-wide plot gives a column of 1/16, and
    // the 6-pixel bar inset then clamps bw to 0.
    const Case cases[] = {
        { 928, 53, 912.0f, 1.0f, 51.0f }, { 928, 52, 912.0f, 0.0f, 51.0f }, { 928, 20, 912.0f, 0.0f, 51.0f },
        { 17, 300, 1.0f, 248.0f, 0.0f },  { 16, 300, 0.0f, 248.0f, 0.0f },  { 0, 0, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto geo = BandView::geometryFor (c.width, c.height);
        EXPECT_EQ (geo.pw, c.pw);
        EXPECT_EQ (geo.ph, c.ph);
        EXPECT_EQ (geo.bw, c.bw);

        // No division by an empty plot may leak out as NaN or a wild index.
        for (const float p : { 0.0f, 8.0f, 30.0f, 500.0f })
        {
            // Every probe, whether left of, inside or far beyond the collapsed plot, must still
            // map to band 0 to 15 and a value from 0 to 1.
            EXPECT_GE (geo.columnAt (p), 0);
            EXPECT_LE (geo.columnAt (p), 15);
            EXPECT_GE (geo.valueAt (p), 0.0f);
            EXPECT_LE (geo.valueAt (p), 1.0f);
        }
    }
}

TEST_F (BandViewTest, TinyViewsPaintAndDrawWithoutLeavingTheValueRange)
{
    for (const auto size : { juce::Point<int> (16, 40), juce::Point<int> (10, 10), juce::Point<int> (200, 51) })
    {
        view.setSize (size.x, size.y);
        view.showWave = true;
        view.hoverBand = 3;
        // Painting with the wave and a hovered band draws the parts that depend on the plot's
        // size.
        picture();

        for (const int t : { pencil, line, curve })
        {
            view.tool = t;
            // The same press and drag runs once per tool, and the timer tick lets the Curve tool
            // pull as well.
            press (8.0f, 30.0f);
            drag (0.0f, 40.0f);
            view.timerCallback();
            release (0.0f, 40.0f);
        }

        for (const float v : values())
        {
            EXPECT_GE (v, 0.0f);
            EXPECT_LE (v, 1.0f);
        }
    }
}

//==============================================================================
TEST_F (BandViewTest, HoveringNamesTheBandItsCentreAndItsValue)
{
    processor.curves.set (0, CurveKind::Delay, 9, 0.3f);
    view.mouseMove (event (view, { xOf (9), 100.0f }, {}));
    // Unsynced, a full bar is 1 s, so 0.3 reads as 300 ms; the band number shown is 1-based.
    EXPECT_EQ (view.readout(), "Band 10  1.2 kHz  300 ms");

    // In tonal mode 0.5 is 0 semitones and 0.25 is -12.0; TonalModeEntryTakesSemitones shows 0.75
    // as +12.
    test::setParameter (processor, "tonal", 1.0f);
    processor.curves.set (0, CurveKind::Delay, 9, 0.25f);
    EXPECT_EQ (view.readout(), "Band 10  1.2 kHz  -12.0 st");

    view.page = 1;
    processor.curves.set (0, CurveKind::Pan, 9, 0.5f);
    // On the Pan page, 0.5 is the centre and reads as "C".
    EXPECT_EQ (view.readout(), "Band 10  1.2 kHz  C");

    // Outside the plot on either side still points at the outer bands.
    view.mouseMove (event (view, { 2.0f, 100.0f }, {}));
    EXPECT_EQ (view.hoverBand, 0);
    view.mouseMove (event (view, { 926.0f, 100.0f }, {}));
    EXPECT_EQ (view.hoverBand, 15);

    view.mouseExit (event (view, { 940.0f, 100.0f }, {}));
    // Leaving the view clears the hover, and with it the read-out.
    EXPECT_EQ (view.hoverBand, -1);
    EXPECT_TRUE (view.readout().isEmpty());
}

//==============================================================================
TEST_F (BandViewTest, ReadoutFollowsTheTempoInForceWithOrWithoutAudio)
{
    // The host's play head: a tempo, or none.
    struct TempoPlayHead : public juce::AudioPlayHead
    {
        std::optional<double> bpm;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm)
                info.setBpm (*bpm);
            return info;
        }
    };
    // A single silent block is enough to make the processor take up whatever tempo is in force for
    // that block.
    const auto playOneBlock = [this]
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    };

    // With sync at 4 a full bar is a quarter note, so a value of 1 reads as 60000 / BPM ms: 1000
    // at 60, 400 at 150, 667 at 90 (666.7 rounded) and 500 at 120.
    test::setParameter (processor, "sync", 4.0f); // a full bar is a quarter note
    processor.curves.set (0, CurveKind::Delay, 2, 1.0f);
    view.hoverBand = 2;

    // The Standalone's tempo before any audio has played.
    processor.hostlessTempo = 60.0;
    EXPECT_TRUE (view.readout().endsWith ("1000 ms  1/4")) << view.readout();

    // Audio played at it, then the tempo changed while nothing plays.
    processor.prepareToPlay (48000.0, 512);
    playOneBlock();
    // Having played audio does not freeze the tempo: with no play head the read-out follows the
    // app's tempo as soon as it changes.
    processor.hostlessTempo = 150.0;
    EXPECT_TRUE (view.readout().endsWith ("400 ms  1/4")) << view.readout();

    // A host's tempo is what the last block played at, whatever the app's.
    TempoPlayHead head;
    head.bpm = 90.0;
    // Setting the play head alone is not enough; the block played after it is what brings in the
    // host's 90 BPM.
    processor.setPlayHead (&head);
    playOneBlock();
    EXPECT_TRUE (view.readout().endsWith ("667 ms  1/4")) << view.readout();

    // A host without a tempo leaves it to the app's again.
    head.bpm.reset();
    playOneBlock();
    // The last block saw a play head with no tempo, so the app's tempo of 120 is in force again.
    processor.setPlayHead (nullptr);
    processor.hostlessTempo = 120.0;
    EXPECT_TRUE (view.readout().endsWith ("500 ms  1/4")) << view.readout();
}

TEST_F (BandViewTest, PencilClickSetsTheBandToTheHeightClicked)
{
    // Clicks above the plot clamp to 1 and clicks below it to 0; 154, the pan centre line, gives
    // 0.5.
    const std::pair<float, float> clicks[] = { { 30.0f, 1.0f }, { 278.0f, 0.0f }, { 299.0f, 0.0f }, { 154.0f, 0.5f } };

    for (const auto& [y, expected] : clicks)
    {
        setAll (0.3f);
        press (xOf (4), y);
        release (xOf (4), y);
        EXPECT_EQ (value (4), expected) << "y " << y;
        EXPECT_EQ (value (3), 0.3f);
        EXPECT_EQ (value (5), 0.3f);
    }
}

TEST_F (BandViewTest, FastPencilStrokeLeavesAStraightLineWithoutGaps)
{
    const auto before = values();

    // Only two events: the press over band 2, the next one already over band 12.
    press (xOf (2), yOf (0.2f));
    // The drag lands 20 pixels right of band 12's centre, still inside its 57-pixel column.
    // Because band 12 still comes out at 0.7, the gap is filled by band index from the press's
    // band to the drag's band, not by x position.
    drag (xOf (12) + 20.0f, yOf (0.7f));
    release (xOf (12) + 20.0f, yOf (0.7f));

    for (int b = 0; b < 16; ++b)
    {
        if (b < 2 || b > 12)
            EXPECT_EQ (value (b), before[(size_t) b]) << "band " << b;
        else
            EXPECT_NEAR (value (b), 0.2f + 0.05f * (float) (b - 2), 0.0011f) << "band " << b;
    }
}

TEST_F (BandViewTest, LineToolMovedBackAndForthLeavesOnlyTheFinalLine)
{
    view.tool = line;
    const auto before = values();

    // Each drag replaces the line drawn by the previous one. The swing out to band 14 and back to
    // band 0 must leave no trace once the stroke ends on band 6.
    press (xOf (3), yOf (0.9f));
    drag (xOf (14), yOf (0.1f));
    drag (xOf (10), yOf (0.5f));
    drag (xOf (0), yOf (0.0f));
    drag (xOf (6), yOf (0.3f));
    release (xOf (6), yOf (0.3f));

    for (int b = 0; b < 16; ++b)
    {
        if (b >= 3 && b <= 6)
            EXPECT_NEAR (value (b), 0.9f - 0.2f * (float) (b - 3), 0.0011f) << "band " << b;
        else
            EXPECT_EQ (value (b), before[(size_t) b]) << "band " << b; // exactly as before the drag
    }
}

TEST_F (BandViewTest, ShiftKeepsPencilAndLineStrokesAtTheStartingHeight)
{
    // The modifiers keep the left button held, as in a real drag, with Shift added.
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

    for (const int t : { pencil, line })
    {
        SCOPED_TRACE (t == pencil ? "Pencil" : "Line");
        view.tool = t;
        setAll (0.0f);
        press (xOf (2), yOf (0.4f));
        drag (xOf (6), yOf (0.9f), shift);
        drag (xOf (10), yOf (0.1f), shift);
        release (xOf (10), yOf (0.1f));

        // With Shift, the drags' heights of 0.9 and 0.1 are ignored and every band the stroke
        // crossed keeps the press's 0.4; band 11, past the release, stays at 0.
        for (int b = 2; b <= 10; ++b)
            EXPECT_NEAR (value (b), 0.4f, 0.0011f) << "band " << b;
        EXPECT_EQ (value (11), 0.0f);
    }

    // The Curve tool pulls toward the mouse whether Shift is held or not.
    view.tool = curve;
    setAll (0.0f);
    press (xOf (8), yOf (0.4f));
    drag (xOf (8), yOf (1.0f), shift);
    release (xOf (8), yOf (1.0f));
    // The press pulls band 8 half way from 0 to 0.4, giving 0.2. The drag pulls half way again,
    // toward 1.0, giving 0.6; toward 0.4 it would have given 0.3.
    EXPECT_GT (value (8), 0.5f); // 0.3 had the stroke stayed at its starting height
}

TEST_F (BandViewTest, CurveToolHeldStillKeepsPullingTheBandsTowardTheMouse)
{
    view.tool = curve;
    setAll (0.0f);

    press (xOf (7), 30.0f);
    // The press pulls band 7 half way toward the top of the plot, so from 0 to 0.5.
    EXPECT_NEAR (value (7), 0.5f, 0.0011f); // the press pulls half way

    for (int tick = 0; tick < 10; ++tick)
    {
        const float gapBefore = 1.0f - value (7);
        const float neighbourBefore = value (4);
        view.timerCallback();
        // Each tick closes 12% of the remaining gap: after ten ticks the gap is 0.5 * 0.88^10,
        // about 0.14, so band 7 ends near 0.86.
        EXPECT_NEAR (1.0f - value (7), 0.88f * gapBefore, 0.0011f) << "tick " << tick;
        EXPECT_GT (value (4), neighbourBefore) << "tick " << tick;
    }

    // Nearer bands follow more; a far band barely moves.
    EXPECT_GT (value (7), value (6));
    EXPECT_GT (value (6), value (4));
    EXPECT_GT (value (4), value (2));
    // Band 15, eight bands away, must stay almost untouched after eleven pulls.
    EXPECT_LT (value (15), 0.002f);

    // Releasing stops the pull.
    release (xOf (7), 30.0f);
    const auto afterRelease = values();
    view.timerCallback();
    // After release a timer tick must change nothing at all.
    EXPECT_EQ (values(), afterRelease);
}

TEST_F (BandViewTest, HeaderClicksCycleTheBandStateAndNeverDraw)
{
    for (const int t : { pencil, line, curve })
    {
        view.tool = t;
        const auto before = values();

        // A press on the state box above the plot (y 20, above the plot's top at 30) moves the
        // state Normal, Bypass, Locked, then back to Normal.
        const BandState expected[] = { BandState::Bypass, BandState::Locked, BandState::Normal };
        for (const auto state : expected)
        {
            press (xOf (5), 20.0f);
            // Dragging into the plot and ticking the timer after a header press must neither draw
            // nor touch band 9's state.
            drag (xOf (9), 200.0f);
            view.timerCallback();
            release (xOf (9), 200.0f);
            EXPECT_EQ (processor.curves.getBandState (5), state);
        }

        EXPECT_EQ (values(), before);
        EXPECT_EQ (processor.curves.getBandState (9), BandState::Normal);
    }
}

TEST_F (BandViewTest, LockedBandsKeepTheirValuesUnderEveryEdit)
{
    const int locked = 5;
    // Each edit covers locked band 5 with the pencil, line, curve, copy or set-all path. The
    // test's loop sets band 2 to 0.9 first, so the copy and set-all edits start from a nonzero
    // value.
    const std::function<void()> edits[] = {
        [this]
        {
            view.tool = pencil;
            press (xOf (0), yOf (0.9f));
            drag (xOf (15), yOf (0.9f));
            release (xOf (15), yOf (0.9f));
        },
        [this]
        {
            view.tool = line;
            press (xOf (0), yOf (0.9f));
            drag (xOf (15), yOf (0.1f));
            release (xOf (15), yOf (0.1f));
        },
        [this]
        {
            view.tool = curve;
            // The Curve tool is pressed right on the locked band, so only its neighbours can move.
            press (xOf (locked), yOf (0.9f));
            for (int tick = 0; tick < 5; ++tick)
                view.timerCallback();
            release (xOf (locked), yOf (0.9f));
        },
        [this] { view.copyValueToAll (2); },
        [this]
        {
            view.openEntry (2, true);
            typeIntoEntry ("800", juce::KeyPress::returnKey);
        },
    };

    for (size_t i = 0; i < std::size (edits); ++i)
    {
        SCOPED_TRACE ("edit " + juce::String ((int) i));
        setAll (0.0f);
        processor.curves.set (0, CurveKind::Delay, 2, 0.9f);
        setState (locked, BandState::Locked);
        // The odd value makes any rounding or rewrite of the locked band show up as a mismatch.
        processor.curves.set (0, CurveKind::Delay, locked, 0.123456f);

        edits[i]();

        EXPECT_EQ (value (locked), 0.123456f);
        // A nonzero neighbour proves the edit ran, so an unchanged locked band is not just an edit
        // that did nothing.
        EXPECT_GT (value (4), 0.0f); // the edit did reach the neighbours
        EXPECT_GT (value (6), 0.0f);
    }
}

//==============================================================================
TEST_F (BandViewTest, BandMenuShowsTheValueAndCopiesItToTheUnlockedBands)
{
    processor.curves.set (0, CurveKind::Delay, 2, 0.12f);
    setState (9, BandState::Locked);
    const float lockedValue = value (9);

    const auto menu = view.menuFor (2);
    juce::StringArray texts;
    const juce::PopupMenu::Item* copyItem = nullptr;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().text == "Copy this value to all bands")
            copyItem = &it.getItem();
    }

    // The header shows the value as the read-out does (0.12 is 120 ms); the empty text is the
    // separator. The last item reads "Lock" because band 2 is unlocked.
    EXPECT_EQ (texts, juce::StringArray ({ "Band 3: 120 ms", "Set value...", "Set all bands...",
                                           "Copy this value to all bands", "", "Lock" }));
    ASSERT_NE (copyItem, nullptr);
    // The item's action is called directly, as choosing it from the shown menu would.
    copyItem->action();

    // Every band takes band 2's 0.12 except locked band 9, which keeps its own value.
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ (value (b), b == 9 ? lockedValue : 0.12f) << "band " << b;
}

// The band menu locks and unlocks a band directly, without passing through
// Bypass (which the band box's cycle does, muting a playing band).
TEST_F (BandViewTest, BandMenuLocksAndUnlocksWithoutBypassing)
{
    const auto runItem = [this] (const juce::String& text)
    {
        const auto menu = view.menuFor (4);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
            {
                it.getItem().action();
                return true;
            }
        return false;
    };
    ASSERT_TRUE (runItem ("Lock"));
    EXPECT_EQ (processor.curves.getBandState (4), BandState::Locked);
    // Once the band is locked the menu offers "Unlock" instead, so "Lock" is no longer found.
    EXPECT_FALSE (runItem ("Lock"));
    ASSERT_TRUE (runItem ("Unlock"));
    EXPECT_EQ (processor.curves.getBandState (4), BandState::Normal);
}

TEST_F (BandViewTest, EntryBoxSitsOverItsBandInsideTheView)
{
    struct Case
    {
        int width, height, band;
        bool all;
        juce::Rectangle<int> bounds;
    };
    // The box is 84 by 24 and centred on its band. Band 2's centre is 8 + 114 + 28.5 = 150.5, so
    // its left edge is 108.5, rounded to 108. With all set, it is centred on the view instead:
    // (928 - 84) / 2 = 422. Bands 0 and 15 are pushed back inside, to 0 and 928 - 84 = 844. At 60
    // pixels high the box sits on the bottom edge (36 = 60 - 24), and a view smaller than the box
    // gets the whole view.
    const Case cases[] = {
        { 928, 300, 2, false, { 108, 48, 84, 24 } }, // centre 150.5 rounds to even
        { 928, 300, 3, true, { 422, 48, 84, 24 } },
        { 928, 300, 0, false, { 0, 48, 84, 24 } },
        { 928, 300, 15, false, { 844, 48, 84, 24 } },
        { 400, 60, 8, false, { 170, 36, 84, 24 } },
        { 60, 20, 8, false, { 0, 0, 60, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", band " + juce::String (c.band));
        view.setSize (c.width, c.height);
        view.openEntry (c.band, c.all);
        EXPECT_TRUE (view.entryBox().isVisible());
        EXPECT_EQ (view.entryBox().getBounds(), c.bounds);
    }
}

TEST_F (BandViewTest, TypedPanValuesAreStoredAndReadBack)
{
    const float delay = processor.curves.get (0, CurveKind::Delay, 4);
    view.page = 1;
    view.openEntry (4, false);
    // A centred pan shows as "C" in the box too.
    EXPECT_EQ (view.entryBox().getText(), "C");

    typeIntoEntry ("L25", juce::KeyPress::returnKey);
    EXPECT_FALSE (view.entryBox().isVisible());
    // "L25" is 25% of the way to the left: 0.5 + 0.25 * 0.5 = 0.625. The box closes once a value
    // is taken.
    EXPECT_EQ (value (4), 0.625f);
    // The stored value formats back to the same text that was typed.
    EXPECT_EQ (bandValueText (1, false, value (4), view.echoTime()), "L25");

    view.openEntry (4, false);
    EXPECT_EQ (view.entryBox().getText(), "L25");
    // A bare number counts as right: 0.5 - 0.25 * 0.5 = 0.375.
    typeIntoEntry ("25", juce::KeyPress::returnKey);
    EXPECT_EQ (value (4), 0.375f);

    view.openEntry (4, false);
    // The centre is accepted in lower case.
    typeIntoEntry ("c", juce::KeyPress::returnKey);
    EXPECT_EQ (value (4), 0.5f);

    // Only band 4's pan moved, and its delay curve is untouched.
    EXPECT_EQ (value (3), 0.5f);
    EXPECT_EQ (processor.curves.get (0, CurveKind::Delay, 4), delay);
}

TEST_F (BandViewTest, LevelAndDecayPagesTakeDecibelsAndPercentAndKeepTheBoxOpenOnJunk)
{
    struct Case
    {
        int page;
        const char* shownFirst; // the box's text for a value of 1
        const char* typed;
        float stored;           // -1: refused, the box stays open
        const char* shownAfter; // the read-out's value once stored
    };
    // Level maps decibels linearly at 1/48 per dB below 1: -6 dB gives 0.875 and -24 dB gives 0.5.
    // "-inf" gives 0, and a gain above 0 dB clamps to 1. Decay takes percent, with or without the
    // sign, and clamps 150 to 1. Text with the other page's unit, or with no number, is refused.
    const Case cases[] = {
        { 2, "0.0", "-6 dB", 0.875f, "-6.0 dB" }, { 2, "0.0", "-24", 0.5f, "-24.0 dB" },
        { 2, "0.0", "-inf", 0.0f, "-inf dB" },    { 2, "0.0", "+3 dB", 1.0f, "0.0 dB" },
        { 2, "0.0", "loud", -1.0f, "" },          { 2, "0.0", "-6 %", -1.0f, "" },
        { 3, "100", "70 %", 0.7f, "70 %" },       { 3, "100", "35", 0.35f, "35 %" },
        { 3, "100", "150", 1.0f, "100 %" },       { 3, "100", "half", -1.0f, "" },
        { 3, "100", "70 dB", -1.0f, "" },
    };

    for (const auto& c : cases)
    {
        view.page = c.page;
        // Each case starts from the initial contents, so that Level and Decay begin at 1 and the
        // other kinds sit at their initial values.
        processor.curves.setInitialContents(); // Level and Decay at 1
        const float delay = processor.curves.get (0, CurveKind::Delay, 4);
        view.openEntry (4, false);
        EXPECT_EQ (view.entryBox().getText(), c.shownFirst) << c.typed;

        typeIntoEntry (c.typed, juce::KeyPress::returnKey);
        const bool refused = c.stored < 0.0f;
        EXPECT_EQ (view.entryBox().isVisible(), refused) << c.typed;
        EXPECT_EQ (view.entryProblem().isVisible(), refused) << c.typed;
        EXPECT_EQ (value (4), refused ? 1.0f : c.stored) << c.typed;
        if (! refused)
        {
            view.hoverBand = 4;
            EXPECT_TRUE (view.readout().endsWith (c.shownAfter)) << view.readout();
            view.hoverBand = -1;
        }
        // Escape closes a box left open after a refusal; the dispatch loop runs briefly so the
        // closing is handled before the next case opens the box again.
        view.entryBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        // Only the shown page's band changed.
        EXPECT_EQ (value (3), 1.0f) << c.typed;
        EXPECT_EQ (processor.curves.get (0, CurveKind::Delay, 4), delay) << c.typed;
        // Every kind other than the shown page's and Delay must still hold its initial value for
        // band 4.
        for (auto other : CurveSet::allKinds)
        {
            if (other != curvePage (c.page).kind && other != CurveKind::Delay)
            {
                EXPECT_EQ (processor.curves.get (0, other, 4), CurveSet::initialValue (0, other, 4)) << c.typed;
            }
        }
    }
}

TEST_F (BandViewTest, EntryBoxWritesNothingForTextWithoutANumberOrOnEscape)
{
    const auto before = values();

    // "L" has a side but no number, so it is refused like "abc". A valid "400" is discarded
    // because it ends with Escape.
    const std::pair<const char*, int> attempts[] = {
        { "abc", juce::KeyPress::returnKey },
        { "L", juce::KeyPress::returnKey },
        { "400", juce::KeyPress::escapeKey },
    };

    for (const auto& [typed, key] : attempts)
    {
        view.openEntry (6, false);
        typeIntoEntry (typed, key);
        EXPECT_EQ (values(), before) << typed;
        // Return on text that is no value keeps the box open, saying why,
        // with the text selected for retyping; Escape closes it.
        const bool refused = key == juce::KeyPress::returnKey;
        EXPECT_EQ (view.entryBox().isVisible(), refused) << typed;
        EXPECT_EQ (view.entryProblem().isVisible(), refused) << typed;
        if (refused)
        {
            EXPECT_EQ (view.entryBox().getText(), typed);
            // The whole refused text is selected, so typing replaces it.
            EXPECT_EQ (view.entryBox().getHighlightedRegion(), juce::Range<int> (0, (int) strlen (typed)));
            EXPECT_TRUE (view.entryProblem().getText().isNotEmpty());
        }
    }
}

TEST_F (BandViewTest, SetAllBandsStartsFromTheBandsValueAndWritesEveryUnlockedBand)
{
    processor.curves.set (0, CurveKind::Delay, 3, 0.25f);
    setState (7, BandState::Locked);
    const float lockedValue = value (7);

    view.openEntry (3, true);
    // The box opens on the band's own value in ms: 0.25 of a 1 s full bar is 250.
    EXPECT_EQ (view.entryBox().getText(), "250");

    // Typing the unit is accepted, and the value goes to every band except locked band 7.
    typeIntoEntry ("250 ms", juce::KeyPress::returnKey);

    for (int b = 0; b < 16; ++b)
        EXPECT_EQ (value (b), b == 7 ? lockedValue : 0.25f) << "band " << b;
}

TEST_F (BandViewTest, TonalModeEntryTakesSemitones)
{
    test::setParameter (processor, "tonal", 1.0f);
    processor.curves.set (0, CurveKind::Delay, 1, 0.25f);

    view.openEntry (1, false);
    // The box shows semitones without the unit: 0.25 is -12.0, and typing 12 stores 0.75.
    EXPECT_EQ (view.entryBox().getText(), "-12.0");
    typeIntoEntry ("12", juce::KeyPress::returnKey);
    EXPECT_EQ (value (1), 0.75f);
}

//==============================================================================
// Pixel probes. Bars are probed in their middle column and away from the grid
// lines (y 92, 154 and 216); the gap between bars shows the bare background.

TEST (BandViewWithAudio, StrokeIsHeardWithinABlockAndBecomesOneUndoStep)
{
    // The 64 blocks of noise are played in a loop, so the audio thread can run for as long as the
    // test needs.
    constexpr int blockSize = 256, noiseBlocks = 64;
    auto edited = test::makePreparedProcessor (48000.0, blockSize);
    // The reference processor is never edited; the edited processor's output matches it byte for
    // byte until the stroke reaches the audio.
    auto reference = test::makePreparedProcessor (48000.0, blockSize);
    const auto noise = test::makeNoise (2, blockSize * noiseBlocks);

    BandView view (*edited);
    view.setSize (viewWidth, viewHeight);
    // Page 1 is Pan, so the stroke below edits pan values.
    view.page = 1;

    std::atomic<bool> stop { false };
    std::atomic<int> blocksDone { 0 }, firstDifference { -1 };

    // The audio thread runs the edited and an untouched processor on the same input.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
            juce::MidiBuffer midi;
            for (int block = 0; ! stop.load(); ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                {
                    a.copyFrom (ch, 0, noise, ch, (block % noiseBlocks) * blockSize, blockSize);
                    b.copyFrom (ch, 0, noise, ch, (block % noiseBlocks) * blockSize, blockSize);
                }
                edited->processBlock (a, midi);
                reference->processBlock (b, midi);

                const auto bytes = sizeof (float) * (size_t) blockSize;
                // Only the right channel is compared, because panning hard left is what silences
                // the right channel's echo.
                const bool same = std::memcmp (a.getReadPointer (1), b.getReadPointer (1), bytes) == 0;
                // Only the first differing block is kept; later blocks may differ for other
                // reasons, such as the echoes built up since.
                if (! same && firstDifference.load() < 0)
                    firstDifference.store (block);
                // Storing the count after the comparison means a waiter that sees n blocks done
                // also sees their differences.
                blocksDone.store (block + 1);
            }
        });

    const auto waitForBlocks = [&] (int n)
    {
        // The 30-second deadline keeps a stalled audio thread from hanging the test; the checks
        // after it then fail instead.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (blocksDone.load() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    // Let the echoes build up, so every band has something to pan.
    waitForBlocks (100);
    // Polling here, before the stroke, leaves the history with nothing from the warm-up to undo.
    edited->history().poll (false);

    const auto mouse = [&] (float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view,
                                 now, { x, y }, now, 1, false);
    };

    // Pan band 8 hard left: its right-channel echo falls silent.
    const int blocksBeforeStroke = blocksDone.load();
    // A press at y 30, the plot's top, sets band 8 to 1, hard left.
    view.mouseDown (mouse (xOf (8), 30.0f));
    // Blocks counted at the write bound when the change can first be heard.
    const int blocksAtWrite = blocksDone.load();
    edited->history().poll (true);
    // Two more blocks must pass before the drags, so a difference can only come from the press.
    waitForBlocks (blocksAtWrite + 2); // the press alone must reach the audio

    for (int b = 9; b < 16; ++b)
    {
        view.mouseDrag (mouse (xOf (b), 30.0f));
        // Polling while the button is still down must not make an undo step yet.
        edited->history().poll (true);
    }
    // The stroke is still open, so nothing can be undone yet.
    EXPECT_FALSE (edited->history().canUndo());

    view.mouseUp (mouse (xOf (15), 30.0f));
    // The poll after release is what makes the whole stroke a single undo step.
    edited->history().poll (false);

    // The audio thread is stopped and joined before its results are read and the processor is
    // checked.
    stop.store (true);
    audio.join();

    // The block under way during the write may miss it; the one after may not.
    EXPECT_GE (firstDifference.load(), blocksBeforeStroke);
    // The block in progress during the write may miss it. The next block must carry it, so the
    // first difference is at most blocksAtWrite + 1.
    EXPECT_LE (firstDifference.load(), blocksAtWrite + 1);
    EXPECT_GE (firstDifference.load(), 0);

    // The press and the seven drags set bands 8 to 15 to hard left.
    for (int b = 8; b < 16; ++b)
        EXPECT_EQ (edited->curves.get (0, CurveKind::Pan, b), 1.0f) << "band " << b;

    ASSERT_TRUE (edited->history().canUndo());
    // One undo takes back the whole stroke, returning every band to centre and leaving nothing
    // more to undo.
    edited->history().undo();
    EXPECT_FALSE (edited->history().canUndo());
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ (edited->curves.get (0, CurveKind::Pan, b), 0.5f) << "band " << b;
}

} // namespace
} // namespace vantrel
