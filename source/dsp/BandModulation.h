#pragma once

#include "dsp/Bands.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vantrel
{

/** The slow sine oscillators that swing the band lines' read positions: one
    per band, their phases spread evenly over the 16 bands; the right channel
    reads at the opposite swing (the line takes offset for left, minus offset
    for right). Each band's swing in samples ramps to a new value sample by
    sample; a band whose swing is and stays 0 is not modulated at all.

    prepare() allocates; everything else is real-time safe. */
class BandModulation
{
public:
    /** The most a band swings at full depth: 5 ms, or 2 % of its delay if
        that is less. */
    static constexpr double maxSwingSeconds = 0.005;
    static constexpr float maxSwingShare = 0.02f;

    /** A band's swing in samples at a depth from 0 to 1. */
    static float swingSamples (float depth, float delaySamples, double sampleRate) noexcept;

    /** Sizes the offsets for the largest block; no swing, phase 0. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Back to no swing at phase 0, as prepare() leaves it. Allocates nothing. */
    void reset() noexcept;

    /** Takes the rate in Hz and each band's swing in samples, which ramps in
        over rampLength samples (at once for 0). Audio thread, once per block. */
    void configure (float rateHz, const std::array<float, numBands>& swing, int rampLength) noexcept;

    /** Writes the next n samples of every moving band's offsets and moves
        the oscillators on. n at most the prepared block. Audio thread. */
    void generate (int n) noexcept;

    /** The offsets generate() wrote for a band, or nullptr when the band did
        not move during them. */
    const float* offsets (int band) const noexcept;

    /** The largest magnitude of a band's offsets over the last generate(). */
    float largestOffset (int band) const noexcept { return largest[(std::size_t) band]; }

    /** Moves everything on by n samples without writing offsets. */
    void skip (int n) noexcept;

private:
    double sampleRate = 48000.0;
    double phase = 0.0; // in cycles, of band 0
    float hz = 0.5f;
    int blockSize = 0;
    int remaining = 0;
    std::array<float, numBands> swingNow {}, swingTarget {}, swingStep {}, largest {};
    std::array<bool, numBands> moving {};
    std::vector<float> buffer;

    void advance (int n) noexcept;
};

} // namespace vantrel
