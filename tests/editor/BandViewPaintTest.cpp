// The band view's pictures: bars, state boxes, labels, marks, the read-out,
// the echo limit and the morph outline, painted into images and probed pixel
// by pixel.

#include "editor/BandViewFixture.h"

namespace vantrel
{
namespace
{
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

} // namespace
} // namespace vantrel
