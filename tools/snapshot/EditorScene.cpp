/*
 * Builds a processor with its editor, offscreen, in the state the options describe, and paints it
 * into an image. create applies inputs in a fixed order: state file, then preset, then "id=value"
 * settings, so each later one overrides the earlier. It can then run audio through the processor,
 * choose a skin and width, build the editor, and select the page, slot, hover and entry. Finally
 * it runs the panel's timer callbacks by hand so the painted picture is current. paint takes a
 * snapshot of whatever create left.
 */
#include "snapshot/EditorScene.h"

#include "common/DrumLoop.h"
#include "common/ParameterText.h"
#include "editor/Skins.h"
#include "render/Renderer.h"

namespace vantrel::tools
{

std::unique_ptr<EditorScene> EditorScene::create (const EditorSceneOptions& options, juce::String& error)
{
    auto scene = std::make_unique<EditorScene>();
    scene->processor = std::make_unique<VantrelProcessor>();
    auto& processor = *scene->processor;

    // A default-constructed juce::File means no state file. Any failure returns nullptr with error
    // already filled in by the loader.
    if (options.stateFile != juce::File() && ! loadStateFile (processor, options.stateFile, error))
        return nullptr;

    if (options.presetName.isNotEmpty() && ! processor.presets().loadByName (options.presetName))
    {
        error = "no preset named \"" + options.presetName + "\" (see vantrel-render --list-presets)";
        return nullptr;
    }

    // Each setting is parsed and applied before the next is read, so a bad one stops create with
    // the earlier ones already applied to a processor that is then discarded.
    for (const auto& text : options.settings)
    {
        ParameterSetting setting;
        if (! parseParameterSetting (text, setting, error))
            return nullptr;
        applyParameterSetting (processor, setting);
    }

    if (options.waveSeconds > 0.0)
    {
        // Playing a little audio fills the input level ring the view draws.
        const double rate = 48000.0;
        OfflineRenderSettings settings;
        settings.maxTailSeconds = 0.0;
        juce::AudioBuffer<float> rendered;
        // With no tail allowed, only the loop's own length is processed; the rendered output is
        // thrown away.
        renderOffline (processor, makeDrumLoop (rate, options.waveSeconds, 2), rate, settings, rendered);
    }

    if (options.skin >= 0)
        skinIndex() = juce::jlimit (0, Skin::names.size() - 1, options.skin);

    // Stored before the editor is constructed from this processor.
    processor.editorWidth.store (options.width);
    scene->editor = std::make_unique<VantrelEditor> (processor);

    auto& panel = scene->editor->getPanel();
    const int page = juce::jlimit (0, (int) panel.curveButtons.size() - 1, options.page);
    const int slot = juce::jlimit (0, CurveSet::numSlots - 1, options.slot);
    panel.curveButtons[(size_t) page].setToggleState (true, juce::sendNotificationSync);
    panel.slotButtons[(size_t) slot].setToggleState (true, juce::sendNotificationSync);
    // onClick runs only for a non-zero page or slot; for index 0 only the toggle state is set.
    if (page != 0)
        panel.curveButtons[(size_t) page].onClick();
    if (slot != 0)
        panel.slotButtons[(size_t) slot].onClick();

    panel.view.hoverBand = juce::jlimit (-1, CurveSet::numBands - 1, options.hoverBand);
    if (options.entryBand >= 0)
        panel.view.openEntry (juce::jlimit (0, CurveSet::numBands - 1, options.entryBand), false);
    // No message loop runs here, so the timers are called directly to bring the panel and preset
    // box up to date before painting.
    panel.timerCallback();
    panel.presetBox.timerCallback();
    return scene;
}

juce::Image EditorScene::paint() const
{
    // Covers the editor's full bounds at scale 1, so the image is the window's size in pixels.
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}

} // namespace vantrel::tools
