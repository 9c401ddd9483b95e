#pragma once

#include "dsp/Bands.h"

namespace vantrel
{

/** The Hard split: per band four high-pass state-variable sections at the
    band's lower edge and four low-pass sections at its upper edge (an
    eighth-order Linkwitz-Riley slope at each edge), in double precision.

    The sections are stored as a structure of arrays with one lane per band and
    channel, so one loop step runs a section for all 32 lanes and the compiler
    vectorises across them. Each lane performs exactly the operations of a
    section run on its own, in the same order, so the result does not depend
    on how many lanes one instruction handles. */
class HardFilterBank
{
public:
    static constexpr int numLanes = 2 * numBands; // lane = channel x 16 + band
    static constexpr int numSections = 8;         // 0-3 high-pass, 4-7 low-pass

    /** Designs the sections for a rate; leaves the states alone. */
    void design (double sampleRate) noexcept;

    /** Silences every section's memory. */
    void reset() noexcept;

    /** Filters n samples of left and right input into the band outputs. */
    void process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept;

    double cutoff (int band, int section) const noexcept { return g[section][band]; }
    double stateOne (int band, int section, int channel) const noexcept { return s1[section][channel * numBands + band]; }

private:
    alignas (64) double g[numSections][numLanes] {};
    alignas (64) double gPlusK[numSections][numLanes] {};
    alignas (64) double a1[numSections][numLanes] {};
    alignas (64) double s1[numSections][numLanes] {};
    alignas (64) double s2[numSections][numLanes] {};
};

/** The Soft split: per band a second-order band-pass of Q = 1 at the band's
    geometric centre, in single precision, times a make-up gain.

    Stored as a structure of arrays with one lane per band and channel; each
    lane runs the transposed direct form II step of juce::dsp::IIR::Filter in
    the same order of operations. */
class SoftFilterBank
{
public:
    static constexpr int numLanes = 2 * numBands;

    /** Designs the band-passes for a rate, measures the make-up gain and
        clears the states. Allocates (JUCE coefficient objects). */
    void design (double sampleRate);

    void reset() noexcept;

    void process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept;

    /** Normalised coefficients b0, b1, b2, a1, a2 of a band. */
    std::array<float, 5> coefficients (int band) const noexcept;

    float gain = 1.0f;

private:
    alignas (64) float b0[numLanes] {};
    alignas (64) float b1[numLanes] {};
    alignas (64) float b2[numLanes] {};
    alignas (64) float a1[numLanes] {};
    alignas (64) float a2[numLanes] {};
    alignas (64) float z1[numLanes] {};
    alignas (64) float z2[numLanes] {};
};

} // namespace vantrel
