// The host's program list: "Init" and the factory presets, loaded the way
// the editor's preset menu loads them, with the state as the truth.

#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
juce::MemoryBlock hostBlock (VantrelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

TEST (HostPrograms, AreInitThenTheFactoryPresetsInTheLibrarysOrder)
{
    VantrelProcessor processor;
    const auto& factory = PresetLibrary::factoryPresetNames();
    ASSERT_EQ (factory.size(), 47);
    ASSERT_EQ (processor.getNumPrograms(), 48);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getProgramName (0), processor.state().getPresetName());
    for (int k = 1; k < 48; ++k)
        EXPECT_EQ (processor.getProgramName (k), factory[k - 1]) << k;
    EXPECT_EQ (processor.getProgramName (1), "Bubble Drums");
    EXPECT_EQ (processor.getProgramName (43), "Warm Solid"); // the first 43 keep their numbers
    EXPECT_EQ (processor.getProgramName (47), "Zephyr Freeze Bed");
    EXPECT_EQ (processor.getProgramName (48), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST (HostPrograms, ChoosingOneLoadsItAsThePresetMenuDoesWithOneUndoStep)
{
    for (const int k : { 1, 17, 22, 43 })
    {
        SCOPED_TRACE (k);
        VantrelProcessor chosen, browsed;
        for (auto* p : { &chosen, &browsed })
        {
            test::setParameter (*p, "mix", 12.0f);
            p->history().poll (false);
        }

        chosen.setCurrentProgram (k);
        browsed.presets().loadFactory (k - 1);

        EXPECT_EQ (hostBlock (chosen), hostBlock (browsed));
        EXPECT_EQ (chosen.state().getPresetName(), chosen.getProgramName (k));
        EXPECT_FALSE (chosen.state().isModified());
        EXPECT_EQ (chosen.getCurrentProgram(), k);

        chosen.history().poll (false);
        ASSERT_TRUE (chosen.history().canUndo());
        chosen.history().undo();
        EXPECT_FLOAT_EQ (chosen.parameters.getRawParameterValue ("mix")->load(), 12.0f);
        EXPECT_FALSE (chosen.history().canUndo());
    }
}

TEST (HostPrograms, InitPutsBackAFreshInstanceUnderItsName)
{
    VantrelProcessor processor, fresh;
    processor.setCurrentProgram (21);
    processor.curves.set (3, CurveKind::Pan, 7, 0.125f);
    processor.curves.setBandState (2, BandState::Bypass);

    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.state().getPresetName(), "Init");
    EXPECT_FALSE (processor.state().isModified());
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    fresh.state().setPresetName ("Init");
    fresh.state().markStateAsReference(); // named, not edited
    EXPECT_EQ (hostBlock (processor), hostBlock (fresh));
}

// The current program is the one the state exactly is, as loaded; an edit,
// a user's file or a sound of its own is no program, so a host that loads a
// program only when it differs from the current one loads every choice.
TEST (HostPrograms, TheCurrentProgramIsTheOneTheStateExactlyIs)
{
    VantrelProcessor processor;
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    processor.setCurrentProgram (22);
    EXPECT_EQ (processor.getCurrentProgram(), 22);
    test::setParameter (processor, "feedback", 71.0f);
    EXPECT_EQ (processor.getCurrentProgram(), VantrelProcessor::noProgram) << "edited";

    // Chosen again, it is loaded again.
    processor.setCurrentProgram (22);
    EXPECT_EQ (processor.getCurrentProgram(), 22);
    EXPECT_FALSE (processor.state().isModified());

    // A user preset that shares a factory preset's name is not that program.
    const auto folder = juce::File::createTempFile ("vantrel-programs");
    PresetLibrary library (processor.state(), folder);
    ASSERT_EQ (library.save (processor.getProgramName (22)).status, PresetLibrary::SaveResult::saved);
    EXPECT_EQ (processor.getCurrentProgram(), VantrelProcessor::noProgram);
    processor.setCurrentProgram (22);
    EXPECT_EQ (processor.getCurrentProgram(), 22);
    folder.deleteRecursively();

    for (const auto* name : { "My Take", "Default" })
    {
        processor.state().setPresetName (name);
        processor.state().markStateAsReference();
        EXPECT_EQ (processor.getCurrentProgram(), VantrelProcessor::noProgram) << name;
    }
}

// While a host restores a session it may send back the program it remembers;
// until the next block plays, that program is not loaded over the restored
// state. After that, choosing it loads it.
TEST (HostPrograms, TheProgramARestoreNamesIsLoadedOnlyOncePlayingResumed)
{
    VantrelProcessor original;
    original.setCurrentProgram (22);
    test::setParameter (original, "feedback", 71.0f);
    const auto saved = hostBlock (original);

    VantrelProcessor restored;
    restored.prepareToPlay (48000.0, 256);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.setCurrentProgram (22);
    EXPECT_EQ (hostBlock (restored), saved) << "the remembered program was loaded over the restored session";

    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    restored.processBlock (block, midi);
    restored.setCurrentProgram (22);
    VantrelProcessor program22;
    program22.setCurrentProgram (22);
    EXPECT_EQ (hostBlock (restored), hostBlock (program22)) << "chosen after playing, the program did not load";
}

} // namespace
} // namespace vantrel
