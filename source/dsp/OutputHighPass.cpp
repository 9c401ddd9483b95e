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
    float* channels[2] = { left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = channels[ch];
        double z1 = s1[ch], z2 = s2[ch];
        for (int i = 0; i < n; ++i)
        {
            const double hp = ((double) x[i] - gPlusK * z1 - z2) * a1;
            const double bp = g * hp + z1;
            z1 = g * hp + bp;
            const double lp = g * bp + z2;
            z2 = g * bp + lp;
            x[i] = (float) hp;
        }
        s1[ch] = z1;
        s2[ch] = z2;
    }
}

} // namespace vantrel
