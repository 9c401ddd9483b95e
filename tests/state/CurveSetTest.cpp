/*
 * Checks CurveSet's defaults and its morph between slots. A fresh set has Delay curves that tilt
 * from band to band and reverse from slot 0 to slot 7, centred pans everywhere and every band
 * Normal. evaluateMorph, with a position from 0 to 100, must return for each band the two
 * neighbouring slots blended linearly, and exactly a slot's values at its point.
 */
#include "state/CurveSet.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST (CurveSet, StartsWithTiltedDelayRampsCentredPansAndNormalBands)
{
    CurveSet curves;
    EXPECT_FLOAT_EQ (curves.get (0, CurveKind::Delay, 0), 0.1f);
    EXPECT_FLOAT_EQ (curves.get (0, CurveKind::Delay, 15), 0.6f);
    EXPECT_FLOAT_EQ (curves.get (7, CurveKind::Delay, 0), 0.6f);
    EXPECT_FLOAT_EQ (curves.get (7, CurveKind::Delay, 15), 0.1f);
    // Slot 3's first point lies 3/7 of the way from 0.1 to 0.6: 0.1 + 0.5 × 3/7 = 0.1 + 3/14.
    EXPECT_NEAR (curves.get (3, CurveKind::Delay, 0), 0.1 + 3.0 / 14.0, 1e-7);
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (int band = 0; band < CurveSet::numBands; ++band)
            EXPECT_FLOAT_EQ (curves.get (slot, CurveKind::Pan, band), 0.5f);
    for (int band = 0; band < CurveSet::numBands; ++band)
        EXPECT_EQ (curves.getBandState (band), BandState::Normal);
}

TEST (CurveSet, MorphPlaysSlotsAtTheirPointsAndBlendsNeighboursBetween)
{
    CurveSet curves;
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (int band = 0; band < CurveSet::numBands; ++band)
        {
            // Values differ by both slot and band, so a wrong slot or band shows in the result.
            curves.set (slot, CurveKind::Delay, band, 0.1f * (float) slot + 0.001f * (float) band);
            curves.set (slot, CurveKind::Pan, band, 0.9f - 0.1f * (float) slot);
        }

    std::array<float, 16> delay {}, pan {};
    struct Case
    {
        float morph;
        int slotA, slotB;
        float weightB;
    };
    // The eight slots sit 100/7 apart: 50 lies halfway from slot 3 to slot 4, and 100 × 2/7 is
    // slot 2 itself with weight 0.
    for (const auto& c : { Case { 0.0f, 0, 1, 0.0f }, Case { 100.0f, 6, 7, 1.0f }, Case { 50.0f, 3, 4, 0.5f },
                           Case { 100.0f * 2.0f / 7.0f, 2, 3, 0.0f } })
    {
        curves.evaluateMorph (c.morph, delay, pan);
        for (int band = 0; band < 16; ++band)
        {
            const float a = curves.get (c.slotA, CurveKind::Delay, band), b = curves.get (c.slotB, CurveKind::Delay, band);
            EXPECT_NEAR (delay[(size_t) band], a + (b - a) * c.weightB, 1e-6f) << c.morph;
            const float pa = curves.get (c.slotA, CurveKind::Pan, band), pb = curves.get (c.slotB, CurveKind::Pan, band);
            EXPECT_NEAR (pan[(size_t) band], pa + (pb - pa) * c.weightB, 1e-6f) << c.morph;
        }
    }

    curves.evaluateMorph (100.0f, delay, pan);
    // Compared exactly, not within a tolerance: at 100 the blend must give slot 7's value with no
    // rounding.
    EXPECT_EQ (delay[5], curves.get (7, CurveKind::Delay, 5)); // exactly slot 7
}
