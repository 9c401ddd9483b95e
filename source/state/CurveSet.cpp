#include "state/CurveSet.h"

#include <algorithm>

namespace vantrel
{

CurveSet::CurveSet()
{
    for (auto& v : values)
        v.store (0.0f);
    for (auto& s : bandState)
        s.store (0);
    setInitialContents();
}

void CurveSet::setInitialContents() noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // Slot 0 rises from 0.1 to 0.6 over the bands, slot 7 falls from 0.6 to
        // 0.1, and the slots between tilt less and less.
        const double first = 0.1 + slot / 14.0;
        const double last = 0.6 - slot / 14.0;

        for (int band = 0; band < numBands; ++band)
        {
            set (slot, CurveKind::Delay, band, (float) (first + (last - first) * band / 15.0));
            set (slot, CurveKind::Pan, band, 0.5f);
        }
    }

    for (int band = 0; band < numBands; ++band)
        setBandState (band, BandState::Normal);
}

void CurveSet::evaluateMorph (float morphPercent,
                              std::array<float, numBands>& delayOut,
                              std::array<float, numBands>& panOut) const noexcept
{
    const float x = morphPercent / 100.0f * 7.0f;
    const int i = std::clamp ((int) x, 0, numSlots - 2);
    const float f = x - (float) i;

    for (int band = 0; band < numBands; ++band)
    {
        const float d0 = get (i, CurveKind::Delay, band);
        const float d1 = get (i + 1, CurveKind::Delay, band);
        const float p0 = get (i, CurveKind::Pan, band);
        const float p1 = get (i + 1, CurveKind::Pan, band);
        delayOut[(size_t) band] = d0 + (d1 - d0) * f;
        panOut[(size_t) band] = p0 + (p1 - p0) * f;
    }
}

} // namespace vantrel
