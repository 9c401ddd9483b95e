#pragma once

#include "state/CurveSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vantrel
{

/** The plug-in's state as one exchange format: a "PARAMS" tree with one PARAM
    child per parameter and, in copies, a CURVES child with the curve set. The
    host's project, presets and the undo history all go through stateWithCurves
    and applyState. It also keeps the reference state behind the modified mark.

    Whatever a tree holds, applying it leaves a live state that saves as what
    it plays: one entry per parameter holding the value the parameter took, and
    no CURVES child.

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
        live state: it gains missing PARAM children, keeps one child per
        parameter (the last, which the parameter tree follows) holding the value
        the parameter plays, and loses its CURVES children after the first has
        been applied. */
    void applyState (juce::ValueTree tree);

    /** Writes the host state block: the state with mixLocked and editorWidth. */
    void writeHostBlock (juce::MemoryBlock& destData) const;

    /** Restores from a host state block and makes it the reference; bad data
        is ignored. */
    void readHostBlock (const void* data, int sizeInBytes);

    /** Applies a preset document, names the state after it and makes it the
        reference. */
    void loadPreset (const juce::XmlElement& xml, const juce::String& name);

    /** The preset the state came from, or "Init". */
    juce::String getPresetName() const;

    /** Sets the preset name on the live state (a user preset being saved). */
    void setPresetName (const juce::String& name);

    /** True while the state differs from the last load, save or restore. */
    bool isModified() const;

    /** Makes the current state the reference for isModified. */
    void markStateAsReference();

private:
    void normaliseParameters (juce::ValueTree& tree) const;
    void applyCurves (juce::ValueTree& tree);

    juce::AudioProcessorValueTreeState& parameters;
    CurveSet& curves;
    std::atomic<bool>& mixLocked;
    std::atomic<int>& editorWidth;

    juce::ValueTree referenceState;
    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE (PluginState)
};

} // namespace vantrel
