#pragma once

#include <array>

namespace vantrel
{

/** Number of frequency bands. */
inline constexpr int numBands = 16;

/** Edge i (0..16) of the band table in Hz; band b spans edge b to edge b + 1. */
double bandEdge (int i) noexcept;

/** Output pointers of a split: channel 0 and 1 of each of the 16 bands. */
using BandOutputs = std::array<std::array<float*, 2>, numBands>;

} // namespace vantrel
