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

TEST (HostPrograms, TheRestoredStateNotTheProgramNumberIsTheTruth)
{
    VantrelProcessor original;
    original.setCurrentProgram (22);
    test::setParameter (original, "feedback", 71.0f);
    const auto saved = hostBlock (original);

    // Restored, the edited state still counts as program 22, so a host that
    // sends its remembered program only when it differs changes nothing.
    VantrelProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getCurrentProgram(), 22);
    EXPECT_EQ (hostBlock (restored), saved);

    // A state named after no factory preset is no program but Init's slot,
    // and so is a session saved when program 0 was called "Default".
    for (const auto* name : { "My Take", "Default" })
    {
        restored.state().setPresetName (name);
        EXPECT_EQ (restored.getCurrentProgram(), 0) << name;
    }
}

} // namespace
} // namespace vantrel
