// The preset library: factory and user lists, stepping, loading and saving.
// Every test uses its own temporary user folder.

#include "processor/VantrelProcessor.h"
#include "state/ParameterTable.h"
#include "state/PresetLibrary.h"
#include "state/SafeXml.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel
{
namespace
{
float rawValue (const VantrelProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Each test builds a fresh processor and a library bound to a user folder under a uniquely named
// temporary root. Nothing creates that folder until a test or the library writes to it, so tests
// can check whether it was made.
class PresetLibraryTest : public testing::Test
{
protected:
    // Many tests never touch the disk, so the root may be missing. Removing it when present keeps
    // runs from seeing each other's files.
    void TearDown() override
    {
        if (root.exists())
            root.deleteRecursively();
    }

    // Writes a preset file whose document carries another name than its file.
    juce::File writeUserPreset (const juce::String& fileName, float mixValue = 50.0f)
    {
        // A separate processor writes the file, so the fixture's processor keeps its own state
        // until the test loads something.
        VantrelProcessor source;
        test::setParameter (source, "mix", mixValue);
        // The document's name differs from every file name used here. Tests that expect entries
        // named "A", "b" and so on therefore show that the list takes the name from the file, not
        // from the document.
        source.state().setPresetName ("Name In Document");
        // The helper runs once per preset into the same folder, so creating a folder that already
        // exists must still report success.
        EXPECT_TRUE (userFolder.createDirectory().wasOk());
        const auto file = userFolder.getChildFile (fileName);
        // EXPECT rather than ASSERT is used because gtest's ASSERT macros cannot appear in a
        // function that returns a value.
        EXPECT_TRUE (source.state().stateWithCurves().createXml()->writeTo (file));
        return file;
    }

    // The random Uuid keeps concurrent or repeated runs from sharing a folder.
    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("vantrel-preset-test-" + juce::Uuid().toString());
    const juce::File userFolder = root.getChildFile ("Presets");
    VantrelProcessor processor;
    // The library holds the processor's state, so the processor must be declared, and therefore
    // constructed, before it.
    PresetLibrary library { processor.state(), userFolder };
};

TEST_F (PresetLibraryTest, FactoryPresetsAreTheFortySevenNamesInNaturalCaseBlindOrder)
{
    const juce::StringArray expected {
        "Bubble Drums", "Caos Drumk", "Clean Chill", "Clean Radio", "Dark Room PP",
        "Ghosty", "Init Only PAN", "Lazer Luv", "Low Driver", "Meow Transient Dist",
        "Metal Dark Room", "Resonator Blend", "Resonator Split", "Resonator Subtle", "Resonator Tonka",
        "Resonator Warm Heavy", "Room Clean", "Room Clean Caos", "Room Coder", "Room Damper",
        "Room Hell", "Room Hit", "Room Quendle", "Room Radio", "Room Road",
        "Room Spring", "Room Tube", "Room Tube Duo", "Unreal Angel", "Unreal Call",
        "Unreal Dist", "Unreal Falling", "Unreal Forsaken", "Unreal High", "Unreal Sartunal",
        "Unreal Scream", "Unreal Tribal", "Unreal Voices", "Warm Beast", "Warm Black Room",
        "Warm Hellish", "Warm Kill Bass", "Warm Solid",
        // Added later; their names sort after the first 43, which keep their places.
        "Yard Decay Split", "Yard Level Spotlight", "Zephyr Drift", "Zephyr Freeze Bed"
    };
    // Guards the literal itself, so a dropped or doubled name fails here rather than as a
    // confusing list mismatch below.
    ASSERT_EQ (expected.size(), 47);

    const auto& names = PresetLibrary::factoryPresetNames();
    EXPECT_EQ (names, expected) << names.joinIntoString (" | ");
    // Natural order puts a name before any longer name it prefixes: "Room Clean" before "Room
    // Clean Caos", and "Room Tube" before "Room Tube Duo".
    EXPECT_LT (names.indexOf ("Room Clean"), names.indexOf ("Room Clean Caos"));
    EXPECT_LT (names.indexOf ("Room Tube"), names.indexOf ("Room Tube Duo"));
}

TEST_F (PresetLibraryTest, WithoutAUserFolderTheListHoldsExactlyTheFactoryPresets)
{
    // With no folder on disk, the listing must still work and, as checked at the end, must not
    // create the folder.
    ASSERT_FALSE (userFolder.exists());
    const auto entries = library.entries();

    // In the menu's order: the groups in the order of their first preset,
    // "More" last, each in list order.
    ASSERT_EQ (entries.size(), 47u);
    juce::StringArray names, groups;
    for (const auto& entry : entries)
    {
        EXPECT_TRUE (entry.factory);
        EXPECT_EQ (entry.group, PresetLibrary::factoryGroupOf (entry.name));
        names.add (entry.name);
        // addIfNotAlreadyThere records each group once, at its first appearance. The result is
        // therefore the group order the entries actually use.
        groups.addIfNotAlreadyThere (entry.group);
    }
    // "Bubble Drums" is first alphabetically but falls in "More", and "More" goes last. So
    // "Resonator" leads because "Resonator Blend" is the first grouped name in the list.
    EXPECT_EQ (groups, juce::StringArray ({ "Resonator", "Room", "Unreal", "Warm", "More" }));
    // Within each group, the entries must keep the factory list's own order, not some other sort.
    for (const auto& group : groups)
    {
        juce::StringArray inList, inEntries;
        for (const auto& name : PresetLibrary::factoryPresetNames())
            if (PresetLibrary::factoryGroupOf (name) == group)
                inList.add (name);
        for (const auto& entry : entries)
            if (entry.group == group)
                inEntries.add (entry.name);
        EXPECT_EQ (inEntries, inList) << group;
    }
    // The first entry is "Resonator Blend", not the alphabetically first "Bubble Drums", because
    // the grouped presets come before "More".
    EXPECT_EQ (names[0], "Resonator Blend");
    EXPECT_EQ (names[46], "Zephyr Freeze Bed");
    EXPECT_FALSE (userFolder.exists());
}

TEST_F (PresetLibraryTest, UserPresetsFollowTheFactoryOnesInCaseBlindOrderAndOnlyDirectPresetFilesCount)
{
    // "My.Take" checks that only the final extension is stripped, so the inner dot stays in the
    // name.
    for (const char* name : { "b.vtpreset", "A.vtpreset", "c.vtpreset", "My.Take.vtpreset" })
        writeUserPreset (name);

    // None of these count: a file with another extension, a folder whose name ends in the preset
    // extension, and a preset inside a subfolder.
    ASSERT_TRUE (userFolder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    ASSERT_TRUE (userFolder.getChildFile ("x.vtpreset").createDirectory().wasOk());
    ASSERT_TRUE (userFolder.getChildFile ("sub").createDirectory().wasOk());
    writeUserPreset ("sub/inner.vtpreset");

    const auto entries = library.entries();
    // 51 entries are the 47 factory presets plus the four direct preset files. The user names
    // follow in case-blind order: A, b, c, My.Take.
    ASSERT_EQ (entries.size(), 51u);
    const juce::StringArray expectedUsers { "A", "b", "c", "My.Take" };
    for (int i = 0; i < expectedUsers.size(); ++i)
    {
        EXPECT_EQ (entries[(size_t) (47 + i)].name, expectedUsers[i]);
        EXPECT_FALSE (entries[(size_t) (47 + i)].factory);
    }
    EXPECT_EQ (library.userPresetFiles().size(), 4);
}

// A user preset that exists but cannot be loaded is refused at once (a pipe
// or a device is never waited on or read without end), leaves the state as it
// was, and says what is wrong with it.
TEST_F (PresetLibraryTest, UnloadablePresetFilesLeaveTheStateAndSayWhy)
{
    ASSERT_TRUE (userFolder.createDirectory().wasOk());
    const auto at = [this] (const char* name) { return userFolder.getChildFile (name).getFullPathName(); };
    ASSERT_TRUE (userFolder.getChildFile ("Text.vtpreset").replaceWithText ("just words"));
    // One byte over maxXmlBytes, so the size check must refuse the file before any parsing.
    ASSERT_TRUE (userFolder.getChildFile ("Huge.vtpreset").replaceWithData (std::string (maxXmlBytes + 1, ' ').data(), maxXmlBytes + 1));
    // A FIFO with no writer would block a plain read. Refusing it at once shows the type of file
    // is checked before it is opened.
    ASSERT_EQ (::mkfifo (at ("Pipe.vtpreset").toRawUTF8(), 0600), 0);
    // A link to an endless device would otherwise be read without end.
    ASSERT_EQ (::symlink ("/dev/zero", at ("Zero.vtpreset").toRawUTF8()), 0);
    // The link target "gone" is never created, so this link dangles.
    ASSERT_EQ (::symlink (at ("gone").toRawUTF8(), at ("Gone.vtpreset").toRawUTF8()), 0);

    test::setParameter (processor, "mix", 12.0f);
    processor.state().setPresetName ("Before");
    // A snapshot taken before the loop lets each refused load be compared against the untouched
    // state.
    const auto before = processor.state().stateWithCurves().toXmlString();

    struct Case
    {
        const char* name;
        const char* problem;
    };
    for (const auto& c : { Case { "Text", "is not well-formed UTF-8 XML" },
                           Case { "Huge", "is larger than 4 MiB" },
                           Case { "Pipe", "is not a regular file" },
                           Case { "Zero", "is not a regular file" },
                           Case { "Gone", "is a link to a file that does not exist" } })
    {
        juce::String problem;
        EXPECT_FALSE (library.loadByName (c.name, &problem)) << c.name;
        // Every message has the form "preset file <full path> <problem>". The path is built with
        // the ".vtpreset" extension added to the case name.
        EXPECT_EQ (problem, "preset file " + userFolder.getChildFile (juce::String (c.name) + ".vtpreset").getFullPathName() + " " + c.problem);
        EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), before) << c.name;
    }

    // Starting from "stale" proves that loadByName clears the problem text when the name simply
    // has no file.
    juce::String problem = "stale";
    EXPECT_FALSE (library.loadByName ("Nothing Here", &problem));
    EXPECT_TRUE (problem.isEmpty()) << "a preset that does not exist is no file problem";
}

//==============================================================================
struct StepCase
{
    // Also used, with spaces turned into underscores, as the generated test name.
    const char* behaviour;
    std::vector<const char*> userFiles;
    const char* current;     // the preset name before stepping
    bool currentIsUserFile;  // loaded from the user file of that name rather than just named
    // Positive steps forward and negative steps back; the cases use only +1 and -1.
    int delta;
    const char* expected;
};

// gtest calls this to print a parameter in failure output, so the behaviour text is shown instead
// of raw bytes.
void PrintTo (const StepCase& c, std::ostream* os) { *os << c.behaviour; }

class PresetStepping : public PresetLibraryTest, public testing::WithParamInterface<StepCase>
{
};

TEST_P (PresetStepping, LoadsTheNeighbouringEntry)
{
    const auto& c = GetParam();
    // Mix 77 marks user files, so a loaded user preset can be told apart from a factory preset of
    // the same name.
    for (const char* name : c.userFiles)
        writeUserPreset (juce::String (name) + ".vtpreset", 77.0f);

    if (c.currentIsUserFile)
    {
        // Loading the actual file, rather than only setting the name, tells the library that the
        // user entry is current. The last case depends on this because its name is shared.
        ASSERT_TRUE (library.loadFile (userFolder.getChildFile (juce::String (c.current) + ".vtpreset")));
    }
    else
    {
        processor.state().setPresetName (c.current);
    }
    // Confirms the starting point, so a failure below is due to stepping and not to the setup.
    ASSERT_EQ (processor.state().getPresetName(), juce::String (c.current));

    library.step (c.delta);
    EXPECT_EQ (processor.state().getPresetName(), juce::String (c.expected));
    // A stepped-to preset is loaded fresh, so the state must be unmodified.
    EXPECT_FALSE (processor.state().isModified());

    // Only names among this case's user files can have come from a user file. All others must be
    // factory presets.
    const bool expectUserPreset = std::any_of (c.userFiles.begin(), c.userFiles.end(), [&] (const char* n)
                                               { return juce::String (n) == c.expected; });
    if (expectUserPreset)
    {
        EXPECT_EQ (rawValue (processor, "mix"), 77.0f); // the user file, not the factory preset of that name
    }
}

// "Warm Solid" is the last of the Warm group. Since More comes after Warm in the menu, the next
// entry is More's first preset, "Bubble Drums". "Zephyr Freeze Bed" is last overall only when no
// user presets follow it.
INSTANTIATE_TEST_SUITE_P (PresetLibrary, PresetStepping,
    testing::Values (
        StepCase { "next from an unknown name is the first entry", {}, "Nowhere", false, +1, "Resonator Blend" },
        StepCase { "previous from an unknown name is the last entry", {}, "Nowhere", false, -1, "Zephyr Freeze Bed" },
        StepCase { "next from the last factory preset wraps to the first", {}, "Zephyr Freeze Bed", false, +1, "Resonator Blend" },
        StepCase { "previous from the first entry wraps to the last", {}, "Resonator Blend", false, -1, "Zephyr Freeze Bed" },
        StepCase { "next steps across a group as the menu does", {}, "Warm Solid", false, +1, "Bubble Drums" },
        StepCase { "next from the last factory preset goes to the first user preset", { "Mine", "Zeta" }, "Zephyr Freeze Bed", false, +1, "Mine" },
        StepCase { "next from the last user preset wraps to the first entry", { "Mine", "Zeta" }, "Zeta", true, +1, "Resonator Blend" },
        StepCase { "previous from the first entry goes to the last user preset", { "Mine", "Zeta" }, "Resonator Blend", false, -1, "Zeta" },
        StepCase { "a user preset named like a factory one steps on from its own place", { "Alpha", "Room Hit", "Zeta" }, "Room Hit", true, +1, "Zeta" }),
    [] (const testing::TestParamInfo<StepCase>& testInfo)
    {
        // gtest allows only letters, digits and underscores in parameter names. Every behaviour
        // text here uses only letters and spaces, so replacing spaces is enough.
        return juce::String (testInfo.param.behaviour).replaceCharacter (' ', '_').toStdString();
    });

//==============================================================================
TEST_F (PresetLibraryTest, EveryFactoryPresetLoadsUnderItsListName)
{
    const auto& names = PresetLibrary::factoryPresetNames();
    // factoryPresets and factoryPresetNames must line up one to one, or loadFactory(i) would load
    // a preset under the wrong name.
    ASSERT_EQ ((int) PresetLibrary::factoryPresets().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
    {
        // Changing mix before each load leaves the state modified. The check after the load then
        // proves that loading clears the flag.
        test::setParameter (processor, "mix", 13.0f);
        EXPECT_TRUE (library.loadFactory (i)) << names[i];
        EXPECT_EQ (processor.state().getPresetName(), names[i]);
        EXPECT_FALSE (processor.state().isModified()) << names[i];
    }
}

TEST_F (PresetLibraryTest, FactoryPresetsLoadTheirStoredParameterValues)
{
    // A NaN in a row marks a value the preset file lacks. The loop below expects that parameter's
    // table default instead.
    constexpr float absent = std::numeric_limits<float>::quiet_NaN(); // not in the file: the default applies

    struct Row
    {
        const char* name;
        // Positions follow parameterTable order, so values[i] pairs with table[i].
        std::array<float, numParameters> values; // filter .. output, in host order (the first 15)
    };
    const std::array<Row, 4> rows { {
        { "Init Only PAN", { 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 100.0f, 100.0f, 0.0f } },
        { "Bubble Drums", { 2.0f, 11.2f, 0.0f, 0.0f, 0.0f, 33.6f, 99.0f, 1.0f, 0.0f, 0.0f, 26.0f, 1.0f, 45.6f, 100.0f, 2.7f } },
        { "Resonator Subtle", { 2.0f, 27.1f, 0.0f, 1.0f, 1.0f, 58.0f, 295.0f, 0.0f, 8.23f, 0.0f, 10.0f, 0.0f, 133.5f, 1.0f, -1.3f } },
        { "Metal Dark Room", { 1.0f, 41.7f, 1.0f, 0.0f, 0.0f, 64.6f, 74.0f, 1.0f, 36.06f, 0.0f, 44.0f, absent, absent, 42.0f, 0.0f } },
    } };

    const auto& table = parameterTable();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Setting these before every load means a parameter the preset does not store shows
        // whether it was reset to its default, rather than left from the previous load.
        test::setParameter (processor, "pingPong", 1.0f);
        test::setParameter (processor, "width", 180.0f);

        ASSERT_TRUE (library.loadByName (row.name));
        EXPECT_EQ (processor.state().getPresetName(), juce::String (row.name));
        for (size_t i = 0; i < table.size(); ++i)
        {
            // The rows list the first 15; presets of the first set store nothing later.
            const bool stored = i < 15 && ! std::isnan (row.values[i]);
            const float expected = stored ? row.values[i] : table[i].defaultValue;
            // A tolerance of 1e-3 absorbs float rounding of stored decimals such as 8.23 and
            // 36.06.
            EXPECT_NEAR (rawValue (processor, table[i].id), expected, 1.0e-3f) << table[i].id;
        }
    }
}

//==============================================================================
struct SaveCase
{
    const char* behaviour;
    juce::String typed;
    juce::String expectedFileName;
    juce::String expectedPresetName;
};

void PrintTo (const SaveCase& c, std::ostream* os) { *os << c.behaviour; }

class PresetSaving : public PresetLibraryTest, public testing::WithParamInterface<SaveCase>
{
};

TEST_P (PresetSaving, WritesOneFileNamedSafelyAndNamesTheState)
{
    const auto& c = GetParam();
    // Changing a parameter leaves the state modified, so the later check shows that saving clears
    // the flag.
    test::setParameter (processor, "feedback", 44.4f);

    const auto result = library.save (c.typed);

    EXPECT_EQ (result.status, PresetLibrary::SaveResult::saved);
    EXPECT_EQ (result.file, userFolder.getChildFile (c.expectedFileName));
    EXPECT_EQ (processor.state().getPresetName(), c.expectedPresetName);
    EXPECT_FALSE (processor.state().isModified());

    // A non-recursive listing of files and folders must find exactly one item. This proves the
    // save left no extra or temporary file behind.
    const auto files = userFolder.findChildFiles (juce::File::findFilesAndDirectories, false);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getFileName(), c.expectedFileName);

    // Reading the written file back confirms the document itself carries the trimmed preset name,
    // not only the in-memory state.
    const auto xml = juce::parseXML (files[0]);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), c.expectedPresetName);
}

// Sixty-four characters is the longest accepted name, while the refusal test uses 65. Punctuation
// outside the refused set passes into the file name unchanged.
INSTANTIATE_TEST_SUITE_P (PresetLibrary, PresetSaving,
    testing::Values (
        SaveCase { "surrounding spaces are trimmed", "  My Take  ", "My Take.vtpreset", "My Take" },
        SaveCase { "the file is named exactly as the preset", "Dub #2, take @home; ^up", "Dub #2, take @home; ^up.vtpreset",
                   "Dub #2, take @home; ^up" },
        SaveCase { "a name of the longest length is kept whole", juce::String::repeatedString ("n", 64),
                   juce::String::repeatedString ("n", 64) + ".vtpreset", juce::String::repeatedString ("n", 64) }),
    [] (const testing::TestParamInfo<SaveCase>& testInfo)
    {
        return juce::String (testInfo.param.behaviour).replaceCharacter (' ', '_').toStdString();
    });

// A name that a file could not carry as shown is refused whole, with a reason,
// and nothing is written or renamed.
TEST_F (PresetLibraryTest, NamesThatBreakTheRuleAreRefusedWithAReason)
{
    test::setParameter (processor, "mix", 10.0f);
    // Covers path separators, characters that common file systems reject, dot names, overlength
    // names, a tab, C1 controls, direction controls and a name whose UTF-8 form is too long.
    for (const auto& name : juce::StringArray { "a/b", "a\\b", "x:y", "what?", "say \"hi\"", "<>", "a|b", "..", ".hidden",
                                     juce::String::repeatedString ("n", 65), "tab\there",
                                     // C1 controls, a direction override, and 64 emoji (a 265-byte file name)
                                     juce::String::charToString (0x85) + "next line", "csi" + juce::String::charToString (0x9b) + "2J",
                                     "evil" + juce::String::charToString (0x202e) + "vaw.exe",
                                     "a" + juce::String::charToString (0x2066) + "isolated",
                                     juce::String::repeatedString (juce::String::charToString (0x1f3b8), 64) })
    {
        const auto result = library.save (name);
        EXPECT_EQ (result.status, PresetLibrary::SaveResult::invalidName) << name;
        EXPECT_TRUE (result.message.isNotEmpty()) << name;
        // save trims before judging, so the message must equal nameProblem applied to the trimmed
        // name.
        EXPECT_EQ (PresetLibrary::nameProblem (name.trim()), result.message) << name;
    }
    // A refused name must not even create the folder.
    EXPECT_FALSE (root.exists());
    // "Init" is the name a fresh processor starts with, which shows the refusal did not rename the
    // state.
    EXPECT_EQ (processor.state().getPresetName(), "Init");

    // Each reason names what is wrong; a name just inside the byte limit is taken.
    EXPECT_EQ (PresetLibrary::nameProblem ("evil" + juce::String::charToString (0x202e) + "vaw.exe"),
               "A name cannot hold characters that change the direction of text.");
    // Each of these characters is above U+FFFF, so it takes 4 bytes in UTF-8: 64 × 4 = 256, plus 9
    // for ".vtpreset", makes 265.
    EXPECT_EQ (PresetLibrary::nameProblem (juce::String::repeatedString (juce::String::charToString (0x1f3b8), 64)),
               "This name makes a file name of 265 bytes, and files can have at most 255: use fewer characters, or plainer ones.");
    // 61 × 4 + 2 = 246 bytes, plus 9 for the extension, is exactly 255. That is still accepted, so
    // the problem text is empty.
    EXPECT_EQ (PresetLibrary::nameProblem (juce::String::repeatedString (juce::String::charToString (0x1f3b8), 61) + "ab"),
               "");
}

TEST_F (PresetLibraryTest, SavingAnExistingNameReplacesItsFile)
{
    test::setParameter (processor, "mix", 10.0f);
    const auto first = library.save ("Take");
    ASSERT_EQ (first.status, PresetLibrary::SaveResult::saved);
    // Keeping the first text lets the second save be shown to replace the content, not leave it
    // unchanged.
    const auto firstText = first.file.loadFileAsString();

    test::setParameter (processor, "mix", 90.0f);
    const auto second = library.save ("Take");
    ASSERT_EQ (second.status, PresetLibrary::SaveResult::saved);

    EXPECT_EQ (second.file, first.file);
    EXPECT_NE (second.file.loadFileAsString(), firstText);
    // The same name overwrites in place, so the folder still holds a single item.
    EXPECT_EQ (userFolder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);

    test::setParameter (processor, "mix", 30.0f);
    // Mix is moved to 30 first, so reading 90 after the load proves the second save's content is
    // what is on disk.
    ASSERT_TRUE (library.loadByName ("Take"));
    EXPECT_EQ (rawValue (processor, "mix"), 90.0f);
}

TEST_F (PresetLibraryTest, SavingABlankNameChangesNothing)
{
    test::setParameter (processor, "mix", 10.0f);
    const auto stateBefore = processor.state().stateWithCurves().toXmlString();

    // Only spaces and a tab, so nothing is left after trimming.
    const auto result = library.save ("   \t ");

    EXPECT_EQ (result.status, PresetLibrary::SaveResult::nothingToSave);
    EXPECT_FALSE (root.exists());
    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), stateBefore);
    EXPECT_EQ (processor.state().getPresetName(), "Init");
    // Nothing was saved, so the change to mix still counts as unsaved.
    EXPECT_TRUE (processor.state().isModified());
}

TEST_F (PresetLibraryTest, SavingIntoAFolderThatCannotBeMadeFailsButKeepsTheNewName)
{
    // The folder would have to be created below a regular file.
    ASSERT_TRUE (root.createDirectory().wasOk());
    // A regular file stands where a folder is needed, so the presets folder below it can never be
    // created.
    const auto blocker = root.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
    const auto unreachable = blocker.getChildFile ("Presets");

    // A second library on the same state, pointed at the unreachable folder. The fixture's library
    // and folder stay unused.
    PresetLibrary blockedLibrary (processor.state(), unreachable);
    const auto result = blockedLibrary.save ("New Sound");

    EXPECT_EQ (result.status, PresetLibrary::SaveResult::failed);
    EXPECT_EQ (result.message, "Could not create the presets folder " + unreachable.getFullPathName() + ": "
                                   + blocker.getFullPathName() + " is a file, not a folder.");
    // The state takes the new name even though writing failed. It stays modified because the sound
    // is saved nowhere.
    EXPECT_EQ (processor.state().getPresetName(), "New Sound");
    EXPECT_TRUE (processor.state().isModified());
    EXPECT_TRUE (blocker.existsAsFile());
}

//==============================================================================
// Renaming and deleting user presets: the rules of saving hold, nothing is
// lost on a refusal, and the state follows its own preset.
TEST_F (PresetLibraryTest, RenamesAUserPresetOrSaysWhyNot)
{
    writeUserPreset ("Mine.vtpreset", 21.0f);
    writeUserPreset ("Other.vtpreset", 22.0f);
    // Loading "Mine" makes it the current preset, so a successful rename must carry the state's
    // name along with it.
    ASSERT_TRUE (library.loadByName ("Mine"));

    struct Case
    {
        const char* from;
        const char* to;
        const char* problem; // empty: renamed
    };
    // The cases run in order and depend on each other: the fourth renames "Mine" to "Kept", and
    // the fifth renames "Kept" to a name differing only in case. A rename onto the existing
    // "Other" is refused.
    for (const auto& c : { Case { "Mine", "a/b", "cannot hold" },
                           Case { "Mine", "Other", "A preset named \"Other\" exists" },
                           Case { "Missing", "Found", "There is no user preset named \"Missing\"" },
                           Case { "Mine", "  Kept  ", "" },
                           Case { "Kept", "KEPT", "" } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + c.to);
        const auto filesBefore = library.userPresetFiles().size();
        const auto problem = library.rename (c.from, c.to);
        // Whether refused or done, a rename never adds or drops a file.
        EXPECT_EQ (library.userPresetFiles().size(), filesBefore);
        if (juce::String (c.problem).isEmpty())
        {
            EXPECT_EQ (problem, "");
            EXPECT_TRUE (userFolder.getChildFile (juce::String (c.to).trim() + ".vtpreset").existsAsFile());
            EXPECT_EQ (processor.state().getPresetName(), juce::String (c.to).trim()) << "the state follows its preset";
            EXPECT_FALSE (processor.state().isModified());
        }
        else
        {
            EXPECT_TRUE (problem.contains (c.problem)) << problem;
        }
    }
    // Renaming leaves the parameters alone. The final file "KEPT" still holds Mine's mix of 21,
    // and "Other" keeps 22.
    EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 21.0f);
    ASSERT_TRUE (library.loadByName ("KEPT"));
    EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 21.0f);
    ASSERT_TRUE (library.loadByName ("Other"));
    EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 22.0f);
}

TEST_F (PresetLibraryTest, DeletesAUserPresetAndTheStateKeepsItsSoundAsChanged)
{
    writeUserPreset ("Mine.vtpreset", 21.0f);
    ASSERT_TRUE (library.loadByName ("Mine"));
    ASSERT_FALSE (processor.state().isModified());

    // An empty string means the file was removed.
    EXPECT_EQ (library.remove ("Mine"), "");
    EXPECT_FALSE (userFolder.getChildFile ("Mine.vtpreset").exists());
    EXPECT_EQ (processor.state().getPresetName(), "Mine");
    EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 21.0f);
    // The name stays, but with its file gone the state counts as modified.
    EXPECT_TRUE (processor.state().isModified()) << "a sound whose file is gone is saved nowhere";

    // Each of these is refused as unknown: "Mine", which is now gone; a relative path that points
    // back at the folder; and an empty name.
    for (const auto* name : { "Mine", "../Presets", "" })
        EXPECT_TRUE (library.remove (name).startsWith ("There is no user preset")) << name;
}

// A user preset may share a factory preset's name; each is current only when
// it is the one loaded.
TEST_F (PresetLibraryTest, TheCurrentEntryIsTheOneLoadedEvenWhenNamesAreShared)
{
    // A user file with the same name as a factory preset; its mix of 77 is never read here.
    writeUserPreset ("Room Hit.vtpreset", 77.0f);
    // Lists every entry the library calls current, marked factory or user, so a shared name cannot
    // hide which one matched.
    const auto currentOnes = [this]
    {
        juce::StringArray current;
        for (const auto& entry : library.entries())
            if (library.isCurrent (entry))
                current.add ((entry.factory ? "factory " : "user ") + entry.name);
        return current;
    };
    // Loading by factory index makes only the factory entry current. Loading the file afterwards
    // moves currency to the user entry alone.
    ASSERT_TRUE (library.loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Room Hit")));
    EXPECT_EQ (currentOnes(), juce::StringArray ({ "factory Room Hit" }));
    ASSERT_TRUE (library.loadFile (userFolder.getChildFile ("Room Hit.vtpreset")));
    EXPECT_EQ (currentOnes(), juce::StringArray ({ "user Room Hit" }));
}

} // namespace
} // namespace vantrel
