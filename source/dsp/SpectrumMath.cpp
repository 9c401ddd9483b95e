#include "dsp/SpectrumMath.h"

#include "dsp/SimdClones.h"

namespace vantrel::spectrum
{

VANTREL_SIMD_CLONES
void accumulateProducts (float* __restrict acc, const float* __restrict ring, int ringSlots, int firstSlot,
                         const float* __restrict h, int count, int bins) noexcept
{
    // Sixteen bins at a time: their sums stay in registers over all the
    // products instead of going through memory once per product.
    constexpr int width = 16;
    const int slotSize = 4 * bins;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int start = 0; start < bins; start += width)
        {
            float re[width] = {}, im[width] = {};
            int slot = firstSlot;
            for (int j = 0; j < count; ++j)
            {
                const float* __restrict xr = ring + slot * slotSize + 2 * ch * bins + start;
                const float* __restrict xi = xr + bins;
                const float* __restrict hr = h + j * 2 * bins + start;
                const float* __restrict hi = hr + bins;
                for (int t = 0; t < width; ++t)
                {
                    re[t] += xr[t] * hr[t] - xi[t] * hi[t];
                    im[t] += xr[t] * hi[t] + xi[t] * hr[t];
                }
                slot = slot == 0 ? ringSlots - 1 : slot - 1;
            }

            float* __restrict ar = acc + 2 * ch * bins + start;
            float* __restrict ai = ar + bins;
            for (int t = 0; t < width; ++t)
            {
                ar[t] = re[t];
                ai[t] = im[t];
            }
        }

        // Slot 0 holds DC and Nyquist, each summed as products of two reals
        // (kept out of the loop above, whose sums must stay in registers).
        float dc = 0.0f, nyquist = 0.0f;
        int slot = firstSlot;
        for (int j = 0; j < count; ++j)
        {
            const float* x = ring + slot * slotSize + 2 * ch * bins;
            const float* hj = h + j * 2 * bins;
            dc += x[0] * hj[0];
            nyquist += x[bins] * hj[bins];
            slot = slot == 0 ? ringSlots - 1 : slot - 1;
        }
        acc[2 * ch * bins] = dc;
        acc[2 * ch * bins + bins] = nyquist;
    }
}

VANTREL_SIMD_CLONES
void multiplyAdd (const float* __restrict acc, const float* __restrict x, const float* __restrict h,
                  float* __restrict out, int bins) noexcept
{
    const float* __restrict hr = h;
    const float* __restrict hi = h + bins;

    for (int ch = 0; ch < 2; ++ch)
    {
        const int offset = 2 * ch * bins;
        const float* __restrict ar = acc + offset;
        const float* __restrict ai = ar + bins;
        const float* __restrict xr = x + offset;
        const float* __restrict xi = xr + bins;
        float* __restrict outRe = out + offset;
        float* __restrict outIm = outRe + bins;

        for (int i = 0; i < bins; ++i)
        {
            outRe[i] = ar[i] + (xr[i] * hr[i] - xi[i] * hi[i]);
            outIm[i] = ai[i] + (xr[i] * hi[i] + xi[i] * hr[i]);
        }

        // Slot 0: DC and Nyquist, each a product of two reals.
        outRe[0] = ar[0] + xr[0] * hr[0];
        outIm[0] = ai[0] + xi[0] * hi[0];
    }
}

} // namespace vantrel::spectrum
