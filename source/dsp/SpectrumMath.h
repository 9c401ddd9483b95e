#pragma once

namespace vantrel::spectrum
{

// Spectra here are in StereoFft's layout: split (all real parts, then all
// imaginary parts), `bins` slots per part, a multiple of 16, so the loops
// vectorise without remainders. Slot 0 holds two real bins, DC in the real
// part and Nyquist in the imaginary part, and is multiplied as two real
// numbers; every other slot is one complex bin. A stereo spectrum is
// [left re | left im | right re | right im]; a kernel spectrum is [re | im].

/** acc = the sum over j < count of x_j * h_j, for both channels, where x_j
    is the stereo spectrum in slot (firstSlot - j) of a ring of ringSlots
    slots (wrapping around) and h_j the j-th of `count` consecutive kernel
    spectra. Per bin, the products are added in the order j = 0, 1, ... to
    a sum that starts at zero (count 0 leaves zeros). */
void accumulateProducts (float* acc, const float* ring, int ringSlots, int firstSlot, const float* h, int count,
                         int bins) noexcept;

/** out = acc + x * h for both channels (stereo spectra; h a kernel spectrum). */
void multiplyAdd (const float* acc, const float* x, const float* h, float* out, int bins) noexcept;

} // namespace vantrel::spectrum
