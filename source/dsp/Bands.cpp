/*
 * Holds the fixed table of 17 rising band edges, 20 Hz to 19 kHz; bandEdge reads it by index,
 * which must lie in 0..16.
 */
#include "dsp/Bands.h"

#include <cstddef>

namespace vantrel
{
namespace
{
    constexpr std::array<double, numBands + 1> bandEdges { 20,   31,   47,   71,   112,  172,   264,   413,  624,
                                                           958,  1500, 2300, 3600, 5500, 8400,  12700, 19000 };
}

double bandEdge (int i) noexcept
{
    return bandEdges[static_cast<std::size_t> (i)];
}

} // namespace vantrel
