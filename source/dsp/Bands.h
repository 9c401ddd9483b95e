#pragma once

#include <array>

namespace vantrel
{

/** Number of frequency bands. */
inline constexpr int numBands = 16;

/** Edge i (0..16) of the band table in Hz; band b spans edge b to edge b + 1. */
double bandEdge (int i) noexcept;

/** The highest frequency, as a fraction of the sample rate, that a filter edge
    or cutoff is designed at: far enough below the Nyquist frequency for every
    design to stay well-conditioned. At low sample rates the top band edges (up
    to 19 kHz) and the output high-pass (up to 10 kHz) lie above it. */
inline constexpr double highestDesignFrequency = 0.45;

/** Output pointers of a split: channel 0 and 1 of each of the 16 bands. */
using BandOutputs = std::array<std::array<float*, 2>, numBands>;

} // namespace vantrel
