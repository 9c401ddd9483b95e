/*
 * Whole-curve edits on a CurveSet for the editor. randomiseCurve and resetCurve rewrite one slot's
 * curve of one kind and pass each value through quantiseCurveValue. interpolateSlots rewrites the
 * inner slots of one kind from the first and last slot, and writes its line values as computed.
 * All three skip bands whose state is Locked.
 */
#include "editor/CurveOperations.h"

#include <cmath>

namespace vantrel
{
namespace
{
    bool isLocked (const CurveSet& curves, int band)
    {
        return curves.getBandState (band) == BandState::Locked;
    }
} // namespace

float quantiseCurveValue (float value) noexcept
{
    // Example: 0.12345 becomes 123.45, rounds to 123 and gives 0.123, while 1.0004 gives 1.0.
    const float q = std::round (value * 1000.0f) / 1000.0f;
    // Written this way round so that -0 and NaN both come out as 0.
    return q > 0.0f ? std::min (q, 1.0f) : 0.0f;
}

void randomiseCurve (CurveSet& curves, int slot, CurveKind kind, juce::Random& random)
{
    for (int band = 0; band < CurveSet::numBands; ++band)
    {
        const float u = random.nextFloat();
        if (! isLocked (curves, band))
            curves.set (slot, kind, band, quantiseCurveValue (u));
    }
}

void resetCurve (CurveSet& curves, int slot, CurveKind kind)
{
    for (int band = 0; band < CurveSet::numBands; ++band)
    {
        if (isLocked (curves, band))
            continue;

        if (! CurveSet::infoOf (kind).tiltedBySlot)
        {
            curves.set (slot, kind, band, CurveSet::infoOf (kind).flatValue);
            continue;
        }

        // Band 0 runs from 0.1 at slot 0 to 0.6 at slot 7, and band 15 runs the other way; at t =
        // 0.5, lo and hi meet at 0.35.
        const float t = (float) band / 15.0f;
        const float lo = 0.1f + 0.5f * t;
        const float hi = 0.6f - 0.5f * t;
        curves.set (slot, kind, band, quantiseCurveValue (lo + (float) slot * (hi - lo) / 7.0f));
    }
}

void interpolateSlots (CurveSet& curves, CurveKind kind)
{
    for (int band = 0; band < CurveSet::numBands; ++band)
    {
        if (isLocked (curves, band))
            continue;

        const float a = curves.get (0, kind, band);
        const float z = curves.get (CurveSet::numSlots - 1, kind, band);
        // Slot j sits j sevenths of the way from the first value to the last: with a = 0.2 and z =
        // 0.9, slot 1 gets 0.3 and slot 3 gets 0.5.
        for (int j = 1; j < CurveSet::numSlots - 1; ++j)
            curves.set (j, kind, band, (z - a) * (float) j / 7.0f + a);
    }
}

} // namespace vantrel
