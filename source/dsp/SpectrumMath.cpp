#include "dsp/SpectrumMath.h"

#include "dsp/SimdClones.h"

namespace vantrel::spectrum
{

VANTREL_SIMD_CLONES
void multiplyAccumulate (float* __restrict acc, const float* __restrict x, const float* __restrict h, int bins) noexcept
{
    const float* __restrict hr = h;
    const float* __restrict hi = h + bins;

    for (int ch = 0; ch < 2; ++ch)
    {
        float* __restrict ar = acc + 2 * ch * bins;
        float* __restrict ai = ar + bins;
        const float* __restrict xr = x + 2 * ch * bins;
        const float* __restrict xi = xr + bins;

        for (int i = 0; i < bins; ++i)
        {
            ar[i] += xr[i] * hr[i] - xi[i] * hi[i];
            ai[i] += xr[i] * hi[i] + xi[i] * hr[i];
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
