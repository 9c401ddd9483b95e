#include "dsp/SaturationCurve.h"

#include "dsp/SimdClones.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{
namespace
{
    // The vectorised curve covers |x| <= 16; the sine's range reduction below
    // stays exact there. Louder samples go to the library's functions.
    constexpr float vectorRange = 16.0f;

    // Beyond |y| = 9, tanh (y) lies within 3e-8 of +-1, so the argument is
    // clamped there.
    constexpr float tanhRange = 9.0f;

    // tanh (y) = y P (y^2) / Q (y^2) on |y| <= 9: a minimax fit of the
    // absolute error (the coefficients rounded to float keep it within 4.2e-7).
    constexpr float tanhP0 = 1.0000001192092896f;
    constexpr float tanhP1 = 0.12893900275230408f;
    constexpr float tanhP2 = 0.002892502583563328f;
    constexpr float tanhP3 = 8.99263977771625e-06f;
    constexpr float tanhP4 = -1.1909698116596701e-08f;
    constexpr float tanhP5 = 1.5956867771560468e-11f;
    constexpr float tanhQ1 = 0.462272584438324f;
    constexpr float tanhQ2 = 0.023650189861655235f;
    constexpr float tanhQ3 = 0.0002240722969872877f;

    // sin (r) = r + r^3 S (r^2) on |r| <= pi / 2: a minimax fit, within
    // 1.5e-7 in float.
    constexpr float sinS3 = -0.16666656732559204f;
    constexpr float sinS5 = 0.008332999423146248f;
    constexpr float sinS7 = -0.0001980542001547292f;
    constexpr float sinS9 = 2.5975941753131337e-06f;

    // 12 x is reduced by whole multiples k of pi, computed on x itself as
    // x - k pi / 12. pi / 12 is split in two: the first part has 18
    // significant bits, so k times it (|k| <= 62 here) is exact, and so is its
    // difference from x; the second part carries the rest.
    constexpr float twelveOverPi = 3.819718599319458f;
    constexpr float piOver12High = 0.2617988586425781f;
    constexpr float piOver12Low = 5.291565798870579e-07f;

    // Adding and then subtracting 1.5 * 2^23 rounds a float of magnitude
    // below 2^22 to the nearest integer, with plain arithmetic.
    constexpr float roundingShift = 12582912.0f;

    // Takes y already limited to |y| <= tanhRange.
    inline float rationalTanh (float y) noexcept
    {
        const float t = y * y;
        const float p = ((((tanhP5 * t + tanhP4) * t + tanhP3) * t + tanhP2) * t + tanhP1) * t + tanhP0;
        const float q = ((tanhQ3 * t + tanhQ2) * t + tanhQ1) * t + 1.0f;
        return y * p / q;
    }

    // sin (12 x) for |x| <= 16: 12 x = k pi + r with |r| <= pi / 2, and
    // sin (12 x) = (-1)^k sin (r).
    inline float sineOf12x (float x) noexcept
    {
        const float k = (x * twelveOverPi + roundingShift) - roundingShift;
        const float r = 12.0f * ((x - k * piOver12High) - k * piOver12Low);
        const float r2 = r * r;
        const float s = r + r * r2 * (((sinS9 * r2 + sinS7) * r2 + sinS5) * r2 + sinS3);
        const int odd = (int) k & 1;
        return s * (float) (1 - 2 * odd);
    }

    // The curve in double precision, for the rare samples beyond the
    // vectorised range: there 12 x is exact and cannot overflow, so even the
    // largest floats give finite values.
    float exactCurve (float x) noexcept
    {
        const double d = x;
        return (float) ((std::tanh (4.0 * d + 0.3) - std::tanh (0.3) + 0.15 * std::sin (12.0 * d)) * 0.35147);
    }

    VANTREL_SIMD_CLONES
    int countBeyondRange (const float* x, int n) noexcept
    {
        int count = 0;
        for (int i = 0; i < n; ++i)
            count += std::abs (x[i]) > vectorRange ? 1 : 0;
        return count;
    }

    VANTREL_SIMD_CLONES
    void limitToRange (float* x, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = std::min (std::max (x[i], -vectorRange), vectorRange);
    }

    // The vectorised curve, for |x| <= 16.
    VANTREL_SIMD_CLONES
    void applyInRange (float* x, int n) noexcept
    {
        // The approximation's own tanh (0.3), so that zero maps to exactly zero.
        const float offset = rationalTanh (0.3f);
        for (int i = 0; i < n; ++i)
        {
            const float v = x[i];
            // The tanh's limit is 9 plus 0 * v rather than the constant 9:
            // with a constant, GCC follows the limited samples on a path of
            // their own, where the tanh is a constant, and no longer
            // vectorises the loop. 0 * v is 0 for every finite v.
            const float limit = tanhRange + 0.0f * v;
            const float y = std::min (std::max (4.0f * v + 0.3f, -limit), limit);
            x[i] = (rationalTanh (y) - offset + 0.15f * sineOf12x (v)) * 0.35147f;
        }
    }
} // namespace

float saturationCurve (float x) noexcept
{
    return (std::tanh (4.0f * x + 0.3f) - std::tanh (0.3f) + 0.15f * std::sin (12.0f * x)) * 0.35147f;
}

void applySaturationCurve (float* x, int n) noexcept
{
    if (countBeyondRange (x, n) == 0)
    {
        applyInRange (x, n);
        return;
    }

    // Some samples lie beyond the range (over +24 dBFS, rare): in short
    // pieces, keep the input, run the vectorised curve on it limited to the
    // range, and give those samples the curve in double precision.
    constexpr int pieceLength = 256;
    float held[pieceLength];
    for (int start = 0; start < n; start += pieceLength)
    {
        const int length = std::min (pieceLength, n - start);
        float* piece = x + start;
        std::copy_n (piece, length, held);
        limitToRange (piece, length);
        applyInRange (piece, length);
        for (int i = 0; i < length; ++i)
            if (std::abs (held[i]) > vectorRange)
                piece[i] = exactCurve (held[i]);
    }
}

} // namespace vantrel
