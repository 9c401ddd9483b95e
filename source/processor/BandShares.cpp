#include "processor/BandShares.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel
{

float BandShares::levelDecibels (float v) noexcept
{
    return v > 0.0f ? (std::min (v, 1.0f) - 1.0f) * levelRangeDb : -std::numeric_limits<float>::infinity();
}

float BandShares::levelGain (float v) noexcept
{
    // v = 1 gives exactly 1, so a band at full level plays as it did before
    // levels existed.
    if (v >= 1.0f)
        return 1.0f;
    return v > 0.0f ? std::pow (10.0f, levelDecibels (v) / 20.0f) : 0.0f;
}

} // namespace vantrel
