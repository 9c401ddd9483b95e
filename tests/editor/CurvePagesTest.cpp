// The curve pages and what acts on the curves from the panel: the page
// buttons and their colours, the options menu's curve actions and the band
// menu on the page shown, and the dice.

#include "EditorFixture.h"
#include "editor/CurveOperations.h"
#include "editor/CurvePages.h"
#include "editor/Randomiser.h"
#include "support/Signals.h"

#include <array>
#include <cmath>

namespace vantrel
{

// Pan's lit colour is a fixed accent taken from curvePage (1), while Delay's (checked below)
// follows the current skin through Skin::accentOf; the probe sits 5 pixels in from the button's
// left edge at its vertical centre.
TEST_F (EditorFixture, ChoosingPanLightsTheCurveButtonsInThePanAccent)
{
    openEditor();
    auto& pan = panel().curveButtons[1];
    // A triggered click flashes the button down until it has been painted once
    // and its timer has run.
    auto click = [this] (juce::Button& b)
    {
        b.triggerClick();
        // The 20 ms loop lets the click be handled; the snapshot then forces the one paint the
        // flash waits for, and the 200 ms loop lets its timer run out, so the next snapshot shows
        // the settled colour.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        snapshot();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    };
    click (pan);

    EXPECT_EQ (panel().view.page, 1);
    const auto fill = snapshot().getPixelAt (pan.getX() + 5, pan.getBounds().getCentreY());
    EXPECT_TRUE (near (fill, juce::Colour (curvePage (1).fixedAccent))) << fill.toDisplayString (true);

    click (panel().curveButtons[0]);
    const auto delayFill = snapshot().getPixelAt (panel().curveButtons[0].getX() + 5, panel().curveButtons[0].getBounds().getCentreY());
    EXPECT_TRUE (near (delayFill, Skin::accentOf (0))) << delayFill.toDisplayString (true);
}

TEST_F (EditorFixture, EachPageButtonShowsItsCurveInAColourNoSkinShares)
{
    // Perceptual distance (CIELAB, D65) between two colours.
    auto lab = [] (juce::Colour c)
    {
        // Converts the 0–255 channels to linear light with the sRGB transfer curve, then to XYZ
        // with the sRGB matrix. X and Z are divided by the D65 white point before the Lab formula.
        auto linear = [] (juce::uint8 v)
        {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        const double r = linear (c.getRed()), g = linear (c.getGreen()), b = linear (c.getBlue());
        auto f = [] (double t) { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };
        const double fx = f ((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
        const double fy = f (0.2126 * r + 0.7152 * g + 0.0722 * b);
        const double fz = f ((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
        return std::array<double, 3> { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
    };
    auto distance = [&lab] (juce::Colour a, juce::Colour b)
    {
        const auto p = lab (a), q = lab (b);
        // Euclidean distance in Lab (CIE76 ΔE); the checks below demand more than 40 for every
        // pair, far above a just-noticeable difference.
        return std::hypot (p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    };

    for (int skin = 0; skin < Skin::names.size(); ++skin)
    {
        // skinIndex() is shared state that Skin::accentOf and BandView::accent read, so each pass
        // judges the page colours under that skin; it is put back to 0 before the editor opens.
        skinIndex() = skin;
        // Pan, Level and Decay, against the skin's accent (Delay's) and one another.
        for (int page : { 1, 2, 3 })
        {
            EXPECT_GT (distance (BandView::accent (page), Skin::accentOf (skin)), 40.0) << page << " " << skin;
            // Comparing each page only with lower-numbered ones still covers every pair of the
            // four pages once.
            for (int other = 0; other < page; ++other)
                EXPECT_GT (distance (BandView::accent (page), BandView::accent (other)), 40.0) << page << " " << other;
        }
    }
    skinIndex() = 0;

    openEditor();
    auto& p = panel();
    const juce::StringArray names { "Delay", "Pan", "Level", "Decay" };
    // Every band of every kind in slot 0 is set to 1.0 so that each page draws full bars. This
    // lets the fixed probe point below land on a bar whichever page is shown.
    for (int band = 0; band < 16; ++band)
        for (auto kind : CurveSet::allKinds)
            processor->curves.set (0, kind, band, 1.0f);

    // The order 2, 3, 1, 0 means no click selects the page that is already shown, and the loop
    // ends back on Delay.
    for (int page : { 2, 3, 1, 0 })
    {
        auto& button = p.curveButtons[(size_t) page];
        EXPECT_EQ (button.getButtonText(), names[page]);
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        snapshot();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        EXPECT_EQ (p.view.page, page);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ (p.curveButtons[(size_t) other].getToggleState(), other == page) << page;

        // The lit button and the hovered band's bar, in the page's colour.
        p.view.hoverBand = 5;
        const auto image = snapshot();
        const auto accent = BandView::accent (page);
        EXPECT_TRUE (near (image.getPixelAt (button.getX() + 5, button.getBounds().getCentreY()), accent)) << page;
        // 5.5 puts the probe halfway across band 5, the hovered one: 8 + 5.5 × 57 = 321.5,
        // truncated to 321, at height 150 inside the view.
        const auto bar = p.view.getBounds().getPosition() + juce::Point<int> ((int) (8 + 5.5 * 57), 150);
        EXPECT_TRUE (near (image.getPixelAt (bar.x, bar.y), accent)) << page;
        p.view.hoverBand = -1;
    }
}

TEST_F (EditorFixture, TheDiceRandomisesWithinItsRangesAndLeavesFilterAndOutputAlone)
{
    // Filter, output and a lock on band 4 are set before the throws so the checks below can see
    // the dice leave the first two alone and clear the lock.
    test::setParameter (*processor, "filter", 2.0f);
    test::setParameter (*processor, "output", -7.0f);
    processor->curves.setBandState (4, BandState::Locked);

    for (int seed = 1; seed <= 40; ++seed)
    {
        // Even seeds lock the mix and odd ones leave it free, so 20 of the 40 throws test each
        // case.
        const bool locked = seed % 2 == 0;
        processor->mixLocked.store (locked);
        // 90 lies outside the 25–60 range an unlocked throw may give, so a free mix that was not
        // thrown would fail the check.
        test::setParameter (*processor, "mix", 90.0f);

        // A fixed seed makes each of the 40 throws repeatable when one fails.
        juce::Random random (seed);
        randomiseSettings (*processor, random);

        EXPECT_EQ (raw ("filter"), 2.0f);
        EXPECT_FLOAT_EQ (raw ("output"), -7.0f);
        if (locked)
        {
            EXPECT_FLOAT_EQ (raw ("mix"), 90.0f);
        }
        else
        {
            EXPECT_TRUE (raw ("mix") >= 25.0f && raw ("mix") <= 60.0f) << raw ("mix");
        }

        const std::tuple<const char*, float, float> ranges[] = {
            { "scale", 20, 100 }, { "feedback", 20, 85 }, { "smoothing", 0, 300 },
            { "morph", 0, 100 },  { "hp", 10, 150 },      { "width", 50, 150 },
        };
        for (auto [id, low, high] : ranges)
            EXPECT_TRUE (raw (id) >= low && raw (id) <= high) << id << " " << raw (id);

        // Whatever else is thrown, inKey always comes out as 1, and any release above 0.5 comes
        // with tonal switched on.
        EXPECT_EQ (raw ("inKey"), 1.0f);
        if (raw ("release") > 0.5f)
        {
            EXPECT_EQ (raw ("tonal"), 1.0f);
        }

        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        {
            for (int band = 0; band < CurveSet::numBands; ++band)
            {
                const float d = processor->curves.get (slot, CurveKind::Delay, band);
                const float pan = processor->curves.get (slot, CurveKind::Pan, band);
                EXPECT_TRUE (d >= 0.0f && d <= 1.0f);
                // A value with at most three decimals times 1000 is a whole number, e.g. 0.437 →
                // 437, within float rounding.
                EXPECT_NEAR (d * 1000.0f, std::round (d * 1000.0f), 1e-3f);
                // Pan is thrown into the half-open range [0.2, 0.8), never at 0.8 itself.
                EXPECT_TRUE (pan >= 0.2f && pan < 0.8f);
                if (band > 0)
                {
                    // Adjacent bands of a thrown Delay curve must lie less than 0.2011 apart.
                    EXPECT_LT (std::abs (d - processor->curves.get (slot, CurveKind::Delay, band - 1)), 0.2011f);
                }
            }
        }
        for (int band = 0; band < CurveSet::numBands; ++band)
            EXPECT_EQ (processor->curves.getBandState (band), BandState::Normal);
        // The throw has just cleared every lock, so band 4 is locked again to give the next seed
        // the same start.
        processor->curves.setBandState (4, BandState::Locked);
    }
}

TEST_F (EditorFixture, TheDiceShowsAFaceAndItsThrowIsOneUndoStep)
{
    openEditor();
    auto& p = panel();
    // The dice face starts at five pips.
    EXPECT_EQ (p.dice.pips, 5);
    for (int i = 0; i < 12; ++i)
    {
        p.dice.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_TRUE (p.dice.pips >= 1 && p.dice.pips <= 6);
    }
    // Runs the panel's tick at once instead of waiting for its timer, so the throws reach the
    // history before canUndo and isModified are checked.
    p.timerCallback();
    EXPECT_TRUE (processor->history().canUndo());
    EXPECT_TRUE (processor->state().isModified());
}

TEST_F (EditorFixture, TheDiceThrowsLevelAndDecayOnlyWhileTheirPageIsShown)
{
    // Eight slots × 16 bands × (Delay, Pan), stored at (slot × 16 + band) × 2 and the next index.
    std::array<float, 8 * 16 * 2> delayAndPan {};
    bool first = true;
    for (auto shown : CurveSet::allKinds)
    {
        SCOPED_TRACE ((int) shown);
        for (int slot = 0; slot < 8; ++slot)
            for (int band = 0; band < 16; ++band)
                for (auto kind : { CurveKind::Level, CurveKind::Decay })
                    processor->curves.set (slot, kind, band, 0.3f);

        // The same seed on every pass means any difference in Delay or Pan could only come from
        // which page is shown.
        juce::Random random (77);
        randomiseSettings (*processor, random, shown);

        for (int slot = 0; slot < 8; ++slot)
            for (int band = 0; band < 16; ++band)
            {
                for (auto kind : { CurveKind::Level, CurveKind::Decay })
                {
                    const float v = processor->curves.get (slot, kind, band);
                    const auto& info = CurveSet::infoOf (kind);
                    // When Delay or Pan is shown, neither Level nor Decay may move from the 0.3
                    // they were given.
                    if (kind != shown)
                    {
                        EXPECT_EQ (v, 0.3f);
                        continue;
                    }
                    // Each kind's thrown values stay within its own diceLow…diceHigh from
                    // CurveSet::infoOf.
                    EXPECT_TRUE (v >= info.diceLow && v <= info.diceHigh) << v;
                    EXPECT_NEAR (v * 1000.0f, std::round (v * 1000.0f), 1e-3f);
                }

                // The throw of Delay and Pan does not depend on the page shown.
                const size_t i = (size_t) (slot * 16 + band) * 2;
                const float d = processor->curves.get (slot, CurveKind::Delay, band);
                const float pan = processor->curves.get (slot, CurveKind::Pan, band);
                // The first pass records the Delay and Pan throw; every later pass must reproduce
                // it exactly.
                if (first)
                {
                    delayAndPan[i] = d;
                    delayAndPan[i + 1] = pan;
                }
                EXPECT_EQ (d, delayAndPan[i]);
                EXPECT_EQ (pan, delayAndPan[i + 1]);
            }
        first = false;
    }
}

TEST_F (EditorFixture, OptionsMenuCurveOperationsLeaveLockedBandsAlone)
{
    openEditor();
    auto& p = panel();
    auto& curves = processor->curves;
    const int lockedBand = 3;
    // Band 3 is locked before any menu action, and each action below must leave its value at
    // 0.777.
    curves.setBandState (lockedBand, BandState::Locked);
    for (int slot = 0; slot < 8; ++slot)
        for (int band = 0; band < 16; ++band)
            for (auto kind : { CurveKind::Delay, CurveKind::Pan })
                curves.set (slot, kind, band, 0.777f);

    // Reset on the Pan curve of slot 3: centred.
    p.view.page = 1;
    // Slots are indexed from 0, so index 2 is the slot the menus call 3.
    p.view.slot = 2;
    ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Reset"));
    for (int band = 0; band < 16; ++band)
        EXPECT_EQ (curves.get (2, CurveKind::Pan, band), band == lockedBand ? 0.777f : 0.5f);
    EXPECT_EQ (curves.get (2, CurveKind::Delay, 0), 0.777f);

    // Reset on the Delay curves of slots 1 and 8: the initial ramps.
    p.view.page = 0;
    for (int slot : { 0, 7 })
    {
        p.view.slot = slot;
        ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Reset"));
    }
    // Slot 1's Delay ramp rises from 0.1 at band 0 to 0.6 at band 15, and slot 8's falls the other
    // way.
    EXPECT_FLOAT_EQ (curves.get (0, CurveKind::Delay, 0), 0.1f);
    EXPECT_FLOAT_EQ (curves.get (0, CurveKind::Delay, 15), 0.6f);
    EXPECT_FLOAT_EQ (curves.get (7, CurveKind::Delay, 0), 0.6f);
    EXPECT_FLOAT_EQ (curves.get (7, CurveKind::Delay, 15), 0.1f);
    EXPECT_EQ (curves.get (0, CurveKind::Delay, lockedBand), 0.777f);

    // Interpolate between slot 1 at 0 and slot 8 at 1.
    for (int band = 0; band < 16; ++band)
    {
        curves.set (0, CurveKind::Delay, band, 0.0f);
        curves.set (7, CurveKind::Delay, band, 1.0f);
    }
    p.view.slot = 5; // the selected slot does not matter
    ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Interpolate 1 to 8"));
    for (int j = 1; j <= 6; ++j)
    {
        // Slot j gets j/7 of the way from 0 to 1, e.g. slot index 3 → 3/7 ≈ 0.4286.
        EXPECT_NEAR (curves.get (j, CurveKind::Delay, 0), (float) j / 7.0f, 1e-6f) << j;
        EXPECT_EQ (curves.get (j, CurveKind::Delay, lockedBand), 0.777f) << j;
        // The Pan of slot index 2 is still 0.5 from the first Reset; interpolating on the Delay
        // page touched no Pan value.
        EXPECT_EQ (curves.get (j, CurveKind::Pan, 0), j == 2 ? 0.5f : 0.777f) << j;
    }

    // Random curve: three decimals in [0, 1], only the current curve.
    p.view.slot = 4;
    ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Random curve"));
    int changed = 0;
    for (int band = 0; band < 16; ++band)
    {
        const float v = curves.get (4, CurveKind::Delay, band);
        EXPECT_TRUE (v >= 0.0f && v <= 1.0f);
        EXPECT_NEAR (v * 1000.0f, std::round (v * 1000.0f), 1e-3f);
        // Before the throw every unlocked band held 4/7, which has no three-decimal form, so any
        // new value differs from it. The locked band's 0.777 also counts as differing.
        changed += v != 4.0f / 7.0f ? 1 : 0;
    }
    EXPECT_GE (changed, 14);
    EXPECT_EQ (curves.get (4, CurveKind::Delay, lockedBand), 0.777f);
    // Slot index 3 keeps its interpolated 3/7: Random curve changed only the selected slot.
    EXPECT_NEAR (curves.get (3, CurveKind::Delay, 0), 3.0f / 7.0f, 1e-6f);
}

TEST_F (EditorFixture, OptionsAndBandMenuActionsChangeOnlyTheShownPage)
{
    openEditor();
    auto& p = panel();
    auto& curves = processor->curves;
    const float untouched = 0.333f;

    struct Action
    {
        const char* name;
        std::function<void()> run;
    };
    const Action actions[] = {
        { "Reset", [&] { ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Reset")); } },
        { "Random curve", [&] { ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Random curve")); } },
        { "Interpolate 1 to 8", [&] { ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Interpolate 1 to 8")); } },
        { "Copy this value to all bands", [&] { p.view.copyValueToAll (0); } },
    };

    for (int page = 0; page < 4; ++page)
    {
        for (const auto& action : actions)
        {
            SCOPED_TRACE (juce::String ("page ") + juce::String (page) + ", " + action.name);
            for (int slot = 0; slot < 8; ++slot)
                for (auto kind : CurveSet::allKinds)
                    for (int band = 0; band < 16; ++band)
                        curves.set (slot, kind, band, slot == 7 ? 0.9f : band == 0 ? 0.1f : untouched);
            p.view.page = page;
            p.view.slot = 2;
            action.run();

            // The page number doubles as the CurveKind: 0 Delay, 1 Pan, 2 Level, 3 Decay, as the
            // button names show.
            const auto shown = (CurveKind) page;
            int changed = 0;
            for (int slot = 0; slot < 8; ++slot)
                for (auto kind : CurveSet::allKinds)
                    for (int band = 0; band < 16; ++band)
                    {
                        const float before = slot == 7 ? 0.9f : band == 0 ? 0.1f : untouched;
                        const float v = curves.get (slot, kind, band);
                        if (kind != shown)
                        {
                            EXPECT_EQ (v, before) << slot << " " << (int) kind << " " << band;
                        }
                        changed += v != before ? 1 : 0;
                    }
            // Changes are counted over all kinds, but the check above lets only the shown kind
            // differ; each action must change at least 14 of its values.
            EXPECT_GE (changed, 14);
        }

        // Reset gives the page's own start: the slot's ramp for Delay, centre for
        // Pan, 0 dB for Level, the whole feedback for Decay.
        p.view.slot = 0;
        ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Reset"));
        // Indexed by page; the value is band 0 of slot index 0 after a Reset.
        const float expected[] = { 0.1f, 0.5f, 1.0f, 1.0f };
        EXPECT_FLOAT_EQ (curves.get (0, (CurveKind) page, 0), expected[page]);
    }
}

} // namespace vantrel
