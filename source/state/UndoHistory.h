#pragma once

#include "state/PluginState.h"

#include <vector>

namespace vantrel
{

/** Undo and redo over whole state snapshots, at most maxDepth steps back.

    The history does not watch edits: the editor polls it. A poll that finds
    the state changed since the last recorded snapshot makes one undo step, so a
    whole knob turn or curve stroke (mouse held) becomes one step. Message
    thread only. */
class UndoHistory
{
public:
    static constexpr int maxDepth = 5;

    explicit UndoHistory (PluginState& state);

    /** Records one undo step if the state changed since the last poll, unless
        a mouse button is held. The first poll only takes a snapshot. */
    void poll (bool mouseDown);

    /** Steps back one recorded state. */
    void undo();

    /** Steps forward one undone state. */
    void redo();

    /** Makes the state equal to a recorded tree (as PluginState::undoSnapshot
        makes it) and takes it as the snapshot. */
    void restore (const juce::ValueTree& tree);

    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }

    /** What undo would take back and what redo would bring again, in a few
        words (see describeStateChange); empty when there is nothing. */
    juce::String undoStepName() const;
    juce::String redoStepName() const;

    /** Counts every change to the recorded steps, so a caller can tell when
        the step names may have changed. */
    int revision() const noexcept { return changes; }

private:
    // A recorded state, with a mark that changes whenever a preset was loaded
    // before it was taken: a step between two marks is named after the preset.
    struct Snapshot
    {
        juce::ValueTree tree;
        int loadMark = 0;
    };
    static juce::String nameOfStep (const Snapshot& from, const Snapshot& to);
    void restore (const Snapshot& snapshot);

    PluginState& state;
    std::vector<Snapshot> undoStack, redoStack;
    Snapshot lastSnapshot;
    int loadsSeen = 0, lastLoadMark = 0;
    int changes = 0;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};

} // namespace vantrel
