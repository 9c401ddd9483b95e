// The band curve editor driven like a user would: synthesised mouse and key
// events on a real view at the panel's size, the curve set read back, and
// pictures painted into images and probed pixel by pixel.

#include "editor/BandView.h"
#include "editor/Skins.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

namespace vantrel
{
namespace
{
constexpr int viewWidth = 928, viewHeight = 300;
constexpr int pencil = 0, line = 1, curve = 2;

// At 928 x 300 the plot spans x 8..920 and y 30..278, in 16 columns of 57.
float xOf (int band)
{
    return 8.0f + ((float) band + 0.5f) * 57.0f;
}

float yOf (float value)
{
    return 278.0f - value * 248.0f;
}

const juce::Colour background { 0xFF1B1E26 };
const juce::Colour dimColour { 0xFF5B6170 };

bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Whether any pixel of the area is light grey, as the panel's text is (bars are coloured).
bool anyLightPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getBrightness() > 0.6f && c.getSaturation() < 0.2f)
                return true;
    return false;
}


class BandViewTest : public ::testing::Test
{
protected:
    BandViewTest()
    {
        view.setSize (viewWidth, viewHeight);
        view.showWave = false;
        // At Scale 100 a Delay value of v echoes after v seconds, so the texts
        // read as the curve's own values.
        test::setParameter (processor, "scale", 100.0f);
    }

    static juce::MouseEvent event (BandView& target, juce::Point<float> at, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                                 now, at, now, 1, false);
    }

    void press (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view.mouseDown (event (view, { x, y }, mods));
    }

    void drag (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view.mouseDrag (event (view, { x, y }, mods));
    }

    void release (float x, float y) { view.mouseUp (event (view, { x, y }, {})); }

    CurveKind shownKind() const { return curvePage (view.page).kind; }

    float value (int band) const { return processor.curves.get (view.slot, shownKind(), band); }

    std::array<float, 16> values() const
    {
        std::array<float, 16> v {};
        for (int b = 0; b < 16; ++b)
            v[(size_t) b] = value (b);
        return v;
    }

    void setAll (float v)
    {
        for (int b = 0; b < 16; ++b)
            processor.curves.set (view.slot, shownKind(), b, v);
    }

    void setState (int band, BandState state) { processor.curves.setBandState (band, state); }

    juce::Image picture()
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paint (g);
        return image;
    }

    /** Types into the entry box and presses a key, then lets the box's
        asynchronous key messages arrive. */
    void typeIntoEntry (const juce::String& typed, int keyCode)
    {
        view.entryBox().setText (typed, false);
        view.entryBox().keyPressed (juce::KeyPress (keyCode));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    VantrelProcessor processor;
    BandView view { processor };
};

//==============================================================================
TEST (BandViewGeometry, MatchesThePanelsViewSize)
{
    const auto geo = BandView::geometryFor (viewWidth, viewHeight);

    EXPECT_EQ (geo.pw, 912.0f);
    EXPECT_EQ (geo.ph, 248.0f);
    EXPECT_EQ (geo.cw, 57.0f);
    EXPECT_EQ (geo.bw, 51.0f);
    EXPECT_EQ (geo.barLeft (0), 11.0f);
    EXPECT_EQ (geo.barLeft (15), 866.0f);
    EXPECT_EQ (geo.plotBottom(), 278.0f);
    EXPECT_EQ (geo.panCentre(), 154.0f);

    // Beside the plot still counts as the outer bands; above and below it clamp.
    EXPECT_EQ (geo.columnAt (2.0f), 0);
    EXPECT_EQ (geo.columnAt (8.0f + 3.0f * 57.0f), 3);
    EXPECT_EQ (geo.columnAt (8.0f + 3.0f * 57.0f - 0.5f), 2);
    EXPECT_EQ (geo.columnAt (925.0f), 15);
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
        picture();

        for (const int t : { pencil, line, curve })
        {
            view.tool = t;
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
    EXPECT_EQ (view.readout(), "Band 10  1.2 kHz  300 ms");

    test::setParameter (processor, "tonal", 1.0f);
    processor.curves.set (0, CurveKind::Delay, 9, 0.25f);
    EXPECT_EQ (view.readout(), "Band 10  1.2 kHz  -12.0 st");

    view.page = 1;
    processor.curves.set (0, CurveKind::Pan, 9, 0.5f);
    EXPECT_EQ (view.readout(), "Band 10  1.2 kHz  C");

    // Outside the plot on either side still points at the outer bands.
    view.mouseMove (event (view, { 2.0f, 100.0f }, {}));
    EXPECT_EQ (view.hoverBand, 0);
    view.mouseMove (event (view, { 926.0f, 100.0f }, {}));
    EXPECT_EQ (view.hoverBand, 15);

    view.mouseExit (event (view, { 940.0f, 100.0f }, {}));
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
    const auto playOneBlock = [this]
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    };

    test::setParameter (processor, "sync", 4.0f); // a full bar is a quarter note
    processor.curves.set (0, CurveKind::Delay, 2, 1.0f);
    view.hoverBand = 2;

    // The Standalone's tempo before any audio has played.
    processor.hostlessTempo = 60.0;
    EXPECT_TRUE (view.readout().endsWith ("1000 ms  1/4")) << view.readout();

    // Audio played at it, then the tempo changed while nothing plays.
    processor.prepareToPlay (48000.0, 512);
    playOneBlock();
    processor.hostlessTempo = 150.0;
    EXPECT_TRUE (view.readout().endsWith ("400 ms  1/4")) << view.readout();

    // A host's tempo is what the last block played at, whatever the app's.
    TempoPlayHead head;
    head.bpm = 90.0;
    processor.setPlayHead (&head);
    playOneBlock();
    EXPECT_TRUE (view.readout().endsWith ("667 ms  1/4")) << view.readout();

    // A host without a tempo leaves it to the app's again.
    head.bpm.reset();
    playOneBlock();
    processor.setPlayHead (nullptr);
    processor.hostlessTempo = 120.0;
    EXPECT_TRUE (view.readout().endsWith ("500 ms  1/4")) << view.readout();
}

TEST_F (BandViewTest, PencilClickSetsTheBandToTheHeightClicked)
{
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
    EXPECT_GT (value (8), 0.5f); // 0.3 had the stroke stayed at its starting height
}

TEST_F (BandViewTest, CurveToolHeldStillKeepsPullingTheBandsTowardTheMouse)
{
    view.tool = curve;
    setAll (0.0f);

    press (xOf (7), 30.0f);
    EXPECT_NEAR (value (7), 0.5f, 0.0011f); // the press pulls half way

    for (int tick = 0; tick < 10; ++tick)
    {
        const float gapBefore = 1.0f - value (7);
        const float neighbourBefore = value (4);
        view.timerCallback();
        EXPECT_NEAR (1.0f - value (7), 0.88f * gapBefore, 0.0011f) << "tick " << tick;
        EXPECT_GT (value (4), neighbourBefore) << "tick " << tick;
    }

    // Nearer bands follow more; a far band barely moves.
    EXPECT_GT (value (7), value (6));
    EXPECT_GT (value (6), value (4));
    EXPECT_GT (value (4), value (2));
    EXPECT_LT (value (15), 0.002f);

    // Releasing stops the pull.
    release (xOf (7), 30.0f);
    const auto afterRelease = values();
    view.timerCallback();
    EXPECT_EQ (values(), afterRelease);
}

TEST_F (BandViewTest, HeaderClicksCycleTheBandStateAndNeverDraw)
{
    for (const int t : { pencil, line, curve })
    {
        view.tool = t;
        const auto before = values();

        const BandState expected[] = { BandState::Bypass, BandState::Locked, BandState::Normal };
        for (const auto state : expected)
        {
            press (xOf (5), 20.0f);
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
        processor.curves.set (0, CurveKind::Delay, locked, 0.123456f);

        edits[i]();

        EXPECT_EQ (value (locked), 0.123456f);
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

    EXPECT_EQ (texts, juce::StringArray ({ "Band 3: 120 ms", "Set value...", "Set all bands...",
                                           "Copy this value to all bands" }));
    ASSERT_NE (copyItem, nullptr);
    copyItem->action();

    for (int b = 0; b < 16; ++b)
        EXPECT_EQ (value (b), b == 9 ? lockedValue : 0.12f) << "band " << b;
}

TEST_F (BandViewTest, EntryBoxSitsOverItsBandInsideTheView)
{
    struct Case
    {
        int width, height, band;
        bool all;
        juce::Rectangle<int> bounds;
    };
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
    EXPECT_EQ (view.entryBox().getText(), "C");

    typeIntoEntry ("L25", juce::KeyPress::returnKey);
    EXPECT_FALSE (view.entryBox().isVisible());
    EXPECT_EQ (value (4), 0.625f);
    EXPECT_EQ (bandValueText (1, false, value (4), view.echoTime()), "L25");

    view.openEntry (4, false);
    EXPECT_EQ (view.entryBox().getText(), "L25");
    typeIntoEntry ("25", juce::KeyPress::returnKey);
    EXPECT_EQ (value (4), 0.375f);

    view.openEntry (4, false);
    typeIntoEntry ("c", juce::KeyPress::returnKey);
    EXPECT_EQ (value (4), 0.5f);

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
        view.entryBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        // Only the shown page's band changed.
        EXPECT_EQ (value (3), 1.0f) << c.typed;
        EXPECT_EQ (processor.curves.get (0, CurveKind::Delay, 4), delay) << c.typed;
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
    EXPECT_EQ (view.entryBox().getText(), "250");

    typeIntoEntry ("250 ms", juce::KeyPress::returnKey);

    for (int b = 0; b < 16; ++b)
        EXPECT_EQ (value (b), b == 7 ? lockedValue : 0.25f) << "band " << b;
}

TEST_F (BandViewTest, TonalModeEntryTakesSemitones)
{
    test::setParameter (processor, "tonal", 1.0f);
    processor.curves.set (0, CurveKind::Delay, 1, 0.25f);

    view.openEntry (1, false);
    EXPECT_EQ (view.entryBox().getText(), "-12.0");
    typeIntoEntry ("12", juce::KeyPress::returnKey);
    EXPECT_EQ (value (1), 0.75f);
}

//==============================================================================
// Pixel probes. Bars are probed in their middle column and away from the grid
// lines (y 92, 154 and 216); the gap between bars shows the bare background.

TEST_F (BandViewTest, DelayBarsAreAsTallAsTheirValueInTheSkinsAccent)
{
    const int savedSkin = skinIndex();
    const std::pair<float, int> bars[] = { { 0.5f, 124 }, { 1.0f, 248 }, { 0.25f, 62 }, { 0.0f, 2 } };

    for (const int skin : { 0, 5 })
    {
        skinIndex() = skin;
        for (int b = 0; b < 4; ++b)
            processor.curves.set (0, CurveKind::Delay, b, bars[b].first);

        const auto image = picture();
        const auto expected = background.overlaidWith (Skin::accentOf (skin).withAlpha ((juce::uint8) 217));

        for (int b = 0; b < 4; ++b)
        {
            SCOPED_TRACE ("skin " + juce::String (skin) + ", band " + juce::String (b));
            const int x = (int) xOf (b), gap = 8 + b * 57 + 1;
            int rows = 0;
            for (int y = 30; y < 278; ++y)
                if (! closeTo (image.getPixelAt (x, y), image.getPixelAt (gap, y), 8))
                    ++rows;

            EXPECT_EQ (rows, bars[b].second);
            EXPECT_TRUE (closeTo (image.getPixelAt (x, 277), expected)) << image.getPixelAt (x, 277).toString();
        }
    }

    skinIndex() = savedSkin;
}

TEST_F (BandViewTest, HoveredBarIsOpaqueAndBypassedBarsAreDimAtHalfAlpha)
{
    setAll (0.5f);
    setState (3, BandState::Bypass);
    view.hoverBand = 6;
    const auto accent = BandView::accent (0);

    auto image = picture();
    EXPECT_TRUE (closeTo (image.getPixelAt ((int) xOf (6), 200), accent));
    const auto unhovered = background.overlaidWith (accent.withAlpha ((juce::uint8) 217));
    EXPECT_TRUE (closeTo (image.getPixelAt ((int) xOf (5), 200), unhovered));
    EXPECT_FALSE (closeTo (image.getPixelAt ((int) xOf (5), 200), accent, 10));

    const auto bypassed = background.overlaidWith (dimColour.withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (closeTo (image.getPixelAt ((int) xOf (3), 200), bypassed));

    // Hovering does not light a bypassed bar.
    view.hoverBand = 3;
    image = picture();
    EXPECT_TRUE (closeTo (image.getPixelAt ((int) xOf (3), 200), bypassed));
}

TEST_F (BandViewTest, PanBarsGrowFromTheCentreLine)
{
    view.page = 1;
    setAll (0.5f);
    processor.curves.set (0, CurveKind::Pan, 2, 0.75f); // left: up to y 92
    processor.curves.set (0, CurveKind::Pan, 6, 0.25f); // right: down to y 216

    const auto image = picture();
    const auto bar = background.overlaidWith (BandView::accent (1).withAlpha ((juce::uint8) 217));
    const auto at = [&] (int band, int y) { return image.getPixelAt ((int) xOf (band), y); };

    EXPECT_TRUE (closeTo (at (2, 120), bar));
    EXPECT_TRUE (closeTo (at (2, 170), background));
    EXPECT_TRUE (closeTo (at (2, 85), background));
    EXPECT_TRUE (closeTo (at (6, 185), bar));
    EXPECT_TRUE (closeTo (at (6, 140), background));
    EXPECT_TRUE (closeTo (at (6, 225), background));

    // A centred band is a thin mark on the centre line.
    EXPECT_TRUE (closeTo (at (9, 155), bar));
    EXPECT_TRUE (closeTo (at (9, 150), background));
    EXPECT_TRUE (closeTo (at (9, 160), background));
}

// The Pan page says which way is which: L beside the plot's top, R beside its bottom.
TEST_F (BandViewTest, ThePanPageMarksLeftAndRightBesideThePlot)
{
    const juce::Rectangle<int> top (0, 30, 8, 12), bottom (0, 258, 8, 12);
    for (const int page : { 0, 1 })
    {
        view.page = page;
        const auto image = picture();
        EXPECT_EQ (anyLightPixel (image, top), page == 1) << "page " << page;
        EXPECT_EQ (anyLightPixel (image, bottom), page == 1) << "page " << page;
    }
}

TEST_F (BandViewTest, StateBoxesShowNormalBypassAndLocked)
{
    setState (1, BandState::Bypass);
    setState (2, BandState::Locked);
    const auto image = picture();

    // Probed inside the box, away from the outline and the "LOCK" text.
    const auto at = [&] (int band) { return image.getPixelAt (8 + band * 57 + 3 + 4, 17); };
    EXPECT_TRUE (closeTo (at (0), background.overlaidWith (BandView::accent (0).withAlpha ((juce::uint8) 0xCC))));
    EXPECT_TRUE (closeTo (at (1), background));
    EXPECT_TRUE (closeTo (at (2), dimColour));
}

//==============================================================================
// WCAG's contrast ratio of two colours.
double contrast (juce::Colour a, juce::Colour b)
{
    auto luminance = [] (juce::Colour c)
    {
        auto channel = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

TEST_F (BandViewTest, FrequencyLabelsAreLegibleAndTheLevelWaveShowsBehindTheBars)
{
    // The brightest pixel of each label's text against the view's background.
    const auto image = picture();
    for (int b = 0; b < 16; ++b)
    {
        double best = 1.0;
        for (int y = 279; y < 291; ++y)
            for (int x = 8 + b * 57 + 3; x < 8 + b * 57 + 54; ++x)
                best = std::max (best, contrast (image.getPixelAt (x, y), background));
        EXPECT_GE (best, 4.5) << "band " << b;
    }

    // A steady level: the wave fills the plot's lower part, visibly lighter
    // than the background between the bars.
    for (auto& peak : processor.inputPeaks)
        peak.store (0.5f);
    view.showWave = true;
    const auto withWave = picture();
    const auto gap = withWave.getPixelAt (8 + 5 * 57 + 1, 250);
    EXPECT_GE (gap.getRed() - background.getRed(), 20) << gap.toDisplayString (true);
    EXPECT_TRUE (closeTo (withWave.getPixelAt (8 + 5 * 57 + 1, 60), background));
}

TEST_F (BandViewTest, TheLockTagReadsOnItsBox)
{
    setState (2, BandState::Locked);
    const auto image = picture();
    const int left = 8 + 2 * 57 + 3;
    double best = 1.0;
    for (int y = 10; y < 24; ++y)
        for (int x = left; x < left + 51; ++x)
            best = std::max (best, contrast (image.getPixelAt (x, y), dimColour));
    EXPECT_GE (best, 4.5);
}

TEST_F (BandViewTest, ReadoutReadsOverFullHeightBarsInEverySkin)
{
    // The read-out's top right corner lies over the highest bands: at full
    // height their bars fill everything behind it.
    for (int b = 12; b < 16; ++b)
        processor.curves.set (0, CurveKind::Delay, b, 1.0f);

    const int savedSkin = skinIndex();
    for (int skin = 0; skin < Skin::names.size(); ++skin)
    {
        for (const int hovered : { 13, 15 })
        {
            SCOPED_TRACE (Skin::names[skin] + ", band " + juce::String (hovered + 1) + " hovered");
            skinIndex() = skin;
            view.hoverBand = hovered;
            const auto image = picture();
            const auto area = view.readoutArea (view.readout()).toNearestIntEdges();
            ASSERT_GT (area.getRight(), 8 + 15 * 57 + 3) << "the read-out should sit over the top bands";

            // What is directly behind the text: the backing, sampled in the
            // glyph-free padding at both ends, and the same all the way.
            const auto behind = image.getPixelAt (area.getX() + 3, area.getCentreY());
            for (int y = area.getY() + 2; y < area.getBottom() - 2; ++y)
                for (const int x : { area.getX() + 2, area.getX() + 3, area.getRight() - 3, area.getRight() - 4 })
                    ASSERT_TRUE (closeTo (image.getPixelAt (x, y), behind)) << x << ", " << y;

            double textContrast = 1.0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    textContrast = std::max (textContrast, contrast (image.getPixelAt (x, y), behind));
            EXPECT_GE (textContrast, 4.5);
        }
    }
    skinIndex() = savedSkin;
}

TEST_F (BandViewTest, BandsBeyondTheEchoLimitAreDrawnAsTheyPlay)
{
    // Sync 2/1 at 20 BPM and Scale 100: a full bar is 24 s, far beyond what
    // the lines hold.
    processor.prepareToPlay (48000.0, 512);
    const double capacity = processor.longestEcho();
    ASSERT_GT (capacity, 1.0);
    EXPECT_FALSE (view.echoLimitValue().has_value()) << "unsynced, a full bar is 1 s";

    processor.hostlessTempo = 20.0;
    test::setParameter (processor, "sync", 7.0f);
    const auto limit = view.echoLimitValue();
    ASSERT_TRUE (limit.has_value());
    EXPECT_NEAR (*limit, capacity / 24.0, 1e-4);

    setAll (0.0f);
    processor.curves.set (0, CurveKind::Delay, 4, 1.0f);        // beyond: plays at the limit
    processor.curves.set (0, CurveKind::Delay, 6, *limit * 0.5f); // within
    const auto image = picture();
    const int limitY = (int) std::round (yOf (*limit));
    const auto accent = BandView::accent (0);
    const auto solid = background.overlaidWith (accent.withAlpha ((juce::uint8) 217));
    const int middle4 = (int) xOf (4), middle6 = (int) xOf (6);

    EXPECT_TRUE (closeTo (image.getPixelAt (middle4, limitY + 6), solid)) << "bar 5 below the limit";
    EXPECT_FALSE (closeTo (image.getPixelAt (middle4, limitY - 30), solid)) << "bar 5 above the limit";
    EXPECT_FALSE (closeTo (image.getPixelAt (middle4, (int) yOf (0.95f)), solid)) << "bar 5 near its drawn top";
    EXPECT_TRUE (closeTo (image.getPixelAt (middle6, (int) yOf (*limit * 0.25f)), solid)) << "bar 7";

    // The line across the plot, in a colour of its own, between the bars too.
    bool lineSeen = false;
    for (int x = 8 + 9 * 57; x < 8 + 10 * 57; ++x)
        for (int y = limitY - 1; y <= limitY + 1; ++y)
            lineSeen = lineSeen || (image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 120);
    EXPECT_TRUE (lineSeen);

    // Within reach (a quarter note at 120 BPM), or on the Pan page: no limit.
    processor.hostlessTempo = 120.0;
    test::setParameter (processor, "sync", 4.0f);
    EXPECT_FALSE (view.echoLimitValue().has_value());
    processor.hostlessTempo = 20.0;
    test::setParameter (processor, "sync", 7.0f);
    view.page = 1;
    EXPECT_FALSE (view.echoLimitValue().has_value());
}

TEST_F (BandViewTest, WithMorphTheCurveThatPlaysIsOutlinedOverTheEditedSlot)
{
    // Band 8 is low in slot 1 and high in every other slot: at Morph 37.5 the
    // band plays high, well above its bar.
    for (int slot = 0; slot < 8; ++slot)
        processor.curves.set (slot, CurveKind::Delay, 8, slot == 0 ? 0.2f : 0.8f);
    const juce::Point<int> aboveTheBar ((int) xOf (8), (int) yOf (0.8f));

    EXPECT_TRUE (closeTo (picture().getPixelAt (aboveTheBar.x, aboveTheBar.y), background));

    // The outline's legend sits at the plot's bottom left, only while it shows.
    const juce::Rectangle<int> legend (12, 258, 120, 10);
    EXPECT_FALSE (anyLightPixel (picture(), legend));

    test::setParameter (processor, "morph", 37.5f);
    const auto image = picture();
    const auto outline = image.getPixelAt (aboveTheBar.x, aboveTheBar.y);
    EXPECT_GT (outline.getBrightness(), 0.6f) << outline.toDisplayString (true);
    EXPECT_TRUE (anyLightPixel (image, legend));

    // The outline follows edits of the other slots, too.
    processor.curves.set (3, CurveKind::Delay, 8, 0.2f);
    processor.curves.set (2, CurveKind::Delay, 8, 0.2f);
    EXPECT_TRUE (closeTo (picture().getPixelAt (aboveTheBar.x, aboveTheBar.y), background));
}

TEST (BandViewWithAudio, StrokeIsHeardWithinABlockAndBecomesOneUndoStep)
{
    constexpr int blockSize = 256, noiseBlocks = 64;
    auto edited = test::makePreparedProcessor (48000.0, blockSize);
    auto reference = test::makePreparedProcessor (48000.0, blockSize);
    const auto noise = test::makeNoise (2, blockSize * noiseBlocks);

    BandView view (*edited);
    view.setSize (viewWidth, viewHeight);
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
                const bool same = std::memcmp (a.getReadPointer (1), b.getReadPointer (1), bytes) == 0;
                if (! same && firstDifference.load() < 0)
                    firstDifference.store (block);
                blocksDone.store (block + 1);
            }
        });

    const auto waitForBlocks = [&] (int n)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (blocksDone.load() < n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    // Let the echoes build up, so every band has something to pan.
    waitForBlocks (100);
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
    view.mouseDown (mouse (xOf (8), 30.0f));
    const int blocksAtWrite = blocksDone.load();
    edited->history().poll (true);
    waitForBlocks (blocksAtWrite + 2); // the press alone must reach the audio

    for (int b = 9; b < 16; ++b)
    {
        view.mouseDrag (mouse (xOf (b), 30.0f));
        edited->history().poll (true);
    }
    EXPECT_FALSE (edited->history().canUndo());

    view.mouseUp (mouse (xOf (15), 30.0f));
    edited->history().poll (false);

    stop.store (true);
    audio.join();

    // The block under way during the write may miss it; the one after may not.
    EXPECT_GE (firstDifference.load(), blocksBeforeStroke);
    EXPECT_LE (firstDifference.load(), blocksAtWrite + 1);
    EXPECT_GE (firstDifference.load(), 0);

    for (int b = 8; b < 16; ++b)
        EXPECT_EQ (edited->curves.get (0, CurveKind::Pan, b), 1.0f) << "band " << b;

    ASSERT_TRUE (edited->history().canUndo());
    edited->history().undo();
    EXPECT_FALSE (edited->history().canUndo());
    for (int b = 0; b < 16; ++b)
        EXPECT_EQ (edited->curves.get (0, CurveKind::Pan, b), 0.5f) << "band " << b;
}

} // namespace
} // namespace vantrel
