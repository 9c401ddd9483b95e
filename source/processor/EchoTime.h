#pragma once

#include <optional>

namespace vantrel
{

/** How a band's Delay curve value becomes its echo time outside tonal mode:
    the one formula the engine plays and the editor shows and reads.

    The delay range T is 1 s, 0.1 s with warp, or with sync the length of the
    chosen note at the tempo (240 / bpm x the note value, x 1.5 dotted, x 2/3
    triplet; warp then has no effect). A band with curve value g echoes after
    |scale| x g x T, or |scale| x (1 - g) x T when scale is negative. */
struct EchoTime
{
    float scale = 0.5f;  ///< the scale parameter over 100, -1 to 1
    bool warp = false;
    int sync = 0;        ///< 0 off, 1 to 7 for 1/32, 1/16, 1/8, 1/4, 1/2, 1/1, 2/1
    int feel = 0;        ///< 0 straight, 1 dotted, 2 triplet
    double bpm = 120.0;

    /** A note value's length in seconds: sync 1 to 7 with a feel at a tempo. */
    static double noteSeconds (int sync, int feel, double bpm) noexcept;

    /** The delay range T in seconds. */
    float rangeSeconds() const noexcept;

    /** The echo time in seconds of a curve value. */
    float secondsFor (float curveValue) const noexcept;

    /** The curve value whose echo time is the given one, clamped to [0, 1]
        (clamped says whether it had to be); nothing at scale 0, where every
        value echoes at once. */
    std::optional<float> curveValueFor (double seconds, bool* clamped = nullptr) const noexcept;
};

} // namespace vantrel
