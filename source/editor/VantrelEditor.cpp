#include "editor/VantrelEditor.h"

#include "editor/PanelColours.h"

#include <cmath>

namespace vantrel
{

VantrelEditor::VantrelEditor (VantrelProcessor& p) : juce::AudioProcessorEditor (p), editedProcessor (p), panel (p)
{
    // Read before anything below resizes the window and overwrites it. A stored
    // width comes from the host's project and may be anything, so it is kept
    // within the window's limits.
    int width = editedProcessor.editorWidth.load();
    width = width < 1 ? VantrelPanel::logicalWidth : juce::jlimit (minWidth, maxWidth, width);

    addAndMakeVisible (panel);
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    setSize (width, width * VantrelPanel::logicalHeight / VantrelPanel::logicalWidth);
}

VantrelEditor::~VantrelEditor() = default;

void VantrelEditor::fitAnyWindowShape()
{
    anyShape = true;
    getConstrainer()->setFixedAspectRatio (0.0);
    // No upper limit a screen could reach: a limit would make the editor
    // answer a maximised window with another size, and the window fight the
    // window manager over it.
    setResizeLimits (minWidth, minHeight, 1 << 15, 1 << 15);
    resized();
    repaint();
}

void VantrelEditor::resized()
{
    const auto widthScale = (float) getWidth() / (float) VantrelPanel::logicalWidth;
    if (! anyShape)
    {
        panel.setTransform (juce::AffineTransform::scale (widthScale));
        editedProcessor.editorWidth.store (getWidth());
        return;
    }

    const auto scale = juce::jmin (widthScale, (float) getHeight() / (float) VantrelPanel::logicalHeight);
    const auto shown = juce::Rectangle<float> ((float) VantrelPanel::logicalWidth * scale,
                                               (float) VantrelPanel::logicalHeight * scale)
                           .withCentre (getLocalBounds().toFloat().getCentre());
    panel.setTransform (juce::AffineTransform::scale (scale).translated (std::round (shown.getX()), std::round (shown.getY())));
    editedProcessor.editorWidth.store (juce::jlimit (minWidth, maxWidth, juce::roundToInt (shown.getWidth())));
}

void VantrelEditor::paint (juce::Graphics& g)
{
    // The margins around a centred panel; at the panel's own shape it covers all.
    if (anyShape)
        g.fillAll (panelColours::bg);
}

juce::AudioProcessorEditor* createVantrelEditor (VantrelProcessor& processor)
{
    return new VantrelEditor (processor);
}

} // namespace vantrel
