/*
 * Look-and-feel drawing for the panel. It gives slider value boxes rounded corners, draws an arc
 * knob for sliders whose "thin" property is set, lays dark rims over knob and bar thumbs, fills
 * buttons flat, and places popup menus in the target's top-level window when menusInsideWindow is
 * set. For the standard knob and the bar, LookAndFeel_V4 draws first and the rim is then laid on
 * the thumb at a position worked out here, so those position formulas have to agree with the
 * framework's drawing.
 */
#include "editor/PanelColours.h"
#include "editor/VantrelPanel.h"

namespace vantrel
{
namespace
{
    // A thumb is a light disc; its dark rim keeps it apart from the arc or
    // track under it in every skin, the light White accent included.
    void drawThumbRim (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        // The rim width is a fifth of the diameter, held to 1.5 to 2.5 px: diameter 8 gives 1.6
        // and 20 gives 2.5. Reducing by half of it keeps the stroke inside the disc's edge.
        const float rim = juce::jlimit (1.5f, 2.5f, 0.2f * diameter);
        g.setColour (panelColours::bg);
        g.drawEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre).reduced (rim / 2.0f), rim);
    }
} // namespace

void VantrelPanel::Lnf::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Captions draw as usual; only a slider's value box gets the rounded look.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    // A half-pixel inset puts the 1 px outline on pixel centres; jmax keeps a zero-sized label
    // from giving a negative size.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, (float) label.getWidth() - 1.0f),
                                    juce::jmax (0.0f, (float) label.getHeight() - 1.0f));
    g.setColour (label.findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (r, 4.0f);

    // While the box is being edited, its text editor shows the text, so only the fill and outline
    // are drawn here.
    if (! label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (getLabelFont (label));
        g.drawFittedText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                          label.getJustificationType(), 1, label.getMinimumHorizontalScale());
    }

    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void VantrelPanel::Lnf::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A slider without the property reads as false and keeps the standard knob.
    if (! static_cast<bool> (slider.getProperties()["thin"]))
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                                slider);

        // The standard knob's thumb: where the framework puts it, at the end of its arc.
        const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
        const float radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
        const float lineW = juce::jmin (8.0f, radius * 0.5f);
        const float arcRadius = radius - lineW * 0.5f;
        // Slider angles run clockwise from twelve o'clock, while cos and sin start at three
        // o'clock, hence the quarter turn taken off.
        const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle)
                            - juce::MathConstants<float>::halfPi;
        drawThumbRim (g, { bounds.getCentreX() + arcRadius * std::cos (angle),
                           bounds.getCentreY() + arcRadius * std::sin (angle) }, 2.0f * lineW);
        return;
    }

    const float toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // The thin knob: a 60 px box shrinks to 48, giving radius 24, a stroke of about 5.3 and an arc
    // radius of about 21.4.
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (6.0f);
    const float cx = bounds.getCentreX();
    const float cy = bounds.getCentreY();
    const float radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const float lineW = 0.22f * radius;
    const float arcRadius = radius - lineW / 2.0f;
    const juce::PathStrokeType stroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (background, stroke);

    juce::Path value;
    value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (value, stroke);

    const float angle = toAngle - juce::MathConstants<float>::halfPi;
    const juce::Point<float> thumb { cx + arcRadius * std::cos (angle), cy + arcRadius * std::sin (angle) };
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (2.0f * lineW, 2.0f * lineW).withCentre (thumb));
    // The rim is drawn after the thumb fill so that it stays visible over the arc.
    drawThumbRim (g, thumb, 2.0f * lineW);
}

void VantrelPanel::Lnf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                            slider);

    // The single-value bar's thumb, where the framework draws it.
    if (style == juce::Slider::LinearVertical || style == juce::Slider::LinearHorizontal)
    {
        const bool vertical = style == juce::Slider::LinearVertical;
        const juce::Point<float> centre = vertical ? juce::Point<float> ((float) x + (float) width * 0.5f, sliderPos)
                                                   : juce::Point<float> (sliderPos, (float) y + (float) height * 0.5f);
        drawThumbRim (g, centre, (float) getSliderThumbRadius (slider));
    }
}

void VantrelPanel::Lnf::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    // Every lit button shows exactly the skin's colour: unlike the framework's
    // drawing, the fill does not depend on which button last had the focus.
    auto fill = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted)
        fill = fill.contrasting (down ? 0.2f : 0.05f);

    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);
    // Buttons use the combo-box outline colour, so they share their border with the boxes.
    g.setColour (button.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}

juce::Component* VantrelPanel::Lnf::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Only a menu that was given a target and no parent is moved into the target's window; every
    // other case falls back to the framework's choice.
    if (menusInsideWindow && options.getParentComponent() == nullptr)
        if (auto* target = options.getTargetComponent())
            return target->getTopLevelComponent();
    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

} // namespace vantrel
