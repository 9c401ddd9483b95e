#pragma once

#include "state/CurveSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vantrel
{

/** Longest preset name a state keeps, in characters; longer names are cut. */
inline constexpr int maxPresetNameLength = 1024;

/** The plug-in's state as one exchange format: a "PARAMS" tree with one PARAM
    child per parameter and, in copies, a CURVES child with the curve set. The
    host's project, presets and the undo history all go through stateWithCurves
    and applyState. It also keeps the reference state behind the modified mark.

    Whatever a tree holds, applying it leaves a live state that saves as what
    it plays, in a few kilobytes: the preset name, one entry per parameter
    holding the value the parameter took, and nothing else. Attributes and
    elements the plug-in does not know are dropped, so no document, however
    odd, can make a save that is larger than the reader accepts or that reads
    back differently.

    It works on objects the processor owns and outlives none of them. Message
    or host thread, never the audio thread; every operation holds one lock, so
    a host restoring state on its own thread and the editor's preset, history
    and name work on the message thread never meet halfway. */
class PluginState
{
public:
    PluginState (juce::AudioProcessorValueTreeState& parameters,
                 CurveSet& curves,
                 std::atomic<bool>& mixLocked,
                 std::atomic<int>& editorWidth);

    /** The live state with current values and a CURVES child; a deep copy. */
    juce::ValueTree stateWithCurves() const;

    /** Puts a PARAMS tree into the processor. The tree itself becomes the
        live state: the first CURVES child is applied to the curve set; the
        root keeps only its presetName; each parameter keeps one PARAM child
        (the last, which the parameter tree follows) with only its id and the
        value the parameter plays, and missing ones are added; every other
        child is removed. */
    void applyState (juce::ValueTree tree);

    /** Writes the host state block: the state with mixLocked and editorWidth. */
    void writeHostBlock (juce::MemoryBlock& destData) const;

    /** Restores from a host state block and makes it the reference; bad data
        is ignored. */
    void readHostBlock (const void* data, int sizeInBytes);

    /** Where a preset comes from: compiled in (a factory preset, or a fresh
        instance's state) or a user's file. */
    enum class PresetSource
    {
        factory,
        user
    };

    /** Applies a preset document, names the state after it and makes it the
        reference. */
    void loadPreset (const juce::XmlElement& xml, const juce::String& name, PresetSource source = PresetSource::factory);

    /** How many presets have been loaded into this state so far. */
    int presetLoads() const noexcept { return loads.load(); }

    /** The preset the state came from, or "Init". */
    juce::String getPresetName() const;

    /** Sets the preset name on the live state (a user preset being saved). */
    void setPresetName (const juce::String& name);

    /** True while the state differs from the last load, save or restore. */
    bool isModified() const;

    /** Makes the current state the reference for isModified. */
    void markStateAsReference();

    /** Makes the current state the reference for isModified as a user
        preset's: saved to, or loaded from, a user's file. */
    void markStateAsUserPreset();

    /** Leaves no reference: the state counts as modified until the next load,
        save or restore (its preset's file is gone). */
    void forgetReference();

    //==========================================================================
    // A/B compare: two whole states (parameters, curves, preset name and
    // modified mark), one playing, the other kept. The host block holds both
    // and which one plays; a block without them loads as A, with B equal to A.

    enum class CompareSlot
    {
        a,
        b
    };
    CompareSlot activeCompareSlot() const;
    /** Plays the other state, keeping the one that played. */
    void switchCompareSlot (CompareSlot to);
    /** Copies one state over the other: from the one playing, the kept one
        becomes its copy; from the kept one, it plays. */
    void copyCompareSlot (CompareSlot from);

    /** The state with curves and, in a COMPARE child, the kept state and
        which one plays: what undo records, so a switch or a copy is a step. */
    juce::ValueTree undoSnapshot() const;
    /** Puts back what undoSnapshot recorded. */
    void restoreUndoSnapshot (const juce::ValueTree& snapshot);

    /** True when the reference state is a user preset's (see
        markStateAsUserPreset); a load of a factory preset, a restore and a
        fresh instance make it false. A user preset may share a factory
        preset's name, so the name alone does not tell. */
    bool referenceIsUserPreset() const;

private:

    juce::AudioProcessorValueTreeState& parameters;
    CurveSet& curves;
    std::atomic<bool>& mixLocked;
    std::atomic<int>& editorWidth;

    juce::ValueTree referenceState;
    bool referenceFromUser = false;

    // The state kept by A/B compare (invalid: the same as the one playing),
    // with its reference for the modified mark.
    CompareSlot activeSlot = CompareSlot::a;
    juce::ValueTree keptState, keptReference;
    bool keptFromUser = false;
    /** The kept state, made a copy of the one playing if there is none yet. */
    void makeKeptState();
    std::atomic<int> loads { 0 };
    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE (PluginState)
};

/** The value tree of a state document: the root and its children with their
    plain attributes as text. A state has nothing deeper. Attributes in the
    binary spelling ("base64:name") are not read: the framework's own
    conversion would decode them into a block of whatever size they declare. */
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml);

/** What changed from one state (as stateWithCurves makes it) to another, in a
    few words for an undo step: "load Room Hit" when a preset was loaded in
    between (presetLoaded), or when the name changed with the sound, the changed parameters' names ("Mix", "Mix, Feedback", "4
    settings"), the curve and bands drawn on ("Level, band 12", "Delay,
    bands 3-7", "Pan, 16 bands", with ", slot 2" when it is not slot 1), a
    band's state ("Band 3 state"); empty when nothing changed. */
juce::String describeStateChange (const juce::ValueTree& from, const juce::ValueTree& to, bool presetLoaded = false);

/** Brings a PARAMS tree into the form applyState leaves it in (without the
    curves and without applying it): the root keeps only a clean presetName,
    each parameter one PARAM child with its id and the value it plays (missing
    ones appended with their defaults), nothing else. The parameters are only
    read, for their ranges and steps. */
void normaliseStateTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters);

/** Applies the curve lists and band states of a CURVES node to a curve set:
    the first 16 items of each list, each limited to its range; a Level or
    Decay list the node lacks sets that curve to its default (1). */
void applyCurveLists (const juce::ValueTree& curvesNode, CurveSet& curves);

} // namespace vantrel
