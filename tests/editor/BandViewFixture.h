#pragma once

// What the band view tests share: a view at the panel's size on a processor,
// synthesised mouse events, the curve read back, and pictures to probe.

#include "editor/BandView.h"
#include "editor/Skins.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace vantrel
{
inline constexpr int viewWidth = 928, viewHeight = 300;
inline constexpr int pencil = 0, line = 1, curve = 2;

// At 928 x 300 the plot spans x 8..920 and y 30..278, in 16 columns of 57.
inline float xOf (int band)
{
    return 8.0f + ((float) band + 0.5f) * 57.0f;
}

inline float yOf (float value)
{
    return 278.0f - value * 248.0f;
}

inline const juce::Colour background { 0xFF1B1E26 };
inline const juce::Colour dimColour { 0xFF5B6170 };

inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Whether any pixel of the area is light grey, as the panel's text is (bars are coloured).
inline bool anyLightPixel (const juce::Image& image, juce::Rectangle<int> area)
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

} // namespace vantrel
