#pragma once

namespace vantrel
{

/** How a band's Level and Decay curve values become what the engine plays:
    the formulas the engine uses and the editor shows.

    Level v is the gain of all the band's echoes: 0 dB at 1 down to -48 dB
    just above 0, in equal steps of dB (v = 0.5 is -24 dB), and silence at 0.
    Decay v is the band's share of the feedback: its feedback factor is the
    feedback times v. */
struct BandShares
{
    /** The lowest Level in dB above silence. */
    static constexpr float levelRangeDb = 48.0f;

    /** The gain in dB of a Level value; -inf dB at 0. */
    static float levelDecibels (float v) noexcept;

    /** The linear gain of a Level value: 0 at 0, else 10^((v - 1) x 48 / 20). */
    static float levelGain (float v) noexcept;

    /** The feedback factor of a band with Decay value v under a feedback factor. */
    static float bandFeedback (float feedback, float v) noexcept { return feedback * v; }
};

} // namespace vantrel
