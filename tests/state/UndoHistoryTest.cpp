// The undo history: polled snapshots, the depth limit, mouse-held edits,
// redo and what counts as a change.

#include "processor/VantrelProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
juce::String stateText (const VantrelProcessor& processor)
{
    return processor.state().stateWithCurves().toXmlString();
}

float mix (const VantrelProcessor& processor)
{
    return processor.parameters.getRawParameterValue ("mix")->load();
}

TEST (UndoHistory, KeepsOnlyTheFiveNewestStepsAndEndsAtTheStateAfterTheFirstChange)
{
    VantrelProcessor processor;
    processor.history().poll (false);

    juce::String afterFirstChange;
    for (int change = 1; change <= 6; ++change)
    {
        test::setParameter (processor, "mix", 10.0f * (float) change);
        processor.history().poll (false);
        if (change == 1)
            afterFirstChange = stateText (processor);
    }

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
        processor.history().poll (true);
        EXPECT_FALSE (processor.history().canUndo()) << "poll " << i;
    }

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

    test::setParameter (processor, "width", 180.0f);
    processor.history().undo();

    EXPECT_EQ (stateText (processor), initial);
    EXPECT_TRUE (processor.history().canRedo());
}

} // namespace
} // namespace vantrel
