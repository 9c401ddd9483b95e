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
    }
}

VANTREL_SIMD_CLONES
void multiplyAddInterleaved (const float* __restrict acc, const float* __restrict x, const float* __restrict h,
                             float* __restrict left, float* __restrict right, int bins) noexcept
{
    const float* __restrict hr = h;
    const float* __restrict hi = h + bins;
    float* outs[2] = { left, right };

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* __restrict ar = acc + 2 * ch * bins;
        const float* __restrict ai = ar + bins;
        const float* __restrict xr = x + 2 * ch * bins;
        const float* __restrict xi = xr + bins;
        float* __restrict out = outs[ch];

        for (int i = 0; i < bins; ++i)
        {
            out[2 * i] = ar[i] + (xr[i] * hr[i] - xi[i] * hi[i]);
            out[2 * i + 1] = ai[i] + (xr[i] * hi[i] + xi[i] * hr[i]);
        }
    }
}

VANTREL_SIMD_CLONES
void deinterleave (const float* __restrict interleaved, float* __restrict re, float* __restrict im, int bins) noexcept
{
    for (int i = 0; i < bins; ++i)
    {
        re[i] = interleaved[2 * i];
        im[i] = interleaved[2 * i + 1];
    }
}

} // namespace vantrel::spectrum
