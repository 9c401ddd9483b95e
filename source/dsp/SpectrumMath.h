#pragma once

namespace vantrel::spectrum
{

// Spectra come from StereoFft in its plain layout: split (all real parts, then
// all imaginary parts), `bins` slots per part, a multiple of 16. Slot 0 holds
// two real bins, DC in the real part and Nyquist in the imaginary part, and is
// multiplied as two real numbers; every other slot is one complex bin. A
// stereo spectrum is [left re | left im | right re | right im].
//
// What the sums read many times is kept in a chunked layout instead, in
// chunks of 16 bins, so that one chunk's data for every partition lies
// together and is read front to back:
// - a ring of stereo input spectra: [chunk][ring slot][channel][re 16 | im 16];
// - a kernel's partition spectra: [chunk][partition][re 16 | im 16].

constexpr int chunkBins = 16;

/** Copies a plain stereo spectrum into slot `slot` of a chunked ring of ringSlots slots. */
void storeInRing (float* ring, int ringSlots, int slot, const float* stereo, int bins) noexcept;

/** Copies a plain one-channel spectrum [re | im] in as partition `partition` of a
    chunked kernel of `partitions` partitions. */
void storeKernelPartition (float* kernel, int partitions, int partition, const float* spectrum, int bins) noexcept;

/** acc (a plain stereo spectrum) = the sum over j < count of x_j * h_j for
    both channels, where x_j is ring slot (firstSlot - j), wrapping around,
    and h_j is partition (firstPartition + j) of the kernel. Per bin, the
    products are added in the order j = 0, 1, ... to a sum that starts at
    zero (count 0 leaves zeros). */
void accumulateProducts (float* acc, const float* ring, int ringSlots, int firstSlot, const float* kernel,
                         int partitions, int firstPartition, int count, int bins) noexcept;

/** out = acc + x * h for both channels, with acc, x and out plain stereo
    spectra and h partition 0 of the kernel. */
void multiplyAdd (const float* acc, const float* x, const float* kernel, int partitions, float* out, int bins) noexcept;

} // namespace vantrel::spectrum
