#pragma once

namespace vantrel::spectrum
{

// Spectra here are split (all real parts, then all imaginary parts) and padded
// to a bin count that is a multiple of 16, so the loops vectorise without
// remainders. A stereo spectrum is [left re | left im | right re | right im]; a
// kernel spectrum is [re | im]. Padding bins hold zeros.

/** Round a bin count up to the padded count used by the arrays below. */
constexpr int paddedBins (int bins) noexcept { return (bins + 15) & ~15; }

/** acc = the sum over j < count of x_j * h_j, for both channels, where x_j
    is the stereo spectrum in slot (firstSlot - j) of a ring of ringSlots
    slots (wrapping around) and h_j the j-th of `count` consecutive kernel
    spectra. Per bin, the products are added in the order j = 0, 1, ... to
    a sum that starts at zero (count 0 leaves zeros). */
void accumulateProducts (float* acc, const float* ring, int ringSlots, int firstSlot, const float* h, int count,
                         int bins) noexcept;

/** Writes acc + x * h for both channels as two interleaved (re, im)
    spectra of `bins` bins each, ready for the inverse transform. */
void multiplyAddInterleaved (const float* acc, const float* x, const float* h,
                             float* left, float* right, int bins) noexcept;

/** Splits an interleaved spectrum of `bins` bins into real and imaginary parts. */
void deinterleave (const float* interleaved, float* re, float* im, int bins) noexcept;

} // namespace vantrel::spectrum
