#pragma once

#include "processor/VantrelProcessor.h"

namespace vantrel
{

/** The dice: random settings for every parameter except filter and output
    (and mix while the mix lock is on), a random walk for every slot's Delay
    curve, random pans, and every band back to Normal. All draws come from the
    given generator in a fixed order. Parameters are set through the host, so
    automation sees them. Message thread. */
void randomiseSettings (VantrelProcessor& processor, juce::Random& random);

} // namespace vantrel
