// The built VST3 and LV2 bundles, loaded through JUCE's own plug-in hosting as
// a host loads them: through the formats' entry points and nothing else. Every
// test runs once per format; the table below says where the formats differ.

#include "common/AudioFiles.h"
#include "common/WavFileOutput.h"
#include "support/DesktopDriver.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace
{
const juce::String lv2Uri ("https://ostrilo.example.org/plugins/vantrel");

//==========================================================================
// The 15 parameters in the plug-in's order, in their own units.
struct ParameterRow
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    juce::StringArray texts; // a choice's or a switch's value texts
};

const std::vector<ParameterRow>& parameterTable()
{
    static const std::vector<ParameterRow> table{
        {"filter", "Filter", 0, 2, 1, {"Soft", "Hard", "Lineal"}},
        {"scale", "Scale", -100, 100, 50, {}},
        {"warp", "Warp", 0, 1, 0, {"Off", "On"}},
        {"tonal", "Tonal", 0, 1, 0, {"Off", "On"}},
        {"release", "Release", 0, 1, 0, {"Off", "On"}},
        {"feedback", "Feedback", 0, 100, 30, {}},
        {"smoothing", "Smoothing", 0, 2000, 100, {}},
        {"inKey", "In-key", 0, 1, 1, {"Off", "On"}},
        {"morph", "Morph", 0, 100, 0, {}},
        {"processing", "Processing", 0, 1, 0, {"Clean", "Saturate"}},
        {"hp", "HP", 10, 10000, 10, {}},
        {"pingPong", "Ping Pong", 0, 1, 0, {"Off", "On"}},
        {"width", "Width", 0, 200, 100, {}},
        {"mix", "Mix", 0, 100, 50, {}},
        {"output", "Output", -24, 12, 0, {}},
        {"sync", "Sync", 0, 7, 0, {"Off", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1"}},
        {"syncFeel", "Feel", 0, 2, 0, {"Straight", "Dotted", "Triplet"}},
        {"duck", "Duck", 0, 100, 0, {}},
        {"modRate", "Mod rate", 0.05f, 10, 0.5f, {}},
        {"modDepth", "Mod depth", 0, 100, 0, {}},
        {"freeze", "Freeze", 0, 1, 0, {"Off", "On"}},
    };
    return table;
}

//==========================================================================
struct HostedFormat
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    std::function<juce::String (juce::AudioPluginFormat&)> findPlugin; // the identifier hosts load
    // The host's whole parameter list by name, including the host's bypass.
    std::function<juce::StringArray()> parameterNames;
    // The VST3 wrapper's buses follow the processor; an LV2 bundle declares
    // fixed ports, and ours are stereo.
    bool acceptsMono;
    // VST3 hosts may switch any bus off, whatever the plug-in supports:
    // JUCE's wrapper then feeds the processor silence on it.
    bool acceptsDisabledInput;
    // Whether the host names choices and switches. JUCE's LV2 hosting takes
    // choice names only from lv2:portProperty, which the LV2 schema allows on
    // ports only, so it shows a choice as its number (the names are the
    // Turtle's scale points, checked below); switches are atom:Bool values,
    // which it shows as On and Off.
    bool showsChoiceTexts;
    bool showsSwitchTexts;
    // Whether the host lists the programs in the plug-in's order: a VST3
    // program list has one; LV2 presets are a set.
    bool keepsProgramOrder;
    // A VST3 host never passes more samples than it prepared for (JUCE's VST3
    // wrapper copies the input into buffers of the prepared size); an LV2
    // host's run may.
    bool blocksBeyondPreparedSize;
    // Whether the host asks the plug-in for its value texts (VST3) or makes
    // them from the Turtle (LV2).
    bool asksForValueTexts;
    // VST3 hosts show a parameter with two steps as an on/off switch, so a
    // two-entry choice is offered to them as continuous, with its names.
    bool twoChoiceListsAreContinuous;
};

juce::StringArray layoutNames()
{
    juce::StringArray names;
    for (const auto& row : parameterTable())
        names.add (row.name);
    return names;
}

const HostedFormat formats[]{
    {"VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
     [] (juce::AudioPluginFormat&)
     {
         // The binary sits in Vantrel.vst3/Contents/<arch>/; hosts are given the bundle.
         return juce::File (VANTREL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
     },
     []
     {
         auto names = layoutNames();
         names.add ("Bypass"); // the wrapper's own, after the plug-in's
         names.add ("Program"); // the wrapper's program change parameter
         return names;
     },
     true, true, true, true, true, false, true, true},
    {"LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
     [] (juce::AudioPluginFormat& format)
     {
         format.searchPathsForPlugins (
             juce::FileSearchPath (juce::File (VANTREL_LV2_BUNDLE).getParentDirectory().getFullPathName()), false,
             false);
         return lv2Uri;
     },
     []
     {
         // The host's bypass comes from the lv2:enabled port, first; LV2
         // parameters are a set, which JUCE's hosting orders by URI.
         std::vector<std::string> ids;
         for (const auto& row : parameterTable())
             ids.push_back (row.id);
         std::sort (ids.begin(), ids.end());
         juce::StringArray names{"Bypass"};
         for (const auto& id : ids)
             for (const auto& row : parameterTable())
                 if (id == row.id)
                     names.add (row.name);
         return names;
     },
     false, false, false, true, false, true, false, false},
};

void PrintTo (const HostedFormat& format, std::ostream* out)
{
    *out << format.name;
}

//==========================================================================
class HostedPlugin : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        format = GetParam().makeFormat();
        identifier = GetParam().findPlugin (*format);
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 44100.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, identifier);
        if (types.size() != 1)
        {
            ADD_FAILURE() << GetParam().name << ": " << types.size() << " plug-ins at " << identifier;
            return {};
        }
        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (64) == name)
                return *p;
        ADD_FAILURE() << "no parameter " << name;
        static juce::AudioParameterFloat none ({"none", 1}, "none", 0.0f, 1.0f, 0.0f);
        return none;
    }

    /** A parameter's value in its own units as the host shows it. */
    static float shownValue (const juce::AudioProcessorParameter& p, float normalised, const juce::StringArray& texts)
    {
        const auto text = p.getText (normalised, 64);
        const auto index = texts.indexOf (text);
        return index >= 0 ? (float)index : text.getFloatValue() * (text.endsWith (" kHz") ? 1000.0f : 1.0f);
    }

    /** Sets a parameter to a value in its own units, as host automation does. */
    static void automate (juce::AudioPluginInstance& instance, const ParameterRow& row, float value)
    {
        auto& p = parameter (instance, row.name);
        // A choice's or a switch's steps are evenly spaced; a float's range
        // may be skewed, which only the plug-in's own text conversion knows.
        p.setValueNotifyingHost (row.texts.isEmpty() ? p.getValueForText (juce::String (value))
                                                     : (value - row.minimum) / (row.maximum - row.minimum));
    }

    static const ParameterRow& row (const juce::String& id)
    {
        for (const auto& r : parameterTable())
            if (id == r.id)
                return r;
        throw std::logic_error ("unknown parameter");
    }

    /** Processes a buffer in blocks, letting the host's messages through
        between blocks as a host's message thread would. */
    static void process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize,
                         const std::function<void (int block)>& beforeBlock = {})
    {
        juce::MidiBuffer midi;
        for (int start = 0, block = 0; start < buffer.getNumSamples(); start += blockSize, ++block)
        {
            if (beforeBlock)
                beforeBlock (block);
            const int length = std::min (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            instance.processBlock (view, midi);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    /** The host's number for the program of this name. */
    static int programOf (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (int k = 0; k < instance.getNumPrograms(); ++k)
            if (instance.getProgramName (k) == name)
                return k;
        ADD_FAILURE() << "no program " << name;
        return 0;
    }

    /** Plays blocks of silence, then lets the host's messages through. */
    static void playSilence (juce::AudioPluginInstance& instance, int blockSize, int count)
    {
        juce::AudioBuffer<float> silence (2, blockSize * count);
        silence.clear();
        process (instance, silence, blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
};

//==========================================================================
TEST_P (HostedPlugin, NamesItselfAndDeclaresStereoBuses)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Vantrel");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
}

TEST_P (HostedPlugin, AcceptsTheLayoutsItsFormatAllows)
{
    using Set = juce::AudioChannelSet;
    const struct
    {
        Set input, output;
        bool accepted;
    } layouts[]{
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::mono(), GetParam().acceptsMono},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), GetParam().acceptsDisabledInput},
        {Set::create5point1(), Set::create5point1(), false},
    };

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    for (const auto& layout : layouts)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.input);
        buses.outputBuses.add (layout.output);
        EXPECT_EQ (instance->checkBusesLayoutSupported (buses), layout.accepted)
            << layout.input.getDescription() << " to " << layout.output.getDescription();
    }
}

TEST_P (HostedPlugin, ListsTheParametersWithTheirRangesDefaultsAndTexts)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    juce::StringArray names;
    for (auto* p : instance->getParameters())
        names.add (p->getName (64));
    EXPECT_EQ (names, GetParam().parameterNames());

    ASSERT_NE (instance->getBypassParameter(), nullptr);
    EXPECT_EQ (instance->getBypassParameter()->getName (64), "Bypass");

    for (const auto& row : parameterTable())
    {
        SCOPED_TRACE (row.id);
        auto& p = parameter (*instance, row.name);
        EXPECT_FLOAT_EQ (shownValue (p, 0.0f, row.texts), row.minimum);
        EXPECT_FLOAT_EQ (shownValue (p, 1.0f, row.texts), row.maximum);
        EXPECT_FLOAT_EQ (shownValue (p, p.getDefaultValue(), row.texts), row.defaultValue);
        EXPECT_FLOAT_EQ (shownValue (p, p.getValue(), row.texts), row.defaultValue);

        if (row.texts.isEmpty())
            continue;
        const bool isSwitch = row.texts == juce::StringArray{"Off", "On"};
        if (! isSwitch && row.texts.size() == 2 && GetParam().twoChoiceListsAreContinuous)
            EXPECT_FALSE (p.isDiscrete());
        else
            EXPECT_EQ (p.getNumSteps(), row.texts.size());
        if (isSwitch ? GetParam().showsSwitchTexts : GetParam().showsChoiceTexts)
        {
            for (int i = 0; i < row.texts.size(); ++i)
                EXPECT_EQ (p.getText ((float)i / (float)(row.texts.size() - 1), 64), row.texts[i]);
        }
    }
}

// The texts a host shows for values read as the editor's value boxes, with
// their units, and text typed in the host, with or without the unit, sets
// the value it names.
TEST_P (HostedPlugin, ShowsValuesWithTheirUnitsAndReadsTypedTextBack)
{
    if (! GetParam().asksForValueTexts)
        GTEST_SKIP() << "this format's hosts make the texts themselves";
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const struct
    {
        const char* name;
        float value;
        const char* shown;
        const char* typed;
    } cases[]{
        {"Scale", 45.0f, "45.0 %", "45 %"},         {"HP", 120.0f, "120 Hz", "120 Hz"},
        {"HP", 2500.0f, "2.5 kHz", "2.5k"},         {"HP", 2500.0f, "2.5 kHz", "2.5 kHz"},
        {"HP", 999.0f, "999 Hz", "999"},            {"Output", 1.5f, "1.5 dB", "1.5"},
        {"Output", -3.0f, "-3.0 dB", "-3dB"},       {"Smoothing", 250.0f, "250 ms", "250 MS"},
        {"Morph", 12.5f, "12.50 %", "12.5"},        {"Processing", 1.0f, "Saturate", "Saturate"},
        {"Filter", 2.0f, "Lineal", "Lineal"},       {"Warp", 1.0f, "On", "On"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " " + c.typed);
        auto& p = parameter (*instance, c.name);
        const auto normalised = p.getValueForText (c.typed);
        EXPECT_EQ (p.getText (normalised, 64), c.shown);
        p.setValueNotifyingHost (normalised);
        EXPECT_EQ (p.getCurrentValueAsText(), c.shown);
    }
}

TEST_P (HostedPlugin, ReportsTheLinealLatencyAlsoWhenTheModeIsAutomated)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);

    // Automation reaches the plug-in with the next block; the new latency
    // reaches the host after it.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    const struct
    {
        int mode, latency;
    } steps[]{{2, 4096}, {1, 0}, {2, 4096}, {0, 0}, {2, 4096}};
    for (const auto& step : steps)
    {
        automate (*instance, row ("filter"), (float)step.mode);
        process (*instance, buffer, 512);
        EXPECT_EQ (instance->getLatencySamples(), step.latency) << "mode " << step.mode;
    }

    // Prepared again while in Lineal.
    instance->prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 4096);
}

TEST_P (HostedPlugin, StateRestoresAnotherInstanceThatThenRendersTheSameBits)
{
    std::unique_ptr<juce::AudioPluginInstance> original = load (48000.0, 256), restored = load (48000.0, 256),
                                               fresh = load (48000.0, 256);
    ASSERT_TRUE (original != nullptr && restored != nullptr && fresh != nullptr);
    const std::array<juce::AudioPluginInstance*, 3> instances{original.get(), restored.get(), fresh.get()};
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    for (auto* instance : instances)
        instance->prepareToPlay (48000.0, 256);

    // Set as a host's automation does, during playback.
    const std::pair<const char*, float> settings[]{
        {"filter", 0.0f},   {"scale", -37.5f}, {"feedback", 62.0f}, {"smoothing", 40.0f}, {"morph", 41.0f},
        {"pingPong", 1.0f}, {"width", 140.0f}, {"mix", 70.0f},      {"output", -3.0f},    {"inKey", 0.0f},
    };
    for (const auto& [id, value] : settings)
        automate (*original, row (id), value);
    process (*original, silence, 256);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    restored->setStateInformation (state.getData(), (int)state.getSize());

    // Both start playback afresh; a fresh instance shows that the state carried something.
    const auto input = vantrel::test::makeNoise (2, 48000 / 2, 0.25f, 7);
    std::vector<juce::AudioBuffer<float>> outputs;
    for (auto* instance : instances)
    {
        process (*instance, silence, 256);
        instance->prepareToPlay (48000.0, 256);
        outputs.push_back (input);
        process (*instance, outputs.back(), 256);
    }

    for (const auto& r : parameterTable())
        EXPECT_EQ (parameter (*restored, r.name).getValue(), parameter (*original, r.name).getValue()) << r.id;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* data = outputs[0].getReadPointer (ch);
        EXPECT_TRUE (std::equal (data, data + input.getNumSamples(), outputs[1].getReadPointer (ch)))
            << "channel " << ch;
        EXPECT_FALSE (std::equal (data, data + input.getNumSamples(), outputs[2].getReadPointer (ch)))
            << "channel " << ch;
    }
}

TEST_P (HostedPlugin, ProcessesUnderAutomationAtEveryRateAndBlockSize)
{
    const double rates[]{44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
    const int blockSizes[]{1, 17, 64, 512, 4096};

    const auto automation = [] (juce::AudioPluginInstance& instance, int block)
    {
        // Every block moves the continuous controls; the split mode steps
        // through Soft, Hard and Lineal, switches flip.
        automate (instance, row ("morph"), (float)(block * 7 % 101));
        automate (instance, row ("scale"), (float)(block * 13 % 201 - 100));
        automate (instance, row ("feedback"), (float)(block * 3 % 96));
        automate (instance, row ("width"), (float)(block * 11 % 201));
        automate (instance, row ("hp"), (float)(10 + block * 37 % 2000));
        automate (instance, row ("filter"), (float)(block / 5 % 3));
        automate (instance, row ("tonal"), (float)(block / 7 % 2));
        automate (instance, row ("processing"), (float)(block / 3 % 2));
    };

    const auto check = [] (const juce::AudioBuffer<float>& output, const juce::String& where)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            const auto* data = output.getReadPointer (ch);
            const auto bad = std::find_if (data, data + output.getNumSamples(),
                                           [] (float x) { return ! std::isfinite (x) || std::abs (x) > 16.0f; });
            EXPECT_EQ (bad, data + output.getNumSamples())
                << where << ", channel " << ch << ", sample " << (bad - data);
            EXPECT_GT (output.getMagnitude (ch, 0, output.getNumSamples()), 0.0f) << where << ", channel " << ch;
        }
    };

    for (const auto rate : rates)
    {
        auto instance = load (rate, 512);
        ASSERT_NE (instance, nullptr);
        for (const auto blockSize : blockSizes)
        {
            instance->prepareToPlay (rate, blockSize);
            auto buffer = vantrel::test::makeNoise (2, std::max (4096, 8 * blockSize), 0.25f, blockSize);
            process (*instance, buffer, blockSize, [&] (int block) { automation (*instance, block); });
            check (buffer, juce::String (rate) + " Hz, block " + juce::String (blockSize));
        }

        if (GetParam().blocksBeyondPreparedSize)
        {
            instance->prepareToPlay (rate, 64);
            auto buffer = vantrel::test::makeNoise (2, 3 * 1000, 0.25f, 3);
            process (*instance, buffer, 1000, [&] (int block) { automation (*instance, block); });
            check (buffer, juce::String (rate) + " Hz, 1000 samples prepared for 64");
        }
    }
}

namespace
{
    // Closes a hosted editor. JUCE's LV2 host embeds the plug-in window with
    // an XEmbedComponent, which answers a ConfigureNotify by posting a
    // callback that holds a raw `this`: the editor is hidden and the message
    // loop run first, so every such callback runs while it still exists.
    void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
    {
        editor->setVisible (false);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        editor.reset();
    }
} // namespace

TEST_P (HostedPlugin, EditorOpensInAWindowAndCloses)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getWidth(), 960);
        EXPECT_EQ (editor->getHeight(), 600);
        closeEditor (editor);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

TEST_P (HostedPlugin, TypedBandValuesReachThePluginAndStrayKeysDoNothing)
{
    // A producer in a host: the plug-in window under a window manager, a band
    // menu chosen with the mouse, a value typed, Return, then Return and Space
    // again with the box closed.
    const auto problem = vantrel::test::ensureWindowManager();
    // Other tests here expect a bare X server: the window manager goes when this test ends.
    const struct StopWindowManager
    {
        ~StopWindowManager() { vantrel::test::stopWindowManager(); }
    } stopWindowManager;
    ASSERT_TRUE (problem.isEmpty()) << problem;
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setTopLeftPosition (60, 60);
    editor->setVisible (true);
    vantrel::test::pump (500);

    auto stateOf = [&instance]
    {
        juce::MemoryBlock block;
        instance->getStateInformation (block);
        return block;
    };

    // The window is 960 x 600; band 5's bar sits at (16 + 8 + 4.5 x 57, 86 + 30 + 124).
    const auto origin = editor->getScreenPosition();
    ASSERT_TRUE (vantrel::test::clickAt (origin + juce::Point<int> (300, 20))); // the title, to focus the window
    const auto before = stateOf();
    ASSERT_TRUE (vantrel::test::clickAt (origin + juce::Point<int> (280, 240), 3));
    // The band menu: its header, then "Set value...", "Set all bands...", "Copy ...".
    juce::Rectangle<int> menu;
    ASSERT_TRUE (vantrel::test::pumpUntil ([&] { return ! (menu = vantrel::test::newestPopupWindow()).isEmpty(); }))
        << "the band menu did not open";
    vantrel::test::pump (200);
    ASSERT_TRUE (vantrel::test::clickAt ({ menu.getCentreX(), menu.getY() + menu.getHeight() * 3 / 8 }));
    // 125 ms at the default Scale of 50 %: a Delay value of 0.25.
    ASSERT_TRUE (vantrel::test::xdotool ({ "type", "--delay", "30", "125" }));
    ASSERT_TRUE (vantrel::test::xdotool ({ "key", "Return" }));
    EXPECT_TRUE (vantrel::test::pumpUntil ([&] { return stateOf() != before; })) << "the typed value did not reach the plug-in";
    vantrel::test::pump (300);
    const auto edited = stateOf();
    if (juce::String (GetParam().name) == "VST3")
    {
        // The plug-in's own state block travels base64 inside the host's XML.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (edited.getData(), (int) edited.getSize());
        ASSERT_NE (xml, nullptr);
        juce::MemoryBlock component;
        ASSERT_TRUE (component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})));
        vantrel::VantrelProcessor reader;
        reader.setStateInformation (component.getData(), (int) component.getSize());
        EXPECT_FLOAT_EQ (reader.curves.get (0, vantrel::CurveKind::Delay, 4), 0.25f);
    }

    ASSERT_TRUE (vantrel::test::xdotool ({ "key", "Return", "space", "Return" }));
    vantrel::test::pump (300);
    EXPECT_EQ (stateOf(), edited) << "a stray key press changed the plug-in";

    closeEditor (editor);
    vantrel::test::pump (100);
}

TEST (Vst3Metadata, CarriesTheProductVersion)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (
        types, juce::File (VANTREL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName());
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->version, VANTREL_VERSION);
}

TEST_P (HostedPlugin, OffersInitAndTheFactoryPresetsAsPrograms)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    juce::StringArray expected{"Init"};
    expected.addArray (vantrel::PresetLibrary::factoryPresetNames());
    juce::StringArray names;
    for (int k = 0; k < instance->getNumPrograms(); ++k)
        names.add (instance->getProgramName (k));
    // LV2 presets are a set, which hosts order as they like.
    if (! GetParam().keepsProgramOrder)
    {
        names.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
    EXPECT_EQ (names.size(), 48);
}

// Choosing program k in the host plays what vantrel-render plays with the
// preset of that name (and with no preset for Init), sample for sample.
TEST_P (HostedPlugin, ChoosingAProgramRendersLikeTheRendererWithThatPreset)
{
    const juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("vantrel-programs-" + juce::Uuid().toString());
    ASSERT_TRUE (dir.createDirectory().wasOk());
    const struct Cleanup
    {
        juce::File dir;
        ~Cleanup() { dir.deleteRecursively(); }
    } cleanup{dir};

    constexpr int blockSize = 512;
    const auto input = vantrel::test::makeNoise (2, 44100 / 2, 0.25f, 11);
    const auto in = dir.getChildFile ("in.wav");
    juce::String error;
    ASSERT_TRUE (vantrel::tools::writeWavFile (in, input, 44100.0, vantrel::tools::SampleFormat::float32, error)) << error;

    for (const int k : {0, 1, 22, 43})
    {
        auto instance = load (44100.0, blockSize);
        ASSERT_NE (instance, nullptr);
        const auto name = k == 0 ? juce::String ("Init") : vantrel::PresetLibrary::factoryPresetNames()[k - 1];
        SCOPED_TRACE (name.toStdString());
        int program = 0;
        while (program < instance->getNumPrograms() && instance->getProgramName (program) != name)
            ++program;
        ASSERT_LT (program, instance->getNumPrograms());
        if (GetParam().keepsProgramOrder)
        {
            EXPECT_EQ (program, k);
        }
        instance->setCurrentProgram (program);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        instance->prepareToPlay (44100.0, blockSize);
        auto hosted = input;
        process (*instance, hosted, blockSize);

        const auto out = dir.getChildFile ("out" + juce::String (k) + ".wav");
        juce::StringArray command{"env", "HOME=" + dir.getFullPathName(), VANTREL_RENDER_EXE,
                                  in.getFullPathName(), out.getFullPathName(), "--block", juce::String (blockSize),
                                  "--tail", "0", "--no-latency-compensation", "--float", "--quiet"};
        if (k > 0)
            command.addArray ({"--preset", name});
        juce::ChildProcess renderer;
        ASSERT_TRUE (renderer.start (command));
        const auto said = renderer.readAllProcessOutput();
        ASSERT_EQ (renderer.getExitCode(), 0u) << said;
        vantrel::tools::AudioFileData rendered;
        ASSERT_TRUE (vantrel::tools::readAudioFile (out, rendered, error)) << error;
        ASSERT_GE (rendered.audio.getNumSamples(), input.getNumSamples());

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* a = hosted.getReadPointer (ch);
            const auto* b = rendered.audio.getReadPointer (ch);
            const auto [where, other] = std::mismatch (a, a + input.getNumSamples(), b);
            EXPECT_EQ (where, a + input.getNumSamples())
                << "channel " << ch << " differs from sample " << (where - a) << ": " << *where << " against " << *other;
        }
    }
}

// What the host believes each parameter holds is what the plug-in plays:
// after a program change, after a program change followed at once by an
// edit (the edit wins, in the host's view, in the saved state and in the
// sound), and after a state restore.
TEST_P (HostedPlugin, HostSeesTheValuesAfterProgramChangesEditsAndRestores)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    // The host's value of every parameter against the plug-in's own, in the
    // parameter's units (an LV2 host's normalised range is linear).
    const auto expectHostSees = [] (juce::AudioPluginInstance& instance, vantrel::VantrelProcessor& truth)
    {
        for (const auto& spec : vantrel::parameterTable())
        {
            auto& hosted = parameter (instance, spec.name);
            EXPECT_NEAR (shownValue (hosted, hosted.getValue(), row (spec.id).texts),
                         truth.parameters.getRawParameterValue (spec.id)->load(), 0.51f * spec.interval)
                << spec.id;
        }
    };
    const auto playBlocks = [&] (juce::AudioPluginInstance& instance, int count) { playSilence (instance, blockSize, count); };
    const auto factory = vantrel::PresetLibrary::factoryPresetNames();

    auto instance = load (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rate, blockSize);
    {
        SCOPED_TRACE ("program Room Spring");
        instance->setCurrentProgram (programOf (*instance, "Room Spring"));
        playBlocks (*instance, 20);
        vantrel::VantrelProcessor truth;
        truth.presets().loadFactory (factory.indexOf ("Room Spring"));
        expectHostSees (*instance, truth);
        EXPECT_EQ (parameter (*instance, "Feedback").getCurrentValueAsText().getFloatValue(), 66.0f);
        EXPECT_EQ (parameter (*instance, "Mix").getCurrentValueAsText().getFloatValue(), 40.0f);
    }

    // The edit comes one block after the program change. (An edit in the
    // same block as the program is kept over the program's value, but JUCE's
    // VST3 hosting delivers the two in an order that varies from run to run,
    // so that case is not pinned here.)
    vantrel::VantrelProcessor edited;
    edited.presets().loadFactory (factory.indexOf ("Room Hit"));
    vantrel::test::setParameter (edited, "mix", 20.0f);
    instance->setCurrentProgram (programOf (*instance, "Room Hit"));
    playBlocks (*instance, 1);
    parameter (*instance, "Mix").setValueNotifyingHost (edited.parameters.getParameter ("mix")->getValue());
    playBlocks (*instance, 4);
    {
        SCOPED_TRACE ("program Room Hit, then Mix 20 %");
        expectHostSees (*instance, edited);
    }

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    {
        SCOPED_TRACE ("its saved state, restored into another instance");
        auto restored = load (rate, blockSize);
        ASSERT_NE (restored, nullptr);
        restored->prepareToPlay (rate, blockSize);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        playBlocks (*restored, 4);
        expectHostSees (*restored, edited);

        // It plays what the plug-in plays with that preset and edit.
        restored->prepareToPlay (rate, blockSize);
        edited.prepareToPlay (rate, blockSize);
        auto hosted = vantrel::test::makeNoise (2, blockSize * 40, 0.25f, 5);
        auto own = hosted;
        process (*restored, hosted, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < own.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> view (own.getArrayOfWritePointers(), 2, start, blockSize);
            edited.processBlock (view, midi);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* a = hosted.getReadPointer (ch);
            const auto* b = own.getReadPointer (ch);
            const auto [where, other] = std::mismatch (a, a + own.getNumSamples(), b);
            EXPECT_EQ (where, a + own.getNumSamples()) << "channel " << ch << " differs from sample " << (where - a);
        }
    }

    {
        // The host's own state format wraps the plug-in's block, so the state
        // comes from another instance in the same host.
        SCOPED_TRACE ("a state restored over the program and the edit");
        vantrel::VantrelProcessor source;
        source.presets().loadFactory (factory.indexOf ("Warm Solid"));
        vantrel::test::setParameter (source, "feedback", 71.0f);
        auto carrier = load (rate, blockSize);
        ASSERT_NE (carrier, nullptr);
        carrier->prepareToPlay (rate, blockSize);
        carrier->setCurrentProgram (programOf (*carrier, "Warm Solid"));
        playBlocks (*carrier, 1);
        parameter (*carrier, "Feedback").setValueNotifyingHost (source.parameters.getParameter ("feedback")->getValue());
        playBlocks (*carrier, 4);
        juce::MemoryBlock carried;
        carrier->getStateInformation (carried);
        instance->setStateInformation (carried.getData(), (int) carried.getSize());
        playBlocks (*instance, 4);
        expectHostSees (*instance, source);
    }
}

// A program the host chooses is loaded, whatever the state is called: "Init"
// over a restored session of its own, and a program chosen again after it
// was edited. The second delivery of one choice (VST3 hosts send it through
// the controller and again with the next block) is still loaded only once,
// which the test above holds.
TEST_P (HostedPlugin, AChosenProgramIsAlwaysLoaded)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    const auto playBlocks = [&] (juce::AudioPluginInstance& instance, int count) { playSilence (instance, blockSize, count); };
    const auto shown = [&] (juce::AudioPluginInstance& instance, const char* id)
    {
        auto& p = parameter (instance, row (id).name);
        return shownValue (p, p.getValue(), row (id).texts);
    };
    // The plug-in tells the host its new values from its own message thread,
    // a moment later (longer on a busy machine): the host's view is read
    // once it holds the expected value, or after 5 s.
    const auto settlesAt = [&] (juce::AudioPluginInstance& instance, const char* id, float expected)
    {
        for (int waited = 0; waited < 5000 && std::abs (shown (instance, id) - expected) > 0.01f; waited += 100)
            playBlocks (instance, 1);
        return shown (instance, id);
    };

    // A session with its own sound, restored; then "Init". The host's state
    // format wraps the plug-in's block, so the session comes from another
    // instance in the same host.
    auto session = load (rate, blockSize);
    ASSERT_NE (session, nullptr);
    session->prepareToPlay (rate, blockSize);
    automate (*session, row ("feedback"), 77.0f);
    automate (*session, row ("filter"), 1.0f);
    automate (*session, row ("mix"), 80.0f);
    playBlocks (*session, 4);
    juce::MemoryBlock saved;
    session->getStateInformation (saved);

    auto instance = load (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rate, blockSize);
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    playBlocks (*instance, 4);
    ASSERT_NEAR (settlesAt (*instance, "feedback", 77.0f), 77.0f, 0.01f);

    const vantrel::VantrelProcessor fresh;
    instance->setCurrentProgram (programOf (*instance, "Init"));
    playBlocks (*instance, 4);
    for (const auto* id : { "feedback", "filter", "mix" })
    {
        const auto expected = fresh.parameters.getRawParameterValue (id)->load();
        EXPECT_NEAR (settlesAt (*instance, id, expected), expected, 0.01f) << "after Init over a restored session: " << id;
    }

    // A factory program, edited, chosen again (in an instance of its own:
    // JUCE's VST3 wrapper tells the host the values a load changed from its
    // own message thread, and one still on its way from the load above can
    // come back to the plug-in as a host edit after the next load).
    auto edited = load (rate, blockSize);
    ASSERT_NE (edited, nullptr);
    edited->prepareToPlay (rate, blockSize);
    playBlocks (*edited, 4);
    edited->setCurrentProgram (programOf (*edited, "Room Spring"));
    playBlocks (*edited, 4);
    ASSERT_NEAR (settlesAt (*edited, "mix", 40.0f), 40.0f, 0.01f);
    automate (*edited, row ("mix"), 20.0f);
    playBlocks (*edited, 4);
    ASSERT_NEAR (settlesAt (*edited, "mix", 20.0f), 20.0f, 0.01f);
    edited->setCurrentProgram (programOf (*edited, "Room Spring"));
    playBlocks (*edited, 4);
    EXPECT_NEAR (settlesAt (*edited, "mix", 40.0f), 40.0f, 0.01f) << "Room Spring chosen again kept the edit";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats),
                          [] (const testing::TestParamInfo<HostedFormat>& format)
                          { return std::string (format.param.name); });

//==========================================================================
// The LV2 bundle's Turtle as hosts read it (sordi prints it as N-Triples):
// scale points name the choices at the values that select them, and
// ranges and defaults are floats.
TEST (Lv2Metadata, DescribesEachParameterWithItsValueTypeUnitAndScalePoints)
{
    juce::ChildProcess sordi;
    const auto dsp = juce::File (VANTREL_LV2_BUNDLE).getChildFile ("dsp.ttl");
    ASSERT_TRUE (sordi.start (juce::StringArray{"sordi", "file://" + dsp.getFullPathName()}));
    juce::StringArray lines;
    lines.addLines (sordi.readAllProcessOutput());

    const juce::String lv2 ("http://lv2plug.in/ns/lv2core#");
    const auto objectsOf = [&] (const juce::String& subject, const juce::String& predicate)
    {
        juce::StringArray objects;
        const auto head = subject + " <" + predicate + "> ";
        for (const auto& line : lines)
            if (line.startsWith (head))
                objects.add (line.substring (head.length()).upToLastOccurrenceOf (" .", false, false));
        return objects;
    };

    for (const auto& row : parameterTable())
    {
        SCOPED_TRACE (row.id);
        const auto subject = "<" + lv2Uri + ":" + row.id + ">";
        // A choice's values are whole numbers (atom:Int), all others decimals.
        const bool isChoice = ! row.texts.isEmpty() && row.texts != juce::StringArray{"Off", "On"};
        const juce::String type = isChoice ? "integer" : "decimal";
        for (const auto* key : {"minimum", "maximum", "default"})
        {
            const auto objects = objectsOf (subject, lv2 + key);
            ASSERT_EQ (objects.size(), 1) << key;
            EXPECT_TRUE (objects[0].endsWith ("^^<http://www.w3.org/2001/XMLSchema#" + type + ">"))
                << key << " " << objects[0];
        }
        EXPECT_TRUE (objectsOf (subject, lv2 + "portProperty").isEmpty());

        const auto points = objectsOf (subject, lv2 + "scalePoint");
        ASSERT_EQ (points.size(), row.texts.size());
        for (const auto& point : points)
        {
            const auto label = objectsOf (point, "http://www.w3.org/2000/01/rdf-schema#label");
            const auto value = objectsOf (point, "http://www.w3.org/1999/02/22-rdf-syntax-ns#value");
            ASSERT_EQ (label.size(), 1);
            ASSERT_EQ (value.size(), 1);
            // In a choice's own units its value is its index (0 or 1 for a switch).
            EXPECT_EQ (value[0].unquoted().upToFirstOccurrenceOf ("\"", false, false).getFloatValue(),
                       (float)row.texts.indexOf (label[0].unquoted()))
                << label[0] << " at " << value[0];
        }
    }

    // Every parameter of the plug-in's table: switches hold atom:Bool values,
    // choices atom:Int and the rest atom:Float, and a parameter with a unit
    // label names that unit for the host's generic controls.
    const juce::String atom ("http://lv2plug.in/ns/ext/atom#"), units ("http://lv2plug.in/ns/extensions/units#");
    const std::map<juce::String, juce::String> unitOfLabel{{"%", "pc"}, {"ms", "ms"}, {"Hz", "hz"}, {"dB", "db"}};
    for (const auto& spec : vantrel::parameterTable())
    {
        SCOPED_TRACE (spec.id);
        const auto subject = "<" + lv2Uri + ":" + spec.id + ">";
        const auto type = spec.kind == vantrel::ParameterKind::Bool     ? "Bool"
                          : spec.kind == vantrel::ParameterKind::Choice ? "Int"
                                                                        : "Float";
        EXPECT_EQ (objectsOf (subject, "http://www.w3.org/2000/01/rdf-schema#range"),
                   juce::StringArray ("<" + atom + type + ">"));
        const juce::String label (spec.label);
        const auto unit = objectsOf (subject, units + "unit");
        if (label.isEmpty())
            EXPECT_TRUE (unit.isEmpty()) << unit.joinIntoString (" ");
        else
            EXPECT_EQ (unit, juce::StringArray ("<" + units + unitOfLabel.at (label) + ">")) << label;
    }

    // The product version, as the release's revision.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const juce::String& line)
                              { return line.contains ("<http://usefulinc.com/ns/doap#revision> \"" VANTREL_VERSION "\""); }),
               1);

    const auto plugin = "<" + lv2Uri + ">";
    EXPECT_TRUE (
        objectsOf (plugin, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type").contains ("<" + lv2 + "DelayPlugin>"));
    EXPECT_EQ (objectsOf (plugin, "http://usefulinc.com/ns/doap#license").size(), 1);
    for (const auto& line : lines)
        EXPECT_FALSE (line.contains ("<http://xmlns.com/foaf/0.1/mbox>")) << line;
}
} // namespace
