#pragma once

#include "processor/EchoTime.h"
#include "state/CurveSet.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** The text of one curve value, as the band view's read-out, band menu and
    entry box show it.

    Level (page 2): the band's echo gain with one decimal, "-6.0 dB", and
    "-inf dB" at 0. Decay (page 3): its share of the feedback in whole
    percent, "70 %" (one decimal where the value falls between, "70.5 %").
    Pan (page 1): the position in percent from the centre, rounded to even,
    as "L50", "R100" or "C". Delay in tonal mode: signed semitones with one
    decimal, "-12.0 st". Delay in normal mode: the echo time the band plays at
    the current scale, warp, sync and tempo, in milliseconds ("250 ms"); with
    sync the note value follows ("375 ms  1/8.", "~" before one that is not
    exact, see noteValueText), and " max" when the echo is longer than the delay lines hold
    (longestEcho seconds; 0 when not known), which is then what plays. */
juce::String bandValueText (int page, bool tonal, float value, const EchoTime& time, double longestEcho = 0.0);

/** The note value of an echo time at the tempo, as a musician names it:
    "1/8", "1/8." dotted, "1/8t" triplet, from 4/1 down to 1/64. An echo
    within 0.1 % (or within resolution seconds, the finest step the curve can
    take) of one is that note; any other time is the nearest of them, by ratio,
    after a "~". */
juce::String noteValueText (double seconds, double bpm, double resolution = 0.0);

/** What the band value entry box makes of typed text: the curve value to
    store, or why the text cannot be used. */
struct BandValueEntry
{
    std::optional<float> value; ///< clamped to [0, 1], not yet quantised; empty when refused
    bool clamped = false;       ///< the typed value lay beyond the curve's reach
    juce::String problem;       ///< a short reason shown in the box when refused
};

/** Reads what the user typed into the band value entry box.

    Case and surrounding white space do not matter; the text must be one of
    the forms below as a whole, or it is refused with a reason. Delay in
    normal mode takes an echo time in milliseconds ("250", "250 ms") or
    seconds ("1.5 s"), or a note value at the tempo ("1/8", "3/16", "1/8."
    dotted, "1/8t" triplet), and gives the curve value that echoes then at the
    current settings; at scale 0, where nothing can change the echo, it is
    refused. Delay in tonal mode takes semitones ("-12", "7 st"), Pan takes
    "C", "L<n>", "R<n>" (the letter decides the side), or a bare number that
    means right when positive, with or without "%". Level takes decibels
    ("-6", "-6 dB", "-inf"; below -48 dB is silence), Decay a percentage
    ("70", "70 %"). A value the curve cannot
    reach is clamped to [0, 1] and marked clamped. */
BandValueEntry readBandValueEntry (const juce::String& typed, int page, bool tonal, const EchoTime& time);

/** readBandValueEntry's value alone (clamped says whether it had to be
    limited): nothing when the text is refused. */
std::optional<float> parseBandValueEntry (const juce::String& typed, int page, bool tonal, const EchoTime& time,
                                          bool* clamped = nullptr);

} // namespace vantrel
