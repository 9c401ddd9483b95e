/*
 * Keeps bounded undo and redo stacks of whole-state snapshots, filled by poll comparing the
 * state's current snapshot with lastSnapshot. undo and redo poll first, then move lastSnapshot
 * onto the other stack and restore the target, which re-reads the state so lastSnapshot matches
 * it. A load mark travels with each snapshot so nameOfStep can tell describeStateChange that a
 * preset load lies between two states.
 */
#include "state/UndoHistory.h"

namespace vantrel
{

UndoHistory::UndoHistory (PluginState& s) : state (s) {}

void UndoHistory::poll (bool mouseDown)
{
    // A preset loaded since the last poll starts a new load mark.
    const int loads = state.presetLoads();
    // When presetLoads goes from 3 to 4 between polls, this snapshot takes a new mark, so the step
    // into it is named after the load.
    const int mark = loads != loadsSeen ? ++lastLoadMark : lastSnapshot.loadMark;
    loadsSeen = loads;
    Snapshot snapshot { state.undoSnapshot(), mark };

    if (! lastSnapshot.tree.isValid())
    {
        lastSnapshot = snapshot;
        return;
    }

    if (mouseDown || snapshot.tree.isEquivalentTo (lastSnapshot.tree))
        return;

    undoStack.push_back (lastSnapshot);
    // Beyond maxDepth steps the oldest is dropped.
    if ((int) undoStack.size() > maxDepth)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
    lastSnapshot = snapshot;
    ++changes;
}

void UndoHistory::undo()
{
    // Records any pending change first, so it is what this undo takes back.
    poll (false);
    if (undoStack.empty())
        return;

    redoStack.push_back (lastSnapshot);
    const auto target = undoStack.back();
    undoStack.pop_back();
    restore (target);
}

void UndoHistory::redo()
{
    poll (false);
    if (redoStack.empty())
        return;

    undoStack.push_back (lastSnapshot);
    const auto target = redoStack.back();
    redoStack.pop_back();
    restore (target);
}

juce::String UndoHistory::nameOfStep (const Snapshot& from, const Snapshot& to)
{
    return describeStateChange (from.tree, to.tree, from.loadMark != to.loadMark);
}

juce::String UndoHistory::undoStepName() const
{
    return undoStack.empty() ? juce::String() : nameOfStep (undoStack.back(), lastSnapshot);
}

juce::String UndoHistory::redoStepName() const
{
    return redoStack.empty() ? juce::String() : nameOfStep (lastSnapshot, redoStack.back());
}

void UndoHistory::restore (const juce::ValueTree& tree)
{
    restore (Snapshot { tree, lastSnapshot.loadMark });
}

void UndoHistory::restore (const Snapshot& snapshot)
{
    // The state is as recorded, loads included, so the steps around it keep
    // their names.
    state.restoreUndoSnapshot (snapshot.tree);
    lastSnapshot = { state.undoSnapshot(), snapshot.loadMark };
    // Taken from the state after restoring, so the next poll does not start a new load mark for
    // this restore.
    loadsSeen = state.presetLoads();
    ++changes;
}

} // namespace vantrel
