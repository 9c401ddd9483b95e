#pragma once

#include "dsp/BandFilterBanks.h"
#include "dsp/Bands.h"
#include "dsp/LinearRamp.h"
#include "dsp/MultiBandConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace vantrel
{

/** Band-split modes, as the `filter` parameter's index. */
enum SplitMode
{
    softMode = 0,
    hardMode = 1,
    linealMode = 2
};

/** Splits stereo input into 16 bands, one stereo signal per band.

    Soft: overlapping second-order band-passes with a measured make-up gain.
    Hard: eighth-order Linkwitz-Riley band-passes from state-variable sections.
    Lineal: linear-phase FIR kernels, run by a partitioned convolution that
    shares each input spectrum across the bands, with a latency of half the
    kernel length. The bands are never summed here. */
class Splitter
{
public:
    using BandBuffers = std::array<juce::AudioBuffer<float>, numBands>;

    /** Switches mode at once; another mode clears every filter's memory, the
        same mode keeps it. Audio or preparation thread. */
    void setMode (int newMode) noexcept;

    /** Switches mode while playing: the new mode's filters start from
        silence, their input fading in over a few milliseconds, and for
        fadeLength samples both modes run and their bands cross-fade from the
        old to the new, so nothing steps into the band lines. Switching back
        during a fade turns it round. With fadeLength 0 this is setMode.
        Audio thread; allocates nothing. */
    void switchTo (int newMode, int fadeLength) noexcept;

    /** Clears every filter's memory, whatever the mode, and ends a switch. */
    void reset() noexcept;

    /** Sizes the space a switch needs for blocks of up to blockSize samples.
        Preparation thread only: allocates. */
    void prepareSwitching (int blockSize);

    /** Designs the Hard and Soft filters for a rate and measures the Soft
        make-up gain. Preparation thread only. */
    void prepareFilters (double sampleRate);

    /** Builds the linear-phase kernels for a rate, sets latency and prepares
        the convolution for the block size. Everything is ready when it
        returns. Preparation thread only: allocates. */
    void loadKernels (double sampleRate, int blockSize);

    /** Filters n samples of left and right input (the same pointer for mono)
        into channels 0 and 1 of the band buffers, which hold at least n
        samples. Audio thread, allocation-free. */
    void split (const float* left, const float* right, int n, BandBuffers& bands) noexcept;

    int mode = hardMode;
    int latency = 0;
    HardFilterBank hard;
    SoftFilterBank soft;
    MultiBandConvolver lineal;

private:
    /** Runs one mode's filters, with its input scaled while it fades in. */
    void splitIn (int splitMode, const float* left, const float* right, int n, const BandOutputs& outputs) noexcept;
    void resetMode (int splitMode) noexcept;

    double rate = 44100.0;
    int outgoing = -1;                       // the mode faded out during a switch, -1 for none
    LinearRamp switchMix;                    // 0: all outgoing, 1: all current
    std::array<LinearRamp, 3> inputGains;    // each mode's input, fading in after its filters were cleared
    std::array<std::vector<float>, 2> fadedInput, mixGains;
    std::array<std::array<std::vector<float>, 2>, numBands> outgoingBands;
};

/** The write pointers of channels 0 and 1 of each band buffer. */
BandOutputs bandOutputsOf (Splitter::BandBuffers& bands) noexcept;

} // namespace vantrel
