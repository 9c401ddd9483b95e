#include "editor/VantrelPanel.h"

namespace vantrel
{

void VantrelPanel::Lnf::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Captions draw as usual; only a slider's value box gets the rounded look.
    if (dynamic_cast<juce::Slider*> (label.getParentComponent()) == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }

    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, (float) label.getWidth() - 1.0f),
                                    juce::jmax (0.0f, (float) label.getHeight() - 1.0f));
    g.setColour (label.findColour (juce::Label::backgroundColourId));
    g.fillRoundedRectangle (r, 4.0f);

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
    if (! static_cast<bool> (slider.getProperties()["thin"]))
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                                slider);
        return;
    }

    const float toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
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
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (2.0f * lineW, 2.0f * lineW)
                       .withCentre ({ cx + arcRadius * std::cos (angle), cy + arcRadius * std::sin (angle) }));
}

} // namespace vantrel
