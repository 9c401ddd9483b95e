#include "editor/VantrelEditor.h"

namespace vantrel
{

VantrelEditor::VantrelEditor (VantrelProcessor& p)
    : juce::AudioProcessorEditor (p), parameterPanel (p)
{
    addAndMakeVisible (parameterPanel);
    setResizable (true, true);
    setSize (480, 560);
}

void VantrelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d2126));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    g.drawText ("Vantrel", getLocalBounds().removeFromTop (32), juce::Justification::centred);
}

void VantrelEditor::resized()
{
    parameterPanel.setBounds (getLocalBounds().withTrimmedTop (32));
}

juce::AudioProcessorEditor* createVantrelEditor (VantrelProcessor& processor)
{
    return new VantrelEditor (processor);
}

} // namespace vantrel
