#include "engine/VantrelProcessor.h"

namespace vantrel
{

// The history does not watch edits: the editor polls it. A poll that finds the
// state changed since the last recorded snapshot makes one undo step, so a
// whole knob turn or curve stroke (mouse held) becomes one step.

void VantrelProcessor::pollHistory (bool mouseDown)
{
    auto snapshot = stateWithCurves();

    if (! lastSnapshot.isValid())
    {
        lastSnapshot = snapshot;
        return;
    }

    if (mouseDown || snapshot.isEquivalentTo (lastSnapshot))
        return;

    undoStack.push_back (lastSnapshot);
    if ((int) undoStack.size() > maxUndoDepth)
        undoStack.erase (undoStack.begin());

    redoStack.clear();
    lastSnapshot = snapshot;
}

void VantrelProcessor::undo()
{
    pollHistory (false);
    if (undoStack.empty())
        return;

    redoStack.push_back (lastSnapshot);
    const auto target = undoStack.back();
    undoStack.pop_back();
    restore (target);
}

void VantrelProcessor::redo()
{
    pollHistory (false);
    if (redoStack.empty())
        return;

    undoStack.push_back (lastSnapshot);
    const auto target = redoStack.back();
    redoStack.pop_back();
    restore (target);
}

void VantrelProcessor::restore (const juce::ValueTree& tree)
{
    // applyState consumes the tree it is given, so hand it a copy.
    applyState (tree.createCopy());
    lastSnapshot = stateWithCurves();
}

} // namespace vantrel
