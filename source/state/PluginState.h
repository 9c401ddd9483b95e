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

    It works on objects the processor owns and outlives none of them. Message
    or host thread; never the audio thread. */
class PluginState
{
public:
    PluginState (juce::AudioProcessorValueTreeState& parameters,
                 CurveSet& curves,
                 std::atomic<bool>& mixLocked,
                 std::atomic<int>& editorWidth);

    /** The live state with current values and a CURVES child; a deep copy. */
    juce::ValueTree stateWithCurves() const;

    /** Puts a PARAMS tree into the processor. The tree itself gains missing
        PARAM children, loses its CURVES child and becomes the live state. */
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
    juce::AudioProcessorValueTreeState& parameters;
    CurveSet& curves;
    std::atomic<bool>& mixLocked;
    std::atomic<int>& editorWidth;

    juce::ValueTree referenceState;
    juce::CriticalSection referenceLock;

    JUCE_DECLARE_NON_COPYABLE (PluginState)
};

} // namespace vantrel
