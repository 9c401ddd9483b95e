#include "state/UndoHistory.h"

namespace vantrel
{

UndoHistory::UndoHistory (PluginState& s) : state (s) {}

void UndoHistory::poll (bool mouseDown)
{
    auto snapshot = state.stateWithCurves();

    if (! lastSnapshot.isValid())
    {
        lastSnapshot = snapshot;
        return;
    }

    if (mouseDown || snapshot.isEquivalentTo (lastSnapshot))
        return;

    undoStack.push_back (lastSnapshot);
    if ((int) undoStack.size() > maxDepth)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
    lastSnapshot = snapshot;
}

void UndoHistory::undo()
{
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

void UndoHistory::restore (const juce::ValueTree& tree)
{
    // applyState consumes the tree it is given, so hand it a copy.
    state.applyState (tree.createCopy());
    lastSnapshot = state.stateWithCurves();
}

} // namespace vantrel
