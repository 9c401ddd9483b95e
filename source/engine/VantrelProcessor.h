#pragma once

#include "engine/BandDelay.h"
#include "engine/CurveSet.h"
#include "engine/Splitter.h"
#include "state/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

namespace vantrel
{

/** The plug-in's audio processor: the object the host drives.

    It owns the parameters, the curve set and the whole engine (splitter, 17
    delay lines, work buffers, output high-pass). processBlock reads parameters
    through their raw atomics, the curves through theirs, takes no lock and
    allocates nothing; everything sized by the sample rate or block size is
    built in prepareToPlay. */
class VantrelProcessor : public juce::AudioProcessor
{
public:
    /** Host thread. Builds parameters and curves; no sample-rate work. */
    VantrelProcessor();
    /** Host thread. Stops the convolution loader thread. */
    ~VantrelProcessor() override;

    //==========================================================================
    // Host interface

    /** Any thread. */
    const juce::String getName() const override;
    /** Host thread, never during processBlock. Rebuilds the whole engine. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Host thread. Keeps everything allocated until the next preparation. */
    void releaseResources() override;
    /** Audio thread. The multi-band echo, in place. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** Any thread. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    /** Message thread. The editor that the installed factory makes. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** A single nameless program; factory presets are not host programs. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Host thread. Writes the host state block. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Host thread. Restores from a host state block; bad data is ignored. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Stereo to stereo or mono to mono only. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==========================================================================
    // State (message or host thread)

    /** The live state with current values and a CURVES child; a deep copy. */
    juce::ValueTree stateWithCurves() const;
    /** Puts a PARAMS tree into the processor. The tree itself gains missing
        PARAM children, loses its CURVES child and becomes the live state. */
    void applyState (juce::ValueTree tree);
    /** Applies a preset document and names the state after it. */
    void loadPreset (const juce::XmlElement& xml, const juce::String& name);
    /** The preset the state came from, or "Init". */
    juce::String getPresetName() const;
    /** Sets the preset name on the live state (a user preset being saved). */
    void setPresetName (const juce::String& name);
    /** True while the state differs from the last load, save or restore. */
    bool isModified() const;
    /** Makes the current state the reference for isModified. */
    void markStateAsReference();

    //==========================================================================
    // Undo history (message thread)

    /** Records one undo step if the state changed since the last poll, unless
        a mouse button is held. */
    void pollHistory (bool mouseDown);
    /** Steps back one recorded state. */
    void undo();
    /** Steps forward one undone state. */
    void redo();
    /** Makes the processor's state equal to a recorded tree. */
    void restore (const juce::ValueTree& tree);
    bool canUndo() const noexcept { return ! undoStack.empty(); }
    bool canRedo() const noexcept { return ! redoStack.empty(); }

    static constexpr int maxUndoDepth = 5;

    //==========================================================================
    // Presets

    /** Factory preset display names in list order. */
    static const juce::StringArray& factoryPresetNames();
    /** Where user presets live (only the path; nothing is created). */
    static juce::File userPresetFolder();

    /** Makes the editor window for a processor. The engine itself carries no
        GUI code: the plug-in installs the editor layer's factory before it
        creates processors; without one, createEditor returns nullptr. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (VantrelProcessor&);
    /** Any thread, before processors are created. */
    static void setEditorFactory (EditorFactory factory) noexcept;

    /** The latency the current mode reports. */
    int currentLatency() const noexcept;

    //==========================================================================
    // Shared with the editor

    std::atomic<bool> mixLocked { false };
    int editorWidth = 0;
    juce::AudioProcessorValueTreeState parameters;
    CurveSet curves;

    static constexpr int numInputPeaks = 256;
    std::array<std::atomic<float>, numInputPeaks> inputPeaks {};
    std::atomic<int> inputPeakIndex { 0 };

    /** Read-only access for tests and tools. */
    const Splitter& getSplitter() const noexcept { return splitter; }
    int getPreparedBlockSize() const noexcept { return blockSize; }

private:
    float raw (RawParam p) const noexcept { return rawValues[(size_t) p]->load (std::memory_order_relaxed); }
    void applyFilterMode (int newMode) noexcept;
    void designHighPass (float cutoff) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int offset, int n) noexcept;

    std::vector<juce::ValueTree> undoStack, redoStack;
    juce::ValueTree lastSnapshot;
    juce::ValueTree referenceState;
    juce::CriticalSection referenceLock;

    BandDelay dryDelay;
    int lastFilterMode = -1;
    Splitter splitter;
    std::array<BandDelay, numBands> bandDelays;
    Splitter::BandBuffers bandBuffers;
    juce::AudioBuffer<float> wetBuffer, bypassBuffer, dryBuffer;
    juce::dsp::IIR::Filter<float> hpFilters[2];
    double sampleRate = 44100.0;
    int blockSize = 512;
    std::array<std::atomic<float>*, numParameters> rawValues {};
    float lastHp = -1.0f;

    // Per-block values derived in processBlock and used by every chunk.
    std::array<float, numBands> bandGainL {}, bandGainR {}, bandFeedback {};
    float mixAmount = 0.5f, outputGain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelProcessor)
};

} // namespace vantrel
