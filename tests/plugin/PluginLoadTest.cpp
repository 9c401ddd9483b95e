/*
 * Three tests load the built plug-in as a host would. The VST3 test loads the bundle through
 * JUCE's VST3 hosting and checks its one description, its parameter names and its stereo buses. It
 * then runs twenty processed blocks, saves the state and opens the editor three times. The LV2
 * test runs lv2info as a child process and reads its report. The last test sets the editor
 * factory, builds a VantrelProcessor directly and checks that opening and closing its editor
 * leaves the state equivalent to before.
 */
#include "editor/VantrelEditor.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built plug-ins the way hosts do: the VST3 through JUCE's own
// plug-in hosting, the LV2 through lilv's lv2info.

TEST (PluginLoad, Vst3LoadsDeclaresItsBusesAndParametersAndProcesses)
{
    // The binary sits in Vantrel.vst3/Contents/<arch>/; hosts are given the bundle.
    const auto path = juce::File (VANTREL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    ASSERT_TRUE (path.exists()) << path.getFullPathName();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path.getFullPathName());
    // The bundle must yield exactly one plug-in type, so the checks below can read types[0].
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "Vantrel");
    EXPECT_FALSE (types[0]->isInstrument);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    // The parameters in order; the VST3 wrapper adds its own bypass and program
    // selector after them.
    const juce::StringArray names { "Filter", "Scale",     "Warp",  "Tonal", "Release", "Feedback",
                                    "Smoothing", "In-key", "Morph", "Processing", "HP", "Ping Pong",
                                    "Width", "Mix", "Output", "Sync", "Feel", "Duck",
                                    "Mod rate", "Mod depth", "Freeze" };
    const auto& params = instance->getParameters();
    // With 21 names the count may be 21 to 23, allowing for the wrapper's bypass and program
    // selector.
    ASSERT_GE (params.size(), names.size());
    EXPECT_LE (params.size(), names.size() + 2);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (params[i]->getName (64), names[i]);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        // Each block is cleared and then given a single 0.5 sample per channel, so only the
        // plug-in's own tail can carry into later blocks.
        buffer.setSample (0, 0, 0.5f);
        buffer.setSample (1, 0, 0.5f);
        instance->processBlock (buffer, midi);
        ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
    }

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    // More than 100 bytes shows the state holds real content and not an empty container.
    EXPECT_GT (state.getSize(), 100u);

    // The host's window for the plug-in's own editor, at its default size.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 960);
        EXPECT_EQ (editor->getHeight(), 600);
        // Running the message loop for 50 ms lets the editor's queued messages run while it is
        // alive, before the next pass deletes it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    instance->releaseResources();
}

TEST (PluginLoad, Lv2BundleDescribesThePlugin)
{
    juce::ChildProcess lv2info;
    const juce::String uri ("https://ostrilo.example.org/plugins/vantrel");
    // LV2_PATH points at the bundle's parent folder, so lv2info finds the built bundle by its URI.
    ASSERT_TRUE (lv2info.start (juce::StringArray { "env", "LV2_PATH=" + juce::File (VANTREL_LV2_BUNDLE).getParentDirectory().getFullPathName(),
                                                     "lv2info", uri }));
    const auto text = lv2info.readAllProcessOutput();
    EXPECT_TRUE (text.contains ("Name:              Vantrel")) << text;
    EXPECT_TRUE (text.contains ("AudioPort")) << text;
    EXPECT_TRUE (text.contains ("Has latency:       yes")) << text;
}

TEST (PluginLoad, EditorOpensOverTheProcessorAndClosesWithoutChangingIt)
{
    // The factory is set before createEditor is called, so the processor can build the real
    // editor.
    vantrel::VantrelProcessor::setEditorFactory (&vantrel::createVantrelEditor);
    vantrel::VantrelProcessor processor;
    const auto before = processor.state().stateWithCurves();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (image.isValid());
    editor.reset();

    EXPECT_TRUE (processor.state().stateWithCurves().isEquivalentTo (before));
}
