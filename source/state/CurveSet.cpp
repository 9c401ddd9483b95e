/*
 * Holds the fixed per-kind table, the starting curves and the morph between neighbouring slots.
 * The constructor zeroes every atomic, then setInitialContents writes each value through set,
 * taking tilted ramps or flat values as infoOf's table says. evaluateMorph blends every kind at
 * once; the two-array overload runs that full blend and keeps only Delay and Pan.
 */
#include "state/CurveSet.h"

#include <algorithm>

namespace vantrel
{

const CurveKindInfo& CurveSet::infoOf (CurveKind kind) noexcept
{
    // Curve index 1 is never written: it is kept free for old readers.
    static constexpr std::array<CurveKindInfo, numKinds> kinds { {
        { 0, true, 0.0f, 0.0f, 1.0f, false },   // Delay
        { 2, false, 0.5f, 0.2f, 0.8f, false },  // Pan
        { 3, false, 1.0f, 0.75f, 1.0f, true },  // Level: the dice stays within -12 dB
        { 4, false, 1.0f, 0.5f, 1.0f, true },   // Decay
    } };
    return kinds[(std::size_t) kind];
}

CurveSet::CurveSet()
{
    for (auto& v : values)
        v.store (0.0f);
    for (auto& s : bandState)
        s.store (0);
    setInitialContents();
}

float CurveSet::initialValue (int slot, CurveKind kind, int band) noexcept
{
    if (! infoOf (kind).tiltedBySlot)
        return infoOf (kind).flatValue;

    // Slot 0 rises from 0.1 to 0.6 over the bands, slot 7 falls from 0.6 to
    // 0.1, and the slots between tilt less and less.
    const double first = 0.1 + slot / 14.0;
    const double last = 0.6 - slot / 14.0;
    // Slot 2, band 15: first is 0.243 and last is 0.457, so the value is 0.457.
    return (float) (first + (last - first) * band / 15.0);
}

void CurveSet::setInitialContents() noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
        for (auto kind : allKinds)
            for (int band = 0; band < numBands; ++band)
                set (slot, kind, band, initialValue (slot, kind, band));

    for (int band = 0; band < numBands; ++band)
        setBandState (band, BandState::Normal);
}

void CurveSet::evaluateMorph (float morphPercent,
                              std::array<float, numBands>& delayOut,
                              std::array<float, numBands>& panOut) const noexcept
{
    Morphed all;
    evaluateMorph (morphPercent, all);
    delayOut = all[(size_t) CurveKind::Delay];
    panOut = all[(size_t) CurveKind::Pan];
}

void CurveSet::evaluateMorph (float morphPercent, Morphed& out) const noexcept
{
    const float x = morphPercent / 100.0f * 7.0f;
    // At 50 percent x is 3.5, so slots 3 and 4 blend half and half; at 100 x is 7, and the clamp
    // picks slots 6 and 7 with f at 1, playing slot 7 exactly.
    const int i = std::clamp ((int) x, 0, numSlots - 2);
    const float f = x - (float) i;

    for (auto kind : allKinds)
        for (int band = 0; band < numBands; ++band)
        {
            const float v0 = get (i, kind, band);
            const float v1 = get (i + 1, kind, band);
            out[(size_t) kind][(size_t) band] = v0 + (v1 - v0) * f;
        }
}

} // namespace vantrel
