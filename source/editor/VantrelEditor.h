#pragma once

#include "processor/VantrelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel
{

/** The plug-in window. For now it lists the parameters with the framework's
    generic controls, so every parameter can be set and automated by hand. The
    editor holds a reference to the processor and owns nothing of it. */
class VantrelEditor : public juce::AudioProcessorEditor
{
public:
    explicit VantrelEditor (VantrelProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::GenericAudioProcessorEditor parameterPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelEditor)
};

/** The editor factory the plug-in installs with VantrelProcessor::setEditorFactory. */
juce::AudioProcessorEditor* createVantrelEditor (VantrelProcessor& processor);

} // namespace vantrel
