#pragma once

#include "processor/EchoTime.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** The text of one curve value, as the band view's read-out, band menu and
    entry box show it.

    Pan (page != 0): the position in percent from the centre, rounded to even,
    as "L50", "R100" or "C". Delay in tonal mode: signed semitones with one
    decimal, "-12.0 st". Delay in normal mode: the echo time the band plays at
    the current scale, warp, sync and tempo, in milliseconds ("250 ms"); with
    sync the note value follows ("375 ms  3/16", "~" before one that is not
    exact), and " max" when the echo is longer than the delay lines hold
    (longestEcho seconds; 0 when not known), which is then what plays. */
juce::String bandValueText (int page, bool tonal, float value, const EchoTime& time, double longestEcho = 0.0);

/** The note value of an echo time as a fraction of a whole note at the
    tempo: "3/16", "1/12", or "~5/64" when no simple fraction is within 0.1 %. */
juce::String noteValueText (double seconds, double bpm);

/** Reads what the user typed into the band value entry box.

    Case and surrounding white space do not matter. Delay in normal mode takes
    the echo time in milliseconds ("250", "250 ms") or a note value ("3/16",
    "1/8." dotted, "1/8t" triplet) and gives the curve value that echoes then
    at the current settings; at scale 0, where nothing can change the echo,
    it gives nothing. Delay in tonal mode takes semitones from -24 to 24; Pan
    takes "C", "L<n>", "R<n>", or a bare number that means right when
    positive. Every character other than digits, '.', '-' and '+' is dropped
    before a number is read. Returns the value clamped to [0, 1] (clamped then
    says whether it had to be), not yet quantised, or nothing when the text
    holds no number at all. */
std::optional<float> parseBandValueEntry (const juce::String& typed, int page, bool tonal, const EchoTime& time,
                                          bool* clamped = nullptr);

} // namespace vantrel
