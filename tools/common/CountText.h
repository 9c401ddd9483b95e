#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::tools
{

/** A count and its noun, singular for one: "1 sample", "2 samples", "0 samples". */
inline juce::String countOf (juce::int64 count, const juce::String& noun)
{
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace vantrel::tools
