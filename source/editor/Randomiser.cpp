/*
 * Draws new values for the processor's parameters and band curves from the given generator, in a
 * fixed order. Each parameter value is given in its own units, converted to the 0 to 1 range and
 * sent through the host. Curve values go straight into processor.curves. The Level or Decay page
 * is drawn only when it is the shown kind, and its draws come after all the others.
 */
#include "editor/Randomiser.h"

#include "editor/CurveOperations.h"


namespace vantrel
{

void randomiseSettings (VantrelProcessor& processor, juce::Random& random, CurveKind shownKind)
{
    // A value in the parameter's own units; its range snaps it to its interval.
    auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    auto F = [&random] { return random.nextFloat(); };

    const bool locked = processor.mixLocked.load();
    // Drawn first but used only for Tonal further down, so the draws that follow keep their
    // positions whatever Tonal turns out to be; below 0.3 turns Tonal on, roughly three throws in
    // ten.
    const float u0 = F();

    set ("scale", 20.0f + 80.0f * F());
    set ("feedback", 20.0f + 65.0f * F());
    set ("smoothing", 300.0f * F());
    set ("morph", 100.0f * F());
    set ("hp", 10.0f + 140.0f * F());

    // Drawn even while Mix is locked, so a locked Mix does not shift any later draw.
    const float u = F();
    if (! locked)
        set ("mix", 25.0f + 35.0f * u);

    set ("warp", F() < 0.2f ? 1.0f : 0.0f);
    const bool tonal = u0 < 0.3f;
    set ("tonal", tonal ? 1.0f : 0.0f);
    // When Tonal is off, the && stops before nextBool, so no coin is drawn for Release.
    set ("release", tonal && random.nextBool() ? 1.0f : 0.0f);
    set ("inKey", 1.0f);
    set ("processing", random.nextBool() ? 1.0f : 0.0f);

    auto& curves = processor.curves;
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
    {
        float v = F();
        for (int band = 0; band < CurveSet::numBands; ++band)
        {
            // A random walk: each band moves from the last by up to ±0.2 and is clamped to 0..1,
            // so 0.95 with a step of +0.15 becomes 1.0; band 0 already moves away from the
            // starting value.
            v = juce::jlimit (0.0f, 1.0f, v + 0.4f * F() - 0.2f);
            curves.set (slot, CurveKind::Delay, band, quantiseCurveValue (v));
            const auto& pan = CurveSet::infoOf (CurveKind::Pan);
            // Pans are drawn evenly across the Pan kind's dice range and are written without
            // quantising.
            curves.set (slot, CurveKind::Pan, band, pan.diceLow + (pan.diceHigh - pan.diceLow) * F());
        }
    }

    for (int band = 0; band < CurveSet::numBands; ++band)
        curves.setBandState (band, BandState::Normal);

    set ("pingPong", F() < 0.3f ? 1.0f : 0.0f);
    set ("width", 50.0f + 100.0f * F());

    // The shown Level or Decay page, drawn evenly within its dice range on the 0.001 grid.
    if (shownKind == CurveKind::Level || shownKind == CurveKind::Decay)
    {
        const auto& info = CurveSet::infoOf (shownKind);
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
            for (int band = 0; band < CurveSet::numBands; ++band)
            {
                const float v = info.diceLow + (info.diceHigh - info.diceLow) * F();
                curves.set (slot, shownKind, band, quantiseCurveValue (v));
            }
    }
}

} // namespace vantrel
