#include "dsp/OutputHighPass.h"

#include "dsp/Bands.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{
namespace
{
    // The damping 1/Q of a Butterworth second-order section: sqrt(2).
    constexpr double butterworthDamping = 1.4142135623730951;
} // namespace

void OutputHighPass::setCutoff (double cutoffHz, double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;
    const double cutoff = std::min (cutoffHz, highestDesignFrequency * sampleRate);
    g = std::tan (pi * cutoff / sampleRate);
    gPlusK = g + butterworthDamping;
    a1 = 1.0 / (1.0 + g * gPlusK);
}

void OutputHighPass::reset() noexcept
{
    std::fill (std::begin (s1), std::end (s1), 0.0);
    std::fill (std::begin (s2), std::end (s2), 0.0);
}

void OutputHighPass::process (float* left, float* right, int n) noexcept
{
    // Both channels run side by side, one in each lane of a pair of doubles:
    // the same operations as one channel at a time, in half the time, since
    // the recursion's latency, not its arithmetic, sets the pace.
    using Pair = double __attribute__ ((vector_size (16)));
    Pair z1 = { s1[0], s1[1] }, z2 = { s2[0], s2[1] };
    const Pair gg = { g, g }, k = { gPlusK, gPlusK }, a = { a1, a1 };
    for (int i = 0; i < n; ++i)
    {
        const Pair x = { (double) left[i], (double) right[i] };
        const Pair hp = (x - k * z1 - z2) * a;
        const Pair bp = gg * hp + z1;
        z1 = gg * hp + bp;
        const Pair lp = gg * bp + z2;
        z2 = gg * bp + lp;
        left[i] = (float) hp[0];
        right[i] = (float) hp[1];
    }
    s1[0] = z1[0];
    s1[1] = z1[1];
    s2[0] = z2[0];
    s2[1] = z2[1];
}

} // namespace vantrel
