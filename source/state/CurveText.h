#pragma once

#include <juce_core/juce_core.h>

namespace vantrel
{

/** A curve value as the state writes it: printf's %g (six significant digits,
    no trailing zeros, exponent below 1e-4), e.g. "0.1", "0.333333", "1e-05". */
juce::String formatCurveValue (float value);

/** Splits a list at every single space; two spaces in a row give an empty
    item and an empty text gives no items. */
juce::StringArray splitAtSpaces (const juce::String& text);

} // namespace vantrel
