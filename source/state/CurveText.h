#pragma once

#include <juce_core/juce_core.h>

namespace vantrel
{

/** A curve value as the state writes it: the shortest text in printf's %g
    notation (no trailing zeros, exponent below 1e-4) that reads back as
    exactly the same single-precision value, e.g. "0.1", "0.056", "1e-05",
    "0.33333334". Values on the editor's 0.001 grid keep at most three
    decimals. */
juce::String formatCurveValue (float value);

/** A curve value read from its text as the state reads it: the text's leading
    decimal number (0 when it does not start with one, or is NaN), limited to
    [0, 1], in single precision. */
float parseCurveValue (const juce::String& item);

/** The leading decimal number of a stored text, read as the framework's
    String::getDoubleValue reads it (0 when the text does not start with one).
    An exponent of more than five digits, on which that reader would overflow
    an int, is read as 99999, so the number is still infinite or zero; limited
    (when given) tells whether that happened. */
double readStoredNumber (const juce::String& text, bool* limited = nullptr);

/** The first items of a list separated by single spaces, found in one pass
    that stops after maxItems, so a long list costs no more than its first
    items. Two spaces in a row give an empty item; an empty text gives none. */
juce::StringArray firstItems (const juce::String& text, int maxItems);

} // namespace vantrel
