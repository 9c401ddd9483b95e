#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** The text of one curve value, as the band view's read-out, band menu and
    entry box show it.

    Pan (page != 0): the position in percent from the centre, rounded to even,
    as "L50", "R100" or "C". Delay in normal mode: milliseconds, "250 ms".
    Delay in tonal mode: signed semitones with one decimal, "-12.0 st". */
juce::String bandValueText (int page, bool tonal, float value);

/** Reads what the user typed into the band value entry box.

    Case and surrounding white space do not matter; every character other than
    digits, '.', '-' and '+' is dropped before the number is read, so "250 ms"
    reads as 250. Delay takes milliseconds (semitones from -24 to 24 in tonal
    mode); Pan takes "C", "L<n>", "R<n>", or a bare number that means right
    when positive. Returns the value clamped to [0, 1], not yet quantised, or
    nothing when the text holds no number at all. */
std::optional<float> parseBandValueEntry (const juce::String& typed, int page, bool tonal);

} // namespace vantrel
