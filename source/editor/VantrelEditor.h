#pragma once

#include "editor/VantrelPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vantrel
{

/** The plug-in window: one VantrelPanel in its 960 x 600 logical space, scaled
    to the window by a single transform. The window is resizable at a fixed
    ratio of 1.6 between 576 x 360 and 1920 x 1200 (or at any shape, see
    fitAnyWindowShape), and the panel's width is kept in the processor (and so
    in the host's project) for the next window. The editor
    holds a reference to the processor and owns nothing of it. Message thread. */
class VantrelEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minWidth = 576, minHeight = 360;
    static constexpr int maxWidth = 1920, maxHeight = 1200;
    static constexpr double aspectRatio = 1.6;

    explicit VantrelEditor (VantrelProcessor& processor);
    ~VantrelEditor() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    /** For a window that the editor does not size by itself, such as the
        Standalone app's, which the window manager may maximise to any shape:
        the editor then takes any size from its minimum up, scales the panel to
        fit, centres it, and paints the margins in the panel's background. */
    void fitAnyWindowShape();

    /** The panel, for tests and the snapshot tool. */
    VantrelPanel& getPanel() noexcept { return panel; }

private:
    VantrelProcessor& editedProcessor;
    VantrelPanel panel;
    bool anyShape = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelEditor)
};

/** The editor factory the plug-in installs with VantrelProcessor::setEditorFactory. */
juce::AudioProcessorEditor* createVantrelEditor (VantrelProcessor& processor);

} // namespace vantrel
