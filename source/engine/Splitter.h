#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace vantrel
{

/** Number of frequency bands. */
inline constexpr int numBands = 16;

/** Edge i (0..16) of the band table in Hz; band b spans edge b to edge b + 1. */
double bandEdge (int i) noexcept;

/** Band-split modes, as the `filter` parameter's index. */
enum SplitMode
{
    softMode = 0,
    hardMode = 1,
    linealMode = 2
};

/** One second-order state-variable section (topology-preserving form),
    double precision, with a state per channel. */
struct SvfSection
{
    double g = 0.0;  ///< prewarped cutoff
    double k = 0.0;  ///< damping, 1/Q
    double a1 = 0.0; ///< 1 / (1 + g (g + k))
    double s1[2] = { 0.0, 0.0 };
    double s2[2] = { 0.0, 0.0 };
};

/** Splits stereo input into 16 bands, one stereo signal per band.

    Soft: overlapping second-order band-passes with a measured make-up gain.
    Hard: eighth-order Linkwitz-Riley band-passes from state-variable sections.
    Lineal: linear-phase FIR kernels run by juce::dsp::Convolution, with a
    latency of half the kernel length. The bands are never summed here. */
class Splitter
{
public:
    using BandBuffers = std::array<juce::AudioBuffer<float>, numBands>;

    /** Starts the convolution loader thread and creates the 16 units. */
    Splitter();

    /** Switches mode; another mode clears every filter's memory, the same mode
        keeps it. Audio or preparation thread. */
    void setMode (int newMode) noexcept;

    /** Designs the Hard and Soft filters for a rate and measures softGain.
        Preparation thread only. */
    void prepareFilters (double sampleRate);

    /** Builds the linear-phase kernels for a rate, sets latency, prepares the
        convolution units and queues the kernels for loading in the background.
        Preparation thread only: allocates. */
    void loadKernels (double sampleRate, int blockSize);

    /** Filters n samples of left and right input (the same pointer for mono)
        into channels 0 and 1 of the band buffers, which hold at least n
        samples. Audio thread, allocation-free. */
    void split (const float* left, const float* right, int n, BandBuffers& bands) noexcept;

    /** True once every convolution unit runs the kernel of the last
        loadKernels call. The units swap kernels in only while they process, so
        an offline caller primes them with primeKernels(). */
    bool kernelsInstalled() const noexcept;

    /** Offline use only (never the audio thread): runs the convolution units on
        silence until the loaded kernels are in place or the timeout passes, then
        clears the units so no cross-fade or stale state remains. Returns whether
        the kernels are in place. */
    bool primeKernels (int timeoutMilliseconds);

    int mode = hardMode;
    int latency = 0;
    float softGain = 1.0f;
    SvfSection sections[numBands][8];
    juce::dsp::IIR::Filter<float> bandpass[numBands][2];
    juce::dsp::ConvolutionMessageQueue queue;
    std::array<std::unique_ptr<juce::dsp::Convolution>, numBands> convolutions;

private:
    void splitSoft (const float* const* in, int n, BandBuffers& bands) noexcept;
    void splitHard (const float* const* in, int n, BandBuffers& bands) noexcept;
    void splitLineal (const float* const* in, int n, BandBuffers& bands) noexcept;

    int kernelLength = 0;
    int preparedBlockSize = 0;
};

} // namespace vantrel
