#pragma once

#include "dsp/BandFilterBanks.h"
#include "dsp/Bands.h"
#include "dsp/MultiBandConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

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

    /** Switches mode; another mode clears every filter's memory, the same mode
        keeps it. Audio or preparation thread. */
    void setMode (int newMode) noexcept;

    /** Clears every filter's memory, whatever the mode. */
    void reset() noexcept;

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
};

/** The write pointers of channels 0 and 1 of each band buffer. */
BandOutputs bandOutputsOf (Splitter::BandBuffers& bands) noexcept;

} // namespace vantrel
