/*
 * Turns a band's Delay curve value into an echo time and back. The range is 1 s, 0.1 s with warp,
 * or a synced note length at the tempo. A negative scale mirrors the curve.
 */
#include "processor/EchoTime.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{

double EchoTime::noteSeconds (int sync, int feel, double bpm) noexcept
{
    // 1/32 .. 2/1: each choice doubles the one before.
    const double whole = 240.0 / bpm;
    // The exponent places sync 4 at 2^(4-6) = 1/4 of a whole note, so at 120 BPM that is 2 s x
    // 0.25 = 0.5 s. A sync outside 1 to 7 clamps to the nearest end.
    const double note = std::ldexp (1.0, std::clamp (sync, 1, 7) - 6);
    const double feelFactor = feel == 1 ? 1.5 : feel == 2 ? 2.0 / 3.0 : 1.0;
    return whole * note * feelFactor;
}

float EchoTime::rangeSeconds() const noexcept
{
    if (sync > 0)
        return (float) noteSeconds (sync, feel, bpm);
    return warp ? 0.1f : 1.0f;
}

float EchoTime::secondsFor (float g) const noexcept
{
    const float shape = scale >= 0.0f ? g : 1.0f - g;
    return std::abs (scale) * shape * rangeSeconds();
}

std::optional<float> EchoTime::curveValueFor (double seconds, bool* clamped) const noexcept
{
    const double full = (double) std::abs (scale) * (double) rangeSeconds();
    // This test is also false for NaN, so scale 0 or a NaN range gives nothing.
    if (! (full > 0.0))
        return std::nullopt;

    const double shape = seconds / full;
    const double g = scale >= 0.0f ? shape : 1.0 - shape;
    const double limited = std::clamp (g, 0.0, 1.0);
    if (clamped != nullptr)
        *clamped = limited != g;
    return (float) limited;
}

} // namespace vantrel
