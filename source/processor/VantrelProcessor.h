#pragma once

#include "dsp/EchoStage.h"
#include "dsp/Splitter.h"
#include "state/CurveSet.h"
#include "state/ParameterTable.h"
#include "state/PluginState.h"
#include "state/PresetLibrary.h"
#include "state/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vantrel
{

/** The plug-in's audio processor: the object the host drives.

    It owns the parameters, the curve set, the plug-in state with its undo
    history and preset library, and the whole engine (splitter, 17 delay lines,
    work buffers, output high-pass). processBlock reads parameters through their
    raw atomics, the curves through theirs, takes no lock and allocates nothing;
    everything sized by the sample rate or block size is built in prepareToPlay.

    The editor's face: the editor uses only what is listed under "Editor face"
    below, each with the thread it belongs to. It never calls the host
    interface and never touches the engine. */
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
    /** The sample rates the engine supports, in Hz. Every split mode is
        checked to stay finite and bounded over this range; above it the Soft
        split's lowest filters lose their precision. */
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;
    /** Any thread. True for a rate from minSampleRate to maxSampleRate (false for NaN). */
    static bool isSupportedSampleRate (double rate) noexcept { return rate >= minSampleRate && rate <= maxSampleRate; }

    /** Host thread, never during processBlock. Rebuilds the whole engine. At a
        rate it does not support, the engine is built for the nearest supported
        one and processBlock outputs silence until a supported rate comes. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Host thread. Keeps everything allocated until the next preparation. */
    void releaseResources() override;
    /** Host or audio thread, between blocks (it takes the callback lock the
        plug-in wrappers hold while processing). Stops everything still
        sounding, as hosts ask when processing stops or playback jumps: the
        echoes, a frozen loop, the filters' memory. The settings stay; the
        next block plays as the first block after preparation. Allocates
        nothing. */
    void reset() override;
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

    /** The host's programs: 0 is "Init" (a fresh instance's state, under the
        name the editor shows for it), 1 and up are the factory presets in the
        library's order (presets added later sort after the first 43, which
        keep their numbers). Choosing one loads it as the editor's preset menu
        does (name shown, modified mark cleared, one undo step), every time it
        is chosen; only the second delivery of one choice, and the program a
        host sends back right after restoring a session, are not loaded. The
        current program is the one the state is exactly, as loaded, or
        noProgram once it is edited or is a sound of its own. Host or message
        thread, never the audio thread. */
    static constexpr int noProgram = -1;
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

    /** Makes the editor window for a processor. The engine itself carries no
        GUI code: the plug-in installs the editor layer's factory before it
        creates processors; without one, createEditor returns nullptr. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (VantrelProcessor&);
    /** Any thread, before processors are created. */
    static void setEditorFactory (EditorFactory factory) noexcept;

    /** The loudest input sample played, +60 dBFS: anything beyond it (and NaN
        or infinity) is played as silence, as no real signal comes that hot. */
    static constexpr float maxInputLevel = 1000.0f;

    /** Any thread. The latency the current mode reports. */
    int currentLatency() const noexcept;

    //==========================================================================
    // Editor face

    /** Any thread. The dice leaves mix alone while set; saved with the state. */
    std::atomic<bool> mixLocked { false };
    /** Message thread (written by the window, read when it opens); saved with
        the state. 0 until a window has been sized. */
    std::atomic<int> editorWidth { 0 };
    /** Message thread for attachments and host notification; raw values may be
        read anywhere. */
    juce::AudioProcessorValueTreeState parameters;
    /** Any thread: every value and band state is its own atomic. */
    CurveSet curves;

    /** Any thread. The tempo in BPM that sync uses when the host gives none
        (no play head, or no tempo): 120 unless the Standalone or a tool sets it. */
    std::atomic<double> hostlessTempo { 120.0 };
    /** Any thread. The tempo the last block played at, from the host or hostlessTempo. */
    double playingTempo() const noexcept { return lastTempo.load(); }
    /** Any thread. The tempo sync follows now, with or without audio running:
        the host's tempo of the last block when the host gave one, otherwise
        hostlessTempo (held to minTempo..maxTempo), which the next block plays at. */
    double tempoInForce() const noexcept
    {
        return tempoFromHost.load() ? lastTempo.load() : juce::jlimit (minTempo, maxTempo, hostlessTempo.load());
    }
    /** Any thread. The longest echo the band delay lines hold at the prepared
        rate, in seconds; longer echo times are played at this length. */
    double longestEcho() const noexcept { return echoCapacity.load(); }

    /** The tempo range sync follows; tempos outside it are held to it. */
    static constexpr double minTempo = 20.0, maxTempo = 999.0;

    static constexpr int numInputPeaks = 256;
    /** Written by the audio thread once per chunk: the peak of input channel 0.
        Any thread reads them with atomic loads; inputPeakIndex is the next slot
        to write, which is also the oldest. */
    std::array<std::atomic<float>, numInputPeaks> inputPeaks {};
    std::atomic<int> inputPeakIndex { 0 };

    /** Message or host thread. The state tree, host block, presets and
        modified mark. */
    PluginState& state() noexcept { return pluginState; }
    const PluginState& state() const noexcept { return pluginState; }
    /** Message thread. Undo, redo, canUndo, canRedo and poll. */
    UndoHistory& history() noexcept { return undoHistory; }
    /** Message thread. Factory and user presets in the user's preset folder. */
    PresetLibrary& presets() noexcept { return presetLibrary; }

    //==========================================================================
    /** Read-only access for tests and tools. */
    const Splitter& getSplitter() const noexcept { return splitter; }
    int getPreparedBlockSize() const noexcept { return blockSize; }
    /** Audio thread, or any thread while no block is processed. True while
        the processor rests: the input has been silent and everything it
        held has died away, so blocks of silence are answered with silence
        without running the engine (the lines' clocks, glides and ramps still
        move). The first input that is not silent, or a band leaving or
        entering Bypass, wakes it, and it plays on as if it had never
        stopped. */
    bool isResting() const noexcept { return resting; }
    /** Any thread, for tests and tools that compare against an engine that
        always runs. On by default. */
    std::atomic<bool> restingAllowed { true };

    /** What the echoes play now, from the parameters and curves at a tempo;
        mix, output, width and feedback move to it over rampLength samples.
        Audio or preparation thread (the benchmark reads it too). */
    EchoSettings currentEchoSettings (int rampLength, double bpm) const noexcept;

private:
    /** Host thread. When running as LV2: tells the wrapper every parameter's
        value, so that the host learns the values it has not heard yet. */
    void announceValuesToLv2Host();
    float raw (RawParam p) const noexcept { return rawValues[(size_t) p]->load (std::memory_order_relaxed); }
    void applyFilterMode (int newMode, int fadeLength) noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int offset, int n) noexcept;
    /** Audio thread. The host's tempo, or hostlessTempo, within minTempo to maxTempo;
        fromHost (when given) says which. */
    double currentTempo (bool* fromHost = nullptr) const noexcept;

    PluginState pluginState { parameters, curves, mixLocked, editorWidth };
    UndoHistory undoHistory { pluginState };
    PresetLibrary presetLibrary { pluginState, PresetLibrary::defaultUserFolder() };
    std::unique_ptr<juce::XmlElement> defaultDocument; // a fresh instance's state, for program 0

    int lastFilterMode = -1;
    Splitter splitter;
    Splitter::BandBuffers bandBuffers;
    EchoStage echoes;
    juce::AudioBuffer<float> dryBuffer;
    double sampleRate = 44100.0;
    bool silentForRate = false; // prepared at a rate the engine does not support
    int blockSize = 512;
    bool prepared = false; // prepareToPlay has built the engine
    std::array<std::atomic<float>*, numParameters> rawValues {};
    // Each parameter's normalised value as the last block ended (or at
    // preparation): a program change that comes with a block tells from it
    // which values the host edited just before.
    std::array<std::atomic<float>, numParameters> valuesAfterLastBlock {};
    // The last program choice that reached the plug-in: its index times two,
    // plus one when it came on the message thread; and when it came.
    std::atomic<int> lastProgramDelivery { -1 };
    std::atomic<juce::uint32> lastProgramDeliveredAt { 0 };
    // The program a restored state is named after, until the next block
    // after the restore has played.
    std::atomic<int> restoredProgram { noProgram };
    /** The program the state's name names (edited or not), or noProgram. */
    int programNamedByState() const;
    // How long after a choice its second delivery is still taken as an echo.
    static constexpr juce::uint32 programEchoWindowMs = 1000;
    /** True when this program choice is the second delivery of one the host
        made a moment ago by its other way (see setCurrentProgram). */
    bool isSecondDeliveryOfOneChoice (int index) noexcept;
    /** Audio or preparation thread. Notes every parameter's value. */
    void noteParameterValues() noexcept;
    /** With the echo stage silenced: the band filters forget what they
        played, and the next block starts as the first after preparation
        (no ramps, not resting). */
    void startOverFromSilence() noexcept;

    // Automated values move to a new value over a ramp (the host block or
    // 20 ms, whichever is longer) instead of jumping between blocks. The first
    // block after preparation starts at the values as they are.
    bool rampsStarted = false;
    // Resting: samples in a row of silent input with nothing held above
    // silence, and whether the engine is resting now.
    int quietSamples = 0;
    bool resting = false;
    std::atomic<double> lastTempo { 120.0 };
    std::atomic<bool> tempoFromHost { false }; // the last block's tempo came from the host
    std::atomic<double> echoCapacity { 0.0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VantrelProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelProcessor)
};

} // namespace vantrel
