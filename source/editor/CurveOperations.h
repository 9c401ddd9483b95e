#pragma once

#include "state/CurveSet.h"

#include <juce_core/juce_core.h>

namespace vantrel
{

/** The editor's curve edits: the rule every written value follows, and the
    whole-curve edits of the options menu. Each value is written with its own
    atomic store; bands in state Locked are left alone. Message thread. */

/** Rounds a value the editor writes to a multiple of 0.001 (halves away from
    zero, in single precision) and clamps it to [0, 1]. */
float quantiseCurveValue (float value) noexcept;

/** Uniform noise on the 0.001 grid over the unlocked bands of one curve. A
    value is drawn for every band, locked or not. */
void randomiseCurve (CurveSet& curves, int slot, CurveKind kind, juce::Random& random);

/** Puts the unlocked bands of one curve back to the slot's initial shape: the
    Delay curve the slot's ramp, every other kind its flat value (Pan centred,
    Level and Decay at 1). */
void resetCurve (CurveSet& curves, int slot, CurveKind kind);

/** Fills slots 2 to 7 of one kind on straight lines between slots 1 and 8,
    band by band, for the unlocked bands. */
void interpolateSlots (CurveSet& curves, CurveKind kind);

} // namespace vantrel
