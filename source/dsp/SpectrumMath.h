#pragma once

namespace vantrel::spectrum
{

// Spectra here are split (all real parts, then all imaginary parts) and padded
// to a bin count that is a multiple of 16, so the loops vectorise without
// remainders. A stereo spectrum is [left re | left im | right re | right im]; a
// kernel spectrum is [re | im]. Padding bins hold zeros.

/** Round a bin count up to the padded count used by the arrays below. */
constexpr int paddedBins (int bins) noexcept { return (bins + 15) & ~15; }

/** acc += x * h, bin by bin, for both channels of a stereo spectrum. */
void multiplyAccumulate (float* acc, const float* x, const float* h, int bins) noexcept;

/** Writes acc + x * h for both channels as two interleaved (re, im)
    spectra of `bins` bins each, ready for the inverse transform. */
void multiplyAddInterleaved (const float* acc, const float* x, const float* h,
                             float* left, float* right, int bins) noexcept;

/** Splits an interleaved spectrum of `bins` bins into real and imaginary parts. */
void deinterleave (const float* interleaved, float* re, float* im, int bins) noexcept;

} // namespace vantrel::spectrum
