// The undo history: polled snapshots, the depth limit, mouse-held edits,
// redo and what counts as a change.

#include "engine/VantrelProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
juce::String stateText (const VantrelProcessor& processor)
{
    return processor.stateWithCurves().toXmlString();
}

float mix (const VantrelProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("mix")->load();
}

TEST (UndoHistory, KeepsOnlyTheFiveNewestStepsAndEndsAtTheStateAfterTheFirstChange)
{
    VantrelProcessor processor;
    processor.pollHistory (false);

    juce::String afterFirstChange;
    for (int change = 1; change <= 6; ++change)
    {
        test::setParameter (processor, "mix", 10.0f * (float) change);
        processor.pollHistory (false);
        if (change == 1)
            afterFirstChange = stateText (processor);
    }

    int undosThatTookEffect = 0;
    for (int i = 0; i < 6; ++i)
    {
        const auto before = stateText (processor);
        processor.undo();
        if (stateText (processor) != before)
            ++undosThatTookEffect;
    }

    EXPECT_EQ (undosThatTookEffect, 5);
    EXPECT_EQ (stateText (processor), afterFirstChange);
    EXPECT_EQ (mix (processor), 10.0f);
    EXPECT_FALSE (processor.canUndo());
}

TEST (UndoHistory, ChangesMadeWithTheMouseHeldBecomeOneStepWhenItIsReleased)
{
    VantrelProcessor processor;
    processor.pollHistory (false);
    const auto initial = stateText (processor);

    for (int i = 1; i <= 20; ++i)
    {
        test::setParameter (processor, "feedback", 30.0f + (float) i);
        processor.curves.set (2, CurveKind::Delay, i % 16, 0.01f * (float) i);
        processor.pollHistory (true);
        EXPECT_FALSE (processor.canUndo()) << "poll " << i;
    }

    processor.pollHistory (false);
    ASSERT_TRUE (processor.canUndo());

    processor.undo();
    EXPECT_EQ (stateText (processor), initial);
    EXPECT_FALSE (processor.canUndo());
}

TEST (UndoHistory, NewChangeAfterAnUndoClearsRedo)
{
    VantrelProcessor processor;
    processor.pollHistory (false);
    test::setParameter (processor, "mix", 20.0f);
    processor.pollHistory (false);

    processor.undo();
    ASSERT_TRUE (processor.canRedo());

    test::setParameter (processor, "output", -3.0f);
    processor.pollHistory (false);
    EXPECT_FALSE (processor.canRedo());

    const auto afterNewChange = stateText (processor);
    processor.redo();
    EXPECT_EQ (stateText (processor), afterNewChange);
}

TEST (UndoHistory, UndoThenRedoReturnsExactlyToTheEarlierStateIncludingThePresetName)
{
    VantrelProcessor processor;
    processor.pollHistory (false);

    processor.setPresetName ("First");
    test::setParameter (processor, "scale", -20.0f);
    processor.pollHistory (false);
    const auto first = processor.stateWithCurves();

    processor.setPresetName ("Second");
    processor.curves.set (4, CurveKind::Pan, 9, 0.8f);
    processor.curves.setBandState (9, BandState::Locked);
    test::setParameter (processor, "tonal", 1.0f);
    processor.pollHistory (false);
    const auto second = processor.stateWithCurves();

    processor.undo();
    EXPECT_TRUE (processor.stateWithCurves().isEquivalentTo (first));
    EXPECT_EQ (processor.getPresetName(), "First");

    processor.redo();
    EXPECT_TRUE (processor.stateWithCurves().isEquivalentTo (second));
    EXPECT_EQ (processor.stateWithCurves().toXmlString(), second.toXmlString());
    EXPECT_EQ (processor.getPresetName(), "Second");
    EXPECT_FALSE (processor.canRedo());
}

TEST (UndoHistory, ChangesBetweenTwoPollsMakeOneStep)
{
    VantrelProcessor processor;
    processor.pollHistory (false);
    const auto initial = stateText (processor);

    test::setParameter (processor, "mix", 70.0f);
    processor.curves.set (0, CurveKind::Delay, 0, 0.9f);
    processor.pollHistory (false);

    processor.undo();
    EXPECT_EQ (stateText (processor), initial);
    EXPECT_FALSE (processor.canUndo());
}

TEST (UndoHistory, ChangeUndoneBeforeTheNextPollRecordsNothing)
{
    VantrelProcessor processor;
    processor.pollHistory (false);

    test::setParameter (processor, "mix", 70.0f);
    processor.curves.set (0, CurveKind::Pan, 3, 0.1f);
    test::setParameter (processor, "mix", 50.0f);
    processor.curves.set (0, CurveKind::Pan, 3, 0.5f);
    processor.pollHistory (false);

    EXPECT_FALSE (processor.canUndo());
}

TEST (UndoHistory, FirstPollOnlyTakesTheSnapshot)
{
    VantrelProcessor processor;
    test::setParameter (processor, "mix", 5.0f); // made before anything was recorded
    processor.pollHistory (false);
    EXPECT_FALSE (processor.canUndo());
    EXPECT_FALSE (processor.canRedo());

    processor.undo();
    EXPECT_EQ (mix (processor), 5.0f);
}

TEST (UndoHistory, UndoRecordsAnUnpolledChangeFirstAndTakesItBack)
{
    VantrelProcessor processor;
    processor.pollHistory (false);
    const auto initial = stateText (processor);

    test::setParameter (processor, "width", 180.0f);
    processor.undo();

    EXPECT_EQ (stateText (processor), initial);
    EXPECT_TRUE (processor.canRedo());
}

} // namespace
} // namespace vantrel
