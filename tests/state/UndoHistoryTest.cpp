// The undo history: polled snapshots, the depth limit, mouse-held edits,
// redo and what counts as a change.

#include "processor/VantrelProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
// The whole state, curves included, is serialised to XML so that tests can compare complete states
// as strings.
juce::String stateText (const VantrelProcessor& processor)
{
    return processor.state().stateWithCurves().toXmlString();
}

float mix (const VantrelProcessor& processor)
{
    // The raw value is in the parameter's own units, so it compares directly with values such as
    // 10.0f.
    return processor.parameters.getRawParameterValue ("mix")->load();
}

TEST (UndoHistory, KeepsOnlyTheFiveNewestStepsAndEndsAtTheStateAfterTheFirstChange)
{
    VantrelProcessor processor;
    // This first poll only takes the baseline snapshot, as FirstPollOnlyTakesTheSnapshot shows.
    processor.history().poll (false);

    juce::String afterFirstChange;
    // Six polled changes make six steps, mix 10 through 60. The depth limit keeps five of them, so
    // the step from the baseline to mix 10 is dropped.
    for (int change = 1; change <= 6; ++change)
    {
        test::setParameter (processor, "mix", 10.0f * (float) change);
        processor.history().poll (false);
        if (change == 1)
            afterFirstChange = stateText (processor);
    }

    // Six undos are tried but only five change the state. Mix ends at 10, the state after the
    // first change and not the baseline.
    int undosThatTookEffect = 0;
    for (int i = 0; i < 6; ++i)
    {
        const auto before = stateText (processor);
        processor.history().undo();
        if (stateText (processor) != before)
            ++undosThatTookEffect;
    }

    EXPECT_EQ (undosThatTookEffect, 5);
    EXPECT_EQ (stateText (processor), afterFirstChange);
    EXPECT_EQ (mix (processor), 10.0f);
    EXPECT_FALSE (processor.history().canUndo());
}

TEST (UndoHistory, ChangesMadeWithTheMouseHeldBecomeOneStepWhenItIsReleased)
{
    VantrelProcessor processor;
    processor.history().poll (false);
    const auto initial = stateText (processor);

    for (int i = 1; i <= 20; ++i)
    {
        test::setParameter (processor, "feedback", 30.0f + (float) i);
        processor.curves.set (2, CurveKind::Delay, i % 16, 0.01f * (float) i);
        // poll (true) stands for the mouse being held: changes gather without closing a step, so
        // canUndo stays false for all 20 polls.
        processor.history().poll (true);
        EXPECT_FALSE (processor.history().canUndo()) << "poll " << i;
    }

    // Releasing the mouse closes the 20 parameter and curve edits as one step, which a single undo
    // takes back to the initial state.
    processor.history().poll (false);
    ASSERT_TRUE (processor.history().canUndo());

    processor.history().undo();
    EXPECT_EQ (stateText (processor), initial);
    EXPECT_FALSE (processor.history().canUndo());
}

TEST (UndoHistory, NewChangeAfterAnUndoClearsRedo)
{
    VantrelProcessor processor;
    processor.history().poll (false);
    test::setParameter (processor, "mix", 20.0f);
    processor.history().poll (false);

    processor.history().undo();
    ASSERT_TRUE (processor.history().canRedo());

    // A new change polled after an undo drops the redo step, so the redo() that follows leaves the
    // state as it is.
    test::setParameter (processor, "output", -3.0f);
    processor.history().poll (false);
    EXPECT_FALSE (processor.history().canRedo());

    const auto afterNewChange = stateText (processor);
    processor.history().redo();
    EXPECT_EQ (stateText (processor), afterNewChange);
}

TEST (UndoHistory, UndoThenRedoReturnsExactlyToTheEarlierStateIncludingThePresetName)
{
    VantrelProcessor processor;
    processor.history().poll (false);

    // The preset name belongs to the snapshot. The second step changes the name, a curve, a band
    // state and a parameter together.
    processor.state().setPresetName ("First");
    test::setParameter (processor, "scale", -20.0f);
    processor.history().poll (false);
    const auto first = processor.state().stateWithCurves();

    processor.state().setPresetName ("Second");
    processor.curves.set (4, CurveKind::Pan, 9, 0.8f);
    processor.curves.setBandState (9, BandState::Locked);
    test::setParameter (processor, "tonal", 1.0f);
    processor.history().poll (false);
    const auto second = processor.state().stateWithCurves();

    processor.history().undo();
    EXPECT_TRUE (processor.state().stateWithCurves().isEquivalentTo (first));
    EXPECT_EQ (processor.state().getPresetName(), "First");

    processor.history().redo();
    EXPECT_TRUE (processor.state().stateWithCurves().isEquivalentTo (second));
    // isEquivalentTo compares the trees; comparing the XML strings as well also checks that the
    // text comes back identical.
    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), second.toXmlString());
    EXPECT_EQ (processor.state().getPresetName(), "Second");
    EXPECT_FALSE (processor.history().canRedo());
}

TEST (UndoHistory, ChangesBetweenTwoPollsMakeOneStep)
{
    VantrelProcessor processor;
    processor.history().poll (false);
    const auto initial = stateText (processor);

    test::setParameter (processor, "mix", 70.0f);
    // A parameter and a curve edit made between the same two polls form one step.
    processor.curves.set (0, CurveKind::Delay, 0, 0.9f);
    processor.history().poll (false);

    processor.history().undo();
    EXPECT_EQ (stateText (processor), initial);
    EXPECT_FALSE (processor.history().canUndo());
}

TEST (UndoHistory, ChangeUndoneBeforeTheNextPollRecordsNothing)
{
    VantrelProcessor processor;
    processor.history().poll (false);

    // The test relies on 50 and 0.5 being the values right after construction. The state at the
    // poll then equals the snapshot, and no step is recorded.
    test::setParameter (processor, "mix", 70.0f);
    processor.curves.set (0, CurveKind::Pan, 3, 0.1f);
    test::setParameter (processor, "mix", 50.0f);
    processor.curves.set (0, CurveKind::Pan, 3, 0.5f);
    processor.history().poll (false);

    EXPECT_FALSE (processor.history().canUndo());
}

TEST (UndoHistory, FirstPollOnlyTakesTheSnapshot)
{
    VantrelProcessor processor;
    // An edit made before the first poll becomes part of the baseline, so undo has nothing to
    // restore and mix stays 5.
    test::setParameter (processor, "mix", 5.0f); // made before anything was recorded
    processor.history().poll (false);
    EXPECT_FALSE (processor.history().canUndo());
    EXPECT_FALSE (processor.history().canRedo());

    processor.history().undo();
    EXPECT_EQ (mix (processor), 5.0f);
}

TEST (UndoHistory, UndoRecordsAnUnpolledChangeFirstAndTakesItBack)
{
    VantrelProcessor processor;
    processor.history().poll (false);
    const auto initial = stateText (processor);

    // This change is never polled. undo records it as a step first and then takes it back, which
    // is why redo is available afterwards.
    test::setParameter (processor, "width", 180.0f);
    processor.history().undo();

    EXPECT_EQ (stateText (processor), initial);
    EXPECT_TRUE (processor.history().canRedo());
}

// Each step is named by what it changes, so the Undo and Redo icons can say
// what they will do before they do it.
TEST (UndoHistory, NamesEachStepByWhatItChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (VantrelProcessor&)> edit;
        const char* expected;
    };
    // Indices in the calls are zero-based and the names one-based: band index 11 is named "band
    // 12", indices 2..6 "bands 3-7" and slot index 1 "slot 2". Slot index 0 adds no slot to the
    // name, five knobs collapse to "5 settings", and knob and curve parts are joined by "; ".
    const std::vector<Case> cases {
        { "a preset loaded", [] (VantrelProcessor& p) { p.presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Room Hit")); }, "load Room Hit" },
        { "one knob", [] (VantrelProcessor& p) { test::setParameter (p, "mix", 12.0f); }, "Mix" },
        { "two knobs", [] (VantrelProcessor& p) { test::setParameter (p, "mix", 12.0f); test::setParameter (p, "feedback", 70.0f); }, "Feedback, Mix" },
        { "many knobs", [] (VantrelProcessor& p) { for (const auto* id : { "mix", "feedback", "scale", "width", "output" }) test::setParameter (p, id, 3.0f); }, "5 settings" },
        { "one band", [] (VantrelProcessor& p) { p.curves.set (0, CurveKind::Level, 11, 0.25f); }, "Level, band 12" },
        { "a stroke in slot 2", [] (VantrelProcessor& p) { for (int b = 2; b <= 6; ++b) p.curves.set (1, CurveKind::Delay, b, 0.3f); }, "Delay, bands 3-7, slot 2" },
        { "a band's state", [] (VantrelProcessor& p) { p.curves.setBandState (2, BandState::Bypass); }, "Band 3 state" },
        { "a knob and a band", [] (VantrelProcessor& p) { test::setParameter (p, "mix", 12.0f); p.curves.set (0, CurveKind::Pan, 0, 0.0f); }, "Mix; Pan, band 1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VantrelProcessor processor;
        processor.history().poll (false);
        // Each case checks that the name belongs to the undo side after the edit and moves to the
        // redo side after the undo.
        EXPECT_EQ (processor.history().undoStepName(), "");
        c.edit (processor);
        processor.history().poll (false);
        EXPECT_EQ (processor.history().undoStepName(), c.expected);
        processor.history().undo();
        EXPECT_EQ (processor.history().undoStepName(), "");
        EXPECT_EQ (processor.history().redoStepName(), c.expected);
    }
}

// A preset loaded again over its own edits is still a load; an edit made
// after a load was undone is only that edit.
TEST (UndoHistory, NamesALoadOfTheSamePresetAndNotTheEditsAfterItIsUndone)
{
    VantrelProcessor processor;
    const int roomHit = PresetLibrary::factoryPresetNames().indexOf ("Room Hit");
    // Load, edit, load again: the last step only reverts the mix edit, yet it is still named as a
    // load. After the undo, a new edit replaces the redo step and is named by itself.
    processor.presets().loadFactory (roomHit);
    processor.history().poll (false);
    test::setParameter (processor, "mix", 12.0f);
    processor.history().poll (false);
    processor.presets().loadFactory (roomHit);
    processor.history().poll (false);
    EXPECT_EQ (processor.history().undoStepName(), "load Room Hit");

    processor.history().undo();
    EXPECT_EQ (processor.history().redoStepName(), "load Room Hit");
    test::setParameter (processor, "feedback", 70.0f);
    processor.history().poll (false);
    EXPECT_EQ (processor.history().undoStepName(), "Feedback");
}

} // namespace
} // namespace vantrel
