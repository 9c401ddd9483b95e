#include "dsp/SpectrumMath.h"

#include "dsp/SimdClones.h"

#include <cstring>

namespace vantrel::spectrum
{
namespace
{
    constexpr int width = chunkBins;
    constexpr int chunkFloats = 2 * width; // re and im of one channel

    // The 16 bins of a chunk as one value: one AVX-512 register, two AVX2 or
    // four SSE registers, whichever the clone is built for.
    typedef float Lanes __attribute__ ((vector_size (width * sizeof (float))));

    float* ringChunk (float* ring, int ringSlots, int chunk, int slot, int channel) noexcept
    {
        return ring + ((chunk * ringSlots + slot) * 2 + channel) * chunkFloats;
    }
} // namespace

void storeInRing (float* ring, int ringSlots, int slot, const float* stereo, int bins) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* re = stereo + 2 * ch * bins;
        const float* im = re + bins;
        for (int c = 0; c < bins / width; ++c)
        {
            float* destination = ringChunk (ring, ringSlots, c, slot, ch);
            std::memcpy (destination, re + c * width, width * sizeof (float));
            std::memcpy (destination + width, im + c * width, width * sizeof (float));
        }
    }
}

void storeKernelPartition (float* kernel, int partitions, int partition, const float* spectrum, int bins) noexcept
{
    for (int c = 0; c < bins / width; ++c)
    {
        float* destination = kernel + (c * partitions + partition) * chunkFloats;
        std::memcpy (destination, spectrum + c * width, width * sizeof (float));
        std::memcpy (destination + width, spectrum + bins + c * width, width * sizeof (float));
    }
}

VANTREL_SIMD_CLONES
void accumulateProducts (float* __restrict acc, const float* __restrict ring, int ringSlots, int firstSlot,
                         const float* __restrict kernel, int partitions, int firstPartition, int count, int bins) noexcept
{
    // One chunk of both channels at a time: the four sums stay in vector
    // registers over all the products, and each kernel value loaded serves
    // both channels. (Written with vector types: as plain loops over the 16
    // lanes, the compiler turns the loop nest inside out and runs it scalar.)
    const int slotFloats = 2 * chunkFloats;

    for (int c = 0; c < bins / width; ++c)
    {
        const float* __restrict chunkRing = ring + c * ringSlots * slotFloats;
        const float* __restrict h = kernel + (c * partitions + firstPartition) * chunkFloats;
        Lanes leftRe {}, leftIm {}, rightRe {}, rightIm {};

        int slot = firstSlot;
        for (int j = 0; j < count; ++j)
        {
            const float* x = chunkRing + slot * slotFloats;
            const float* hj = h + j * chunkFloats;
            Lanes hr, hi, xlr, xli, xrr, xri;
            std::memcpy (&hr, hj, sizeof (Lanes));
            std::memcpy (&hi, hj + width, sizeof (Lanes));
            std::memcpy (&xlr, x, sizeof (Lanes));
            std::memcpy (&xli, x + width, sizeof (Lanes));
            std::memcpy (&xrr, x + 2 * width, sizeof (Lanes));
            std::memcpy (&xri, x + 3 * width, sizeof (Lanes));

            leftRe += xlr * hr - xli * hi;
            leftIm += xlr * hi + xli * hr;
            rightRe += xrr * hr - xri * hi;
            rightIm += xrr * hi + xri * hr;
            slot = slot == 0 ? ringSlots - 1 : slot - 1;
        }

        float* out = acc + c * width;
        std::memcpy (out, &leftRe, sizeof (Lanes));
        std::memcpy (out + bins, &leftIm, sizeof (Lanes));
        std::memcpy (out + 2 * bins, &rightRe, sizeof (Lanes));
        std::memcpy (out + 3 * bins, &rightIm, sizeof (Lanes));
    }

    // Slot 0 holds DC and Nyquist, each summed as products of two reals
    // (kept out of the loop above, whose sums must stay in registers).
    for (int ch = 0; ch < 2; ++ch)
    {
        float dc = 0.0f, nyquist = 0.0f;
        int slot = firstSlot;
        for (int j = 0; j < count; ++j)
        {
            const float* x = ring + (slot * 2 + ch) * chunkFloats;
            const float* h = kernel + (firstPartition + j) * chunkFloats;
            dc += x[0] * h[0];
            nyquist += x[width] * h[width];
            slot = slot == 0 ? ringSlots - 1 : slot - 1;
        }
        acc[2 * ch * bins] = dc;
        acc[2 * ch * bins + bins] = nyquist;
    }
}

VANTREL_SIMD_CLONES
void multiplyAdd (const float* __restrict acc, const float* __restrict x, const float* __restrict kernel, int partitions,
                  float* __restrict out, int bins) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const int offset = 2 * ch * bins;
        for (int c = 0; c < bins / width; ++c)
        {
            const float* __restrict hr = kernel + c * partitions * chunkFloats;
            const float* __restrict hi = hr + width;
            const int i = offset + c * width;
            const float* __restrict ar = acc + i;
            const float* __restrict ai = ar + bins;
            const float* __restrict xr = x + i;
            const float* __restrict xi = xr + bins;
            float* __restrict outRe = out + i;
            float* __restrict outIm = outRe + bins;

            for (int t = 0; t < width; ++t)
            {
                outRe[t] = ar[t] + (xr[t] * hr[t] - xi[t] * hi[t]);
                outIm[t] = ai[t] + (xr[t] * hi[t] + xi[t] * hr[t]);
            }
        }

        // Slot 0: DC and Nyquist, each a product of two reals.
        out[offset] = acc[offset] + x[offset] * kernel[0];
        out[offset + bins] = acc[offset + bins] + x[offset + bins] * kernel[width];
    }
}

} // namespace vantrel::spectrum
