// The plug-in state: the host block, applying state trees, curve text,
// preset names and the modified mark.

#include "processor/VantrelProcessor.h"
#include "state/CurveText.h"
#include "state/ParameterTable.h"
#include "state/SafeXml.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace vantrel
{
namespace
{
float rawValue (const VantrelProcessor& processor, const char* id)
{
    // The atomic value the processor plays now, in the parameter's own units.
    return processor.parameters.getRawParameterValue (id)->load();
}

// Changes a few parameters, curve values and band states away from the defaults.
void makeNonDefault (VantrelProcessor& processor)
{
    test::setParameter (processor, "filter", 2.0f);
    test::setParameter (processor, "scale", -37.5f);
    test::setParameter (processor, "warp", 1.0f);
    test::setParameter (processor, "feedback", 61.2f);
    test::setParameter (processor, "smoothing", 450.0f);
    test::setParameter (processor, "inKey", 0.0f);
    test::setParameter (processor, "hp", 220.0f);
    test::setParameter (processor, "pingPong", 1.0f);
    test::setParameter (processor, "width", 155.5f);
    test::setParameter (processor, "output", -6.3f);

    // Values at both ends of the range and 0.00001, which needs exponent text, test the curve text
    // writer.
    processor.curves.set (0, CurveKind::Delay, 0, 0.0f);
    processor.curves.set (3, CurveKind::Pan, 7, 0.123f);
    processor.curves.set (7, CurveKind::Delay, 15, 1.0f);
    processor.curves.set (5, CurveKind::Delay, 9, 0.00001f);
    processor.curves.set (2, CurveKind::Level, 4, 0.375f);
    processor.curves.set (6, CurveKind::Decay, 12, 0.0f);
    // Bands 2 and 11 leave the other bands at their starting states.
    processor.curves.setBandState (2, BandState::Bypass);
    processor.curves.setBandState (11, BandState::Locked);
}

juce::MemoryBlock hostBlockOf (VantrelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreFrom (VantrelProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

using CurveValues = std::array<float, CurveSet::numSlots * CurveSet::numKinds * CurveSet::numBands>;

// Flattens all values in slot, kind and band order, with kinds in CurveSet::allKinds order, so
// value (slot, kind, band) sits at (slot * numKinds + kind) * numBands + band.
CurveValues curveValues (const VantrelProcessor& processor)
{
    CurveValues values {};
    size_t i = 0;
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (auto kind : CurveSet::allKinds)
            for (int band = 0; band < CurveSet::numBands; ++band)
                values[i++] = processor.curves.get (slot, kind, band);
    return values;
}

// One int per band, so whole arrays compare with a single EXPECT_EQ.
std::array<int, CurveSet::numBands> bandStates (const VantrelProcessor& processor)
{
    std::array<int, CurveSet::numBands> states {};
    for (int band = 0; band < CurveSet::numBands; ++band)
        states[(size_t) band] = (int) processor.curves.getBandState (band);
    return states;
}

// A state tree of the processor whose CURVES child carries only the given properties.
juce::ValueTree stateWithCurveProperties (const VantrelProcessor& processor,
                                          std::initializer_list<std::pair<const char*, juce::String>> properties)
{
    // Starting from the full tree keeps every PARAM entry, so applyState sees a change only in the
    // CURVES lists given.
    auto tree = processor.state().stateWithCurves();
    tree.removeChild (tree.getChildWithName ("CURVES"), nullptr);
    juce::ValueTree curvesNode ("CURVES");
    for (const auto& [name, text] : properties)
        curvesNode.setProperty (name, text, nullptr);
    // The new CURVES node replaces the removed one at the end of the children.
    tree.appendChild (curvesNode, nullptr);
    return tree;
}

TEST (PluginState, HostBlockRestoresEveryParameterCurveValueAndBandStateInAFreshProcessor)
{
    VantrelProcessor source;
    makeNonDefault (source);
    const auto block = hostBlockOf (source);

    VantrelProcessor restored;
    restoreFrom (restored, block);

    // Every parameter in the table is compared, not only those makeNonDefault changed.
    for (const auto& parameter : parameterTable())
        EXPECT_FLOAT_EQ (rawValue (restored, parameter.id), rawValue (source, parameter.id)) << parameter.id;

    EXPECT_EQ (curveValues (restored), curveValues (source));

    EXPECT_EQ (bandStates (restored), bandStates (source));
    EXPECT_TRUE (restored.state().stateWithCurves().isEquivalentTo (source.state().stateWithCurves()));
    // The source was never named, so the restored name is Init, the name a fresh processor has.
    EXPECT_EQ (restored.state().getPresetName(), "Init");
    EXPECT_TRUE (restored.state().isModified()) << "the state differs from Init";
}

// After a restart the mark says what it said when the host saved: the state
// differs from the named preset (a sync value or a curve point is enough).
TEST (PluginState, ModifiedMarkOutlivesTheHostBlockAndLoadingAPresetClearsIt)
{
    VantrelProcessor other;
    makeNonDefault (other);
    // A preset document from another processor, so loading it changes many values at once.
    const auto preset = other.state().stateWithCurves().createXml();

    // "none" changes nothing; the other two each change one value, a parameter that makeNonDefault
    // never sets and one curve point.
    const std::vector<std::pair<const char*, std::function<void (VantrelProcessor&)>>> edits{
        {"none", [] (VantrelProcessor&) {}},
        {"sync", [] (VantrelProcessor& p) { test::setParameter (p, "sync", 3.0f); }},
        {"curve", [] (VantrelProcessor& p) { p.curves.set (5, CurveKind::Delay, 2, 0.123f); }},
    };
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        VantrelProcessor source;
        source.state().loadPreset (*preset, "Loaded");
        edit (source);
        const bool modified = source.state().isModified();
        // Only the two real edits should set the mark.
        EXPECT_EQ (modified, juce::String (name) != "none");

        VantrelProcessor restored;
        restoreFrom (restored, hostBlockOf (source));
        EXPECT_EQ (restored.state().getPresetName(), "Loaded");
        // The host block carries the mark itself, since the restored processor never loaded the
        // preset.
        EXPECT_EQ (restored.state().isModified(), modified);
        // Saved again unchanged, it still says so.
        VantrelProcessor again;
        restoreFrom (again, hostBlockOf (restored));
        // A second round trip must keep the mark, so the saved mark cannot drift with each save.
        EXPECT_EQ (again.state().isModified(), modified);

        // Loading the preset again makes the current state its reference, which clears the mark.
        again.state().loadPreset (*preset, "Loaded");
        EXPECT_FALSE (again.state().isModified());
    }
}

TEST (PluginState, HostBlockIsMagicLengthOneLineXmlAndAZeroByte)
{
    VantrelProcessor processor;
    makeNonDefault (processor);
    const auto block = hostBlockOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // More than nine bytes: eight header bytes, the zero byte and at least one byte of text.
    ASSERT_GT (block.getSize(), 9u);
    // The magic word's four bytes, least significant first, as putLittleEndian writes it in
    // HostDataRobustnessTest.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);

    // Assembles the little-endian length from bytes 4 to 7.
    const auto length = (size_t) bytes[4] | ((size_t) bytes[5] << 8) | ((size_t) bytes[6] << 16) | ((size_t) bytes[7] << 24);
    // Header, text and exactly one zero byte, so the length counts the text alone.
    ASSERT_EQ (block.getSize(), 9 + length);
    EXPECT_EQ (bytes[8 + length], 0);

    const std::string text (reinterpret_cast<const char*> (bytes + 8), length);
    // No zero byte, CR or LF within the text: the XML is written on one line.
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // rfind from position 0 returning 0 is a starts-with test for the declaration and the PARAMS
    // root.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS", 0), 0u) << text.substr (0, 80);
}

TEST (PluginState, MixLockAndEditorWidthTravelInTheHostBlockButNeverInTheStateTree)
{
    VantrelProcessor source;
    source.mixLocked = true;
    source.editorWidth = 777;

    // The tree is what presets save, so these two host settings never enter a preset.
    const auto tree = source.state().stateWithCurves();
    EXPECT_FALSE (tree.hasProperty ("mixLocked"));
    EXPECT_FALSE (tree.hasProperty ("editorWidth"));

    VantrelProcessor restored;
    restoreFrom (restored, hostBlockOf (source));
    EXPECT_TRUE (restored.mixLocked.load());
    EXPECT_EQ (restored.editorWidth, 777);
    EXPECT_FALSE (restored.state().stateWithCurves().hasProperty ("mixLocked"));
    EXPECT_FALSE (restored.state().stateWithCurves().hasProperty ("editorWidth"));

    // And back to the construction values.
    VantrelProcessor plain;
    // A block from a plain processor resets both to false and 0, so the host block carries these
    // settings even at their construction values.
    restoreFrom (restored, hostBlockOf (plain));
    EXPECT_FALSE (restored.mixLocked.load());
    EXPECT_EQ (restored.editorWidth, 0);
}

//==============================================================================
struct CurveListCase
{
    const char* behaviour;
    const char* property;                   // a CURVES property: "b<slot>c<0|2|3|4>" or "state"
    juce::String text;
    std::vector<std::pair<int, float>> set; // (band, expected value); every other value stays
};

void PrintTo (const CurveListCase& c, std::ostream* os) { *os << c.behaviour; }

class AppliedCurveLists : public testing::TestWithParam<CurveListCase>
{
};

TEST_P (AppliedCurveLists, ChangeOnlyTheValuesTheyCover)
{
    // Each case sets one CURVES property and lists the bands it should change.
    const auto& c = GetParam();
    VantrelProcessor processor;
    // Every test starts with all bands in the same state, so unchanged bands are compared exactly.
    for (int band = 0; band < CurveSet::numBands; ++band)
        processor.curves.setBandState (band, BandState::Bypass);

    const auto curvesBefore = curveValues (processor);
    const auto statesBefore = bandStates (processor);

    // Only the case's property is in CURVES, so other lists are absent rather than rewritten.
    processor.state().applyState (stateWithCurveProperties (processor, { { c.property, c.text } }));

    auto expectedCurves = curvesBefore;
    auto expectedStates = statesBefore;
    const juce::String property (c.property);
    if (property == "state")
    {
        for (auto [band, value] : c.set)
            expectedStates[(size_t) band] = (int) value;
    }
    else
    {
        // One character after the 'b', so slots 0 to 9; "b5c0" gives slot 5.
        const int slot = property.substring (1, 2).getIntValue();
        // c0 maps to 0, c2 to 1, c3 to 2 and anything else, meaning c4, to 3; this expects
        // allKinds to list the kinds in that order, as curveValues indexes them by it.
        const int kind = property.endsWith ("c0") ? 0 : property.endsWith ("c2") ? 1 : property.endsWith ("c3") ? 2 : 3;
        for (auto [band, value] : c.set)
            expectedCurves[(size_t) ((slot * CurveSet::numKinds + kind) * CurveSet::numBands + band)] = value;
    }

    EXPECT_EQ (curveValues (processor), expectedCurves);
    EXPECT_EQ (bandStates (processor), expectedStates);
}

// count items 0.01, 0.02 and so on, two decimals each; 20 gives 0.01 to 0.20.
juce::String numberList (int count)
{
    juce::StringArray items;
    for (int i = 1; i <= count; ++i)
        items.add (juce::String (i * 0.01, 2));
    return items.joinIntoString (" ");
}

// The first 16 of those items, one per band: band 0 expects 0.01 and band 15 0.16.
std::vector<std::pair<int, float>> firstBandsOfNumberList()
{
    std::vector<std::pair<int, float>> set;
    for (int band = 0; band < CurveSet::numBands; ++band)
        set.push_back ({ band, (float) ((band + 1) * 0.01) });
    return set;
}

INSTANTIATE_TEST_SUITE_P (PluginState, AppliedCurveLists,
    testing::Values (
        CurveListCase { "a short list changes only the bands it holds", "b2c0", "0.5 0.25", { { 0, 0.5f }, { 1, 0.25f } } },
        CurveListCase { "two spaces in a row make an empty item that reads as 0", "b0c2", "0.5  0.7", { { 0, 0.5f }, { 1, 0.0f }, { 2, 0.7f } } },
        CurveListCase { "a list longer than 16 is cut at 16", "b5c0", numberList (20), firstBandsOfNumberList() },
        CurveListCase { "curve items are clamped between 0 and 1", "b1c2", "1.5 -3", { { 0, 1.0f }, { 1, 0.0f } } },
        CurveListCase { "a non-numeric curve item reads as 0", "b3c0", "abc 0.4", { { 0, 0.0f }, { 1, 0.4f } } },
        CurveListCase { "state items are clamped between 0 and 2", "state", "7 -1 0", { { 0, 2.0f }, { 1, 0.0f }, { 2, 0.0f } } },
        CurveListCase { "a non-numeric state item reads as 0", "state", "x 2", { { 0, 0.0f }, { 1, 2.0f } } },
        CurveListCase { "an empty list changes nothing", "b4c2", "", {} },
        CurveListCase { "a Level list is read as curve index 3", "b2c3", "0.5 0.25", { { 0, 0.5f }, { 1, 0.25f } } },
        CurveListCase { "a Decay list is read as curve index 4", "b6c4", "0 1.5", { { 0, 0.0f }, { 1, 1.0f } } }),
    [] (const testing::TestParamInfo<CurveListCase>& testInfo)
    {
        // Unlike the other name generators, characters are kept before spaces become underscores;
        // for these names the result is the same.
        return juce::String (testInfo.param.behaviour).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ").replaceCharacter (' ', '_').toStdString();
    });

TEST (PluginState, CurvesSavedWithoutLevelAndDecayLoadThemAtOneAndEveryOtherCurveAsSaved)
{
    // A state from before Level and Decay: only Delay and Pan lists. Whatever
    // the processor held before, it then plays every band at full level and
    // full feedback, as the state was made to play.
    VantrelProcessor source;
    makeNonDefault (source);
    auto old = source.state().stateWithCurves();
    auto curvesNode = old.getChildWithName ("CURVES");
    // Removes each slot's c3 and c4 lists, so the tree holds only the c0 and c2 lists of an older
    // state.
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (const char* index : { "c3", "c4" })
            curvesNode.removeProperty (juce::Identifier ("b" + juce::String (slot) + index), nullptr);

    VantrelProcessor loaded;
    makeNonDefault (loaded);
    // A Level value of 0.1 makes the reset to 1 visible in slot 0, band 0.
    loaded.curves.set (0, CurveKind::Level, 0, 0.1f);
    loaded.state().applyState (old);

    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (int band = 0; band < CurveSet::numBands; ++band)
        {
            EXPECT_EQ (loaded.curves.get (slot, CurveKind::Level, band), 1.0f);
            EXPECT_EQ (loaded.curves.get (slot, CurveKind::Decay, band), 1.0f);
            EXPECT_EQ (loaded.curves.get (slot, CurveKind::Delay, band), source.curves.get (slot, CurveKind::Delay, band));
            EXPECT_EQ (loaded.curves.get (slot, CurveKind::Pan, band), source.curves.get (slot, CurveKind::Pan, band));
        }

    // Saved again, the state carries both new lists, after each slot's Pan.
    const auto saved = loaded.state().stateWithCurves().getChildWithName ("CURVES");
    // Sixteen ones, one per band, for slot 0's Level list.
    EXPECT_EQ (saved.getProperty ("b0c3").toString(), "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
    // Property 3 is b0c4, so slot 0's four lists come first, in the order c0, c2, c3, c4.
    EXPECT_EQ (saved.getPropertyName (3).toString(), "b0c4");
    EXPECT_FALSE (saved.hasProperty ("b0c1"));
}

TEST (PluginState, ALevelOrDecayEditSetsTheModifiedMarkAndSettingItBackClearsIt)
{
    VantrelProcessor processor;
    // The current state, with all Level and Decay values at 1, becomes the reference for the mark.
    processor.state().markStateAsReference();
    for (auto kind : { CurveKind::Level, CurveKind::Decay })
    {
        processor.curves.set (4, kind, 9, 0.25f);
        EXPECT_TRUE (processor.state().isModified());
        // Back at 1, the value equals the reference again, so the mark clears without any other
        // step.
        processor.curves.set (4, kind, 9, 1.0f);
        EXPECT_FALSE (processor.state().isModified());
    }
}

//==============================================================================
TEST (PluginState, TreeWhoseRootIsNotParamsChangesNothing)
{
    VantrelProcessor other;
    makeNonDefault (other);
    juce::ValueTree foreign ("NOTPARAMS");
    // Same properties and children as a valid state; only the root's type differs.
    foreign.copyPropertiesAndChildrenFrom (other.state().stateWithCurves(), nullptr);

    VantrelProcessor processor;
    const auto before = processor.state().stateWithCurves().toXmlString();
    processor.state().applyState (foreign);
    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), before);
}

TEST (PluginState, MissingParametersLoadAtTheirDefaultsAndAreSavedLast)
{
    VantrelProcessor processor;
    test::setParameter (processor, "pingPong", 1.0f);
    test::setParameter (processor, "width", 30.0f);
    test::setParameter (processor, "mix", 80.0f);

    auto tree = processor.state().stateWithCurves();
    for (const char* id : { "pingPong", "width" })
        tree.removeChild (tree.getChildWithProperty ("id", id), nullptr);
    // numParameters PARAM entries plus CURVES, minus the two removed.
    ASSERT_EQ (tree.getNumChildren(), numParameters + 1 - 2);

    processor.state().applyState (tree);
    // pingPong and width were set to 1 and 30 above but now play 0 and 100, so missing entries
    // load at their defaults rather than keeping the old values.
    EXPECT_EQ (rawValue (processor, "pingPong"), 0.0f);
    EXPECT_EQ (rawValue (processor, "width"), 100.0f);
    EXPECT_EQ (rawValue (processor, "mix"), 80.0f);

    const auto saved = processor.state().stateWithCurves();
    ASSERT_EQ (saved.getNumChildren(), numParameters + 1);
    // The two missing parameters are written after the present ones, pingPong then width, just
    // before CURVES.
    EXPECT_EQ (saved.getChild (numParameters - 2).getProperty ("id").toString(), "pingPong");
    EXPECT_EQ (saved.getChild (numParameters - 1).getProperty ("id").toString(), "width");
    EXPECT_TRUE (saved.getChild (numParameters).hasType ("CURVES"));
}

TEST (PluginState, CurveValuesAreWrittenAsTheShortestTextThatReadsBackExactly)
{
    // Values that need an exponent, nine significant digits or none at all, plus a sum that is not
    // on the 0.001 grid.
    const std::array<float, 9> values { 0.1f, 0.00001f, 1.0f / 3.0f, 0.0f, 1.0f, 0.056f, 0.999f, 0.001f, 0.1f + 1.0f / 30.0f };

    VantrelProcessor processor;
    for (int band = 0; band < (int) values.size(); ++band)
        processor.curves.set (6, CurveKind::Pan, band, values[(size_t) band]);

    const auto text = processor.state().stateWithCurves().getChildWithName ("CURVES").getProperty ("b6c2").toString();
    // 1/3 needs nine digits, 0.33333334, to read back as the same float; the seven trailing 0.5
    // values are bands 9 to 15, which were not set.
    EXPECT_EQ (text, "0.1 1e-05 0.33333334 0 1 0.056 0.999 0.001 0.13333334" + juce::String::repeatedString (" 0.5", 7));
}

// Every value on the editor's 0.001 grid keeps its three-decimal text, and
// arbitrary values read back as the same float.
TEST (PluginState, CurveValueTextReadsBackExactlyAndKeepsGridValuesShort)
{
    for (int step = 0; step <= 1000; ++step)
    {
        // 1001 grid values from 0 to 1.
        const float value = (float) step / 1000.0f;
        const auto text = formatCurveValue (value);
        EXPECT_EQ (parseCurveValue (text), value) << text;
        // The expected text is the three-decimal form without trailing zeros: step 50 gives
        // "0.050" and then "0.05", step 1000 gives "1.000" and then "1".
        EXPECT_EQ (text, juce::String (step / 1000.0, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")) << step;
    }

    // A fixed seed makes the 100000 values the same on every run; ASSERT stops at the first value
    // that reads back differently.
    juce::Random random (12);
    for (int i = 0; i < 100000; ++i)
    {
        const float value = random.nextFloat();
        ASSERT_EQ (parseCurveValue (formatCurveValue (value)), value) << formatCurveValue (value);
    }
}

// A saved session sounds exactly as it did before saving: the state read into
// a second processor renders bit for bit the same.
class SavedStateRendersIdentically : public testing::TestWithParam<const char*>
{
};

TEST_P (SavedStateRendersIdentically, InASecondProcessor)
{
    // Both processors use the same sample rate and block size, so only the restored state can make
    // them differ.
    auto original = test::makePreparedProcessor (48000.0, 512);
    if (juce::String (GetParam()) == "after an interpolation between slots 1 and 8")
    {
        // The options menu's interpolation: single precision, not on the grid.
        for (int band = 0; band < CurveSet::numBands; ++band)
        {
            // Slots 0 and 7 hold the end points and slots 1 to 6 the float interpolation between
            // them; band 0 puts about 0.138571 in slot 1, a value off the 0.001 grid.
            const float a = 0.013f * (float) band, z = 0.97f - 0.05f * (float) band;
            original->curves.set (0, CurveKind::Delay, band, a);
            original->curves.set (7, CurveKind::Delay, band, z);
            for (int j = 1; j < 7; ++j)
                original->curves.set (j, CurveKind::Delay, band, (z - a) * (float) j / 7.0f + a);
        }
        test::setParameter (*original, "morph", 37.5f);
        test::setParameter (*original, "inKey", 0.0f);
    }

    auto restored = test::makePreparedProcessor (48000.0, 512);
    restoreFrom (*restored, hostBlockOf (*original));

    auto a = test::makeNoise (2, 72000, 0.5f, 3);
    // The same noise goes into both processors, so any difference in output comes from the state.
    auto b = a;
    test::processInBlocks (*original, a, 512);
    test::processInBlocks (*restored, b, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (PluginState, SavedStateRendersIdentically,
    testing::Values ("at the defaults", "after an interpolation between slots 1 and 8"),
    [] (const testing::TestParamInfo<const char*>& testInfo)
    {
        // Only lower-case letters, digits and underscores are kept in the test name.
        return juce::String (testInfo.param).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_").toStdString();
    });

TEST (PluginState, LoadedPresetIsNamedByThePassedNameNotByItsDocument)
{
    VantrelProcessor other;
    makeNonDefault (other);
    other.state().setPresetName ("Name In File");
    const auto xml = other.state().stateWithCurves().createXml();

    VantrelProcessor processor;
    // The name passed wins over "Name In File" saved in the document.
    processor.state().loadPreset (*xml, "Chosen Name");
    EXPECT_EQ (processor.state().getPresetName(), "Chosen Name");
    EXPECT_EQ (rawValue (processor, "width"), rawValue (other, "width"));
    // A freshly loaded preset is its own reference, so the mark is clear.
    EXPECT_FALSE (processor.state().isModified());
}

TEST (PluginState, ModifiedMarkFollowsDifferencesFromTheLoadedPreset)
{
    VantrelProcessor other;
    makeNonDefault (other);
    test::setParameter (other, "feedback", 33.6f);
    const auto xml = other.state().stateWithCurves().createXml();

    VantrelProcessor processor;
    processor.state().loadPreset (*xml, "Loaded");
    EXPECT_FALSE (processor.state().isModified());

    // The value read back after loading, not the 33.6 that was set, is what the reference holds,
    // so setting it back matches exactly.
    const float loadedFeedback = rawValue (processor, "feedback");
    test::setParameter (processor, "feedback", 80.0f);
    EXPECT_TRUE (processor.state().isModified());
    test::setParameter (processor, "feedback", loadedFeedback);
    EXPECT_FALSE (processor.state().isModified());

    const float loadedPan = processor.curves.get (3, CurveKind::Pan, 7);
    processor.curves.set (3, CurveKind::Pan, 7, 0.9f);
    EXPECT_TRUE (processor.state().isModified());
    processor.curves.set (3, CurveKind::Pan, 7, loadedPan);
    EXPECT_FALSE (processor.state().isModified());

    // makeNonDefault changed only bands 2 and 11, so Locked on band 4 differs from the loaded
    // preset.
    processor.curves.setBandState (4, BandState::Locked);
    EXPECT_TRUE (processor.state().isModified());
}

// Names are free text: markup characters, control characters and letters
// beyond ASCII are written as references or UTF-8 and read back unchanged,
// through the host block and through a preset file's indented, wrapped form.
TEST (PluginState, PresetNamesWithMarkupControlAndNonAsciiCharactersSurviveEveryRoute)
{
    // Markup characters, a tab, CR LF, two letters beyond ASCII and a literal "&amp;" that must
    // not turn into '&'.
    const auto name = juce::String::fromUTF8 ("A&B <C> \"D\" 'E'\tF\r\nG \xc3\x9c\xe2\x98\x83 &amp;");

    VantrelProcessor source;
    source.state().setPresetName (name);

    VantrelProcessor viaHost;
    restoreFrom (viaHost, hostBlockOf (source));
    EXPECT_EQ (viaHost.state().getPresetName(), name);

    const auto file = juce::File::createTempFile (".vtpreset");
    // writeTo uses JUCE's default indented, line-wrapped layout, the form of a preset file.
    ASSERT_TRUE (source.state().stateWithCurves().createXml()->writeTo (file));
    const auto xml = parseUntrustedXmlFile (file);
    // The file is deleted before the null check, so it is removed even when parsing fails.
    file.deleteFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), name);
}

TEST (PluginState, FreshProcessorIsNamedInitAndUnmodified)
{
    VantrelProcessor processor;
    EXPECT_EQ (processor.state().getPresetName(), "Init");
    EXPECT_FALSE (processor.state().isModified());
    // Init is reported while the tree has no presetName property, so an unnamed state saves
    // without a name.
    EXPECT_FALSE (processor.state().stateWithCurves().hasProperty ("presetName"));
}

} // namespace
} // namespace vantrel
