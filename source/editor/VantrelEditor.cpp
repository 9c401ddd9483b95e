#include "editor/VantrelEditor.h"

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

void VantrelEditor::resized()
{
    const float scale = (float) getWidth() / (float) VantrelPanel::logicalWidth;
    panel.setTransform (juce::AffineTransform::scale (scale));
    editedProcessor.editorWidth.store (getWidth());
}

juce::AudioProcessorEditor* createVantrelEditor (VantrelProcessor& processor)
{
    return new VantrelEditor (processor);
}

} // namespace vantrel
