#pragma once

#include "processor/VantrelProcessor.h"

namespace vantrel
{

/** The dice: random settings for every parameter except filter and output
    (and mix while the mix lock is on), a random walk for every slot's Delay
    curve, random pans, and every band back to Normal. All draws come from the
    given generator in a fixed order. Parameters are set through the host, so
    automation sees them. Message thread.

    Level and Decay shape the sound without showing on the Delay and Pan
    pages, so the dice throws them only while their page is the one shown
    (shownKind), every slot of it within the kind's gentle dice range, after
    every other draw; a hidden Level or Decay curve keeps what the user drew. */
void randomiseSettings (VantrelProcessor& processor, juce::Random& random, CurveKind shownKind = CurveKind::Delay);

} // namespace vantrel
