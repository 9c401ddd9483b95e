// A/B compare: two whole states, one playing and one kept, switched and
// copied as undo steps, both saved in the host block.

#include "processor/VantrelProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
using Slot = PluginState::CompareSlot;

// The playing state with its curves as XML text, so two states compare with plain string equality.
juce::String playing (const VantrelProcessor& p) { return p.state().stateWithCurves().toXmlString(); }

// The block a host would save, used for the round-trip and older-format checks.
juce::MemoryBlock hostBlock (VantrelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// A: Room Hit with Mix 12 (modified); B: Warm Solid as loaded.
void makeAAndB (VantrelProcessor& p)
{
    // Leaves B playing. A is Room Hit with two edits, so it carries a modified mark, and B is Warm
    // Solid as loaded.
    p.presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Room Hit"));
    test::setParameter (p, "mix", 12.0f);
    p.curves.set (2, CurveKind::Pan, 4, 0.125f);
    p.state().switchCompareSlot (Slot::b);
    p.presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Warm Solid"));
}

TEST (CompareStates, EachSlotKeepsItsWholeStateNameAndMark)
{
    VantrelProcessor p;
    EXPECT_EQ (p.state().activeCompareSlot(), Slot::a);
    const auto init = playing (p);
    p.state().switchCompareSlot (Slot::b);
    EXPECT_EQ (playing (p), init) << "B starts as a copy of A";

    // a and b build each sound on its own, as the reference for what each slot must play.
    VantrelProcessor a, b;
    a.presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Room Hit"));
    test::setParameter (a, "mix", 12.0f);
    a.curves.set (2, CurveKind::Pan, 4, 0.125f);
    b.presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Warm Solid"));

    VantrelProcessor compared;
    makeAAndB (compared);
    EXPECT_EQ (compared.state().activeCompareSlot(), Slot::b);
    EXPECT_EQ (playing (compared), playing (b));
    // B was only loaded and never edited, so it carries no modified mark.
    EXPECT_FALSE (compared.state().isModified());
    compared.state().switchCompareSlot (Slot::a);
    EXPECT_EQ (playing (compared), playing (a));
    EXPECT_TRUE (compared.state().isModified()) << "A's modified mark came back with it";
    EXPECT_EQ (compared.state().getPresetName(), "Room Hit");
    // A already plays, so this switch must leave the state untouched.
    compared.state().switchCompareSlot (Slot::a);
    EXPECT_EQ (playing (compared), playing (a)) << "switching to the slot that plays changes nothing";

    // Copies: from the one playing, then from the kept one.
    compared.state().copyCompareSlot (Slot::a);
    // The copy was made while A played, so B now holds A.
    compared.state().switchCompareSlot (Slot::b);
    EXPECT_EQ (playing (compared), playing (a)) << "A -> B";
    compared.state().switchCompareSlot (Slot::a);
    // A is changed to factory preset 0 so that copying B back is visible: A must again equal what
    // it gave B.
    compared.presets().loadFactory (0);
    compared.state().copyCompareSlot (Slot::b);
    EXPECT_EQ (playing (compared), playing (a)) << "B -> A";
}

TEST (CompareStates, TheHostBlockKeepsBothAndWhichPlaysAndOlderBlocksLoadAsA)
{
    VantrelProcessor compared;
    makeAAndB (compared);
    const auto saved = hostBlock (compared);

    VantrelProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.state().activeCompareSlot(), Slot::b);
    EXPECT_EQ (playing (restored), playing (compared));
    // The restored processor writes identical bytes, so the round trip loses nothing.
    EXPECT_EQ (hostBlock (restored), saved);
    restored.state().switchCompareSlot (Slot::a);
    compared.state().switchCompareSlot (Slot::a);
    EXPECT_EQ (playing (restored), playing (compared));
    EXPECT_TRUE (restored.state().isModified());

    // A block from before A/B: A is that state, and B a copy of it.
    VantrelProcessor older;
    test::setParameter (older, "feedback", 71.0f);
    auto olderBlock = hostBlock (older);
    auto xml = juce::AudioProcessor::getXmlFromBinary (olderBlock.getData(), (int) olderBlock.getSize());
    ASSERT_NE (xml, nullptr);
    // With B never used, neither attribute is written, so this block has the older form without
    // A/B.
    EXPECT_FALSE (xml->hasAttribute ("compareSlot"));
    EXPECT_FALSE (xml->hasAttribute ("compareKept")) << "an unused B is not written";
    restored.setStateInformation (olderBlock.getData(), (int) olderBlock.getSize());
    EXPECT_EQ (restored.state().activeCompareSlot(), Slot::a);
    EXPECT_EQ (playing (restored), playing (older));
    restored.state().switchCompareSlot (Slot::b);
    EXPECT_EQ (playing (restored), playing (older));

    // A kept state that is no state is ignored: B is A again.
    for (const auto* kept : { "not xml <", "<OTHER/>", "" })
    {
        SCOPED_TRACE (kept);
        // Each case marks B as playing with a kept state that is unparseable, has another root
        // tag, or is empty. Loading must then fall back to A playing the saved state.
        xml->setAttribute ("compareSlot", "B");
        xml->setAttribute ("compareKept", kept);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        VantrelProcessor hostile;
        hostile.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (hostile.state().activeCompareSlot(), Slot::a);
        EXPECT_EQ (playing (hostile), playing (older));
    }
}

TEST (CompareStates, UndoTakesBackASwitchAndACopyAndNamesThem)
{
    VantrelProcessor p;
    // Polled before and after each action so that every switch and copy is recorded as its own
    // named step.
    p.history().poll (false);
    makeAAndB (p);
    p.history().poll (false);
    const auto bPlaying = playing (p);

    p.state().switchCompareSlot (Slot::a);
    p.history().poll (false);
    EXPECT_EQ (p.history().undoStepName(), "switch to A");
    const auto aPlaying = playing (p);
    p.state().copyCompareSlot (Slot::a);
    p.history().poll (false);
    EXPECT_EQ (p.history().undoStepName(), "copy A to B");

    // Two undos take back the copy and then the switch, leaving B playing as it was.
    p.history().undo();
    p.history().undo();
    EXPECT_EQ (p.state().activeCompareSlot(), Slot::b);
    EXPECT_EQ (playing (p), bPlaying);
    p.state().switchCompareSlot (Slot::a);
    EXPECT_EQ (playing (p), aPlaying) << "the undone copy left A as it was";
    p.state().switchCompareSlot (Slot::b);
    EXPECT_EQ (playing (p), bPlaying) << "the undone copy left B as it was";

    // After the undos, a new copy is recorded and named the same way.
    p.history().poll (false);
    p.state().copyCompareSlot (Slot::a);
    p.history().poll (false);
    EXPECT_EQ (p.history().undoStepName(), "copy A to B");
}

// Whichever plays renders exactly as that sound alone does.
TEST (CompareStates, EachSoundRendersExactlyAsItDoesAlone)
{
    for (const auto slot : { Slot::a, Slot::b })
    {
        SCOPED_TRACE (slot == Slot::a ? "A" : "B");
        // Prepared at 48 kHz with 512-sample blocks, the same for both, so both run identical
        // block sequences.
        auto compared = test::makePreparedProcessor (48000.0, 512);
        makeAAndB (*compared);
        compared->state().switchCompareSlot (slot);

        auto alone = test::makePreparedProcessor (48000.0, 512);
        alone->presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf (slot == Slot::a ? "Room Hit" : "Warm Solid"));
        if (slot == Slot::a)
        {
            test::setParameter (*alone, "mix", 12.0f);
            alone->curves.set (2, CurveKind::Pan, 4, 0.125f);
        }

        // x and y are copies of the same noise and are processed in place, so any difference comes
        // from the state.
        auto x = test::makeNoise (2, 48000, 0.25f, 3), y = x;
        test::processInBlocks (*compared, x, 512);
        test::processInBlocks (*alone, y, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < x.getNumSamples(); ++i)
                ASSERT_EQ (x.getSample (ch, i), y.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}

} // namespace
} // namespace vantrel
