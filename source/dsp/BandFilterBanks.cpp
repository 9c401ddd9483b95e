#include "dsp/BandFilterBanks.h"

#include "dsp/SimdClones.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace vantrel
{
namespace
{
    // Butterworth dampings (2 cos(pi/8), 2 sin(pi/8)) of a fourth-order section pair.
    constexpr double dampingWide = 1.8477590655217213;
    constexpr double dampingNarrow = 0.7653668675866948;

    // About +3 dB, applied to every Hard-mode band.
    constexpr double hardGain = 1.41253754;

    // Highest Soft-mode centre frequency, as a fraction of the sample rate. It
    // is closer to Nyquist than the Hard-mode edge limit so that every band
    // keeps its design from 32 kHz up: a band's centre is fixed, not limited,
    // since moving it would stack several bands on one frequency.
    constexpr double highestSoftCentre = 0.49;

    constexpr int laneOf (int band, int channel) noexcept { return channel * numBands + band; }

    // The banks compute all 32 lanes of one sample at a time, but every lane
    // goes to its own output buffer. Results are collected in a tile of
    // tileLength samples and written out lane by lane, so the per-sample work
    // stays in vector registers instead of 32 scalar stores.
    constexpr int tileLength = 16;
    constexpr int laneCount = HardFilterBank::numLanes;
    static_assert (SoftFilterBank::numLanes == laneCount, "both banks use one lane per band and channel");
    using Tile = float[tileLength][laneCount];

    inline void writeTile (const Tile& tile, int count, int offset, const BandOutputs& outputs) noexcept
    {
        for (int lane = 0; lane < laneCount; ++lane)
        {
            float* out = outputs[(size_t) (lane % numBands)][(size_t) (lane / numBands)] + offset;
            for (int t = 0; t < count; ++t)
                out[t] = tile[t][lane];
        }
    }
} // namespace

void HardFilterBank::design (double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;

    for (int b = 0; b < numBands; ++b)
    {
        // The upper edge is limited below the Nyquist frequency. A band whose
        // lower edge lies at or above that limit has nothing to pass at this
        // rate (its prewarped cutoff would even turn negative above Nyquist and
        // the sections unstable), so it is made silent: with a cutoff of 0 a
        // low-pass section outputs exactly 0 and every state stays 0.
        const double lo = bandEdge (b);
        const double hi = std::min (bandEdge (b + 1), highestDesignFrequency * sampleRate);
        const bool realisable = lo < hi;
        const double gLo = realisable ? std::tan (pi * lo / sampleRate) : 0.0;
        const double gHi = realisable ? std::tan (pi * hi / sampleRate) : 0.0;

        for (int i = 0; i < numSections; ++i)
        {
            const double cut = i < 4 ? gLo : gHi;
            const double damp = (i % 2 == 0) ? dampingWide : dampingNarrow;
            for (int ch = 0; ch < 2; ++ch)
            {
                const int lane = laneOf (b, ch);
                g[i][lane] = cut;
                gPlusK[i][lane] = cut + damp;
                a1[i][lane] = 1.0 / (1.0 + cut * (cut + damp));
            }
        }
    }
}

void HardFilterBank::reset() noexcept
{
    std::fill (&s1[0][0], &s1[0][0] + numSections * numLanes, 0.0);
    std::fill (&s2[0][0], &s2[0][0] + numSections * numLanes, 0.0);
}

VANTREL_SIMD_CLONES
void HardFilterBank::process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept
{
    alignas (64) double v[numLanes];
    alignas (64) Tile tile;

    // One section step per lane:
    //   hp = (v - (g + k) s1 - s2) a1
    //   bp = g hp + s1; s1 = g hp + bp
    //   lp = g bp + s2; s2 = g bp + lp
    // High-pass sections pass hp on, low-pass sections pass lp.
    auto step = [&] (int sec, bool lowPass)
    {
        double* __restrict st1 = s1[sec];
        double* __restrict st2 = s2[sec];
        const double* __restrict gs = g[sec];
        const double* __restrict gk = gPlusK[sec];
        const double* __restrict as = a1[sec];

        for (int lane = 0; lane < numLanes; ++lane)
        {
            const double hp = (v[lane] - gk[lane] * st1[lane] - st2[lane]) * as[lane];
            const double bp = gs[lane] * hp + st1[lane];
            st1[lane] = gs[lane] * hp + bp;
            const double lp = gs[lane] * bp + st2[lane];
            st2[lane] = gs[lane] * bp + lp;
            v[lane] = lowPass ? lp : hp;
        }
    };

    for (int start = 0; start < n; start += tileLength)
    {
        const int count = std::min (tileLength, n - start);
        for (int t = 0; t < count; ++t)
        {
            const double inL = left[start + t];
            const double inR = right[start + t];
            for (int lane = 0; lane < numBands; ++lane)
                v[lane] = inL;
            for (int lane = numBands; lane < numLanes; ++lane)
                v[lane] = inR;

            step (0, false);
            step (1, false);
            step (2, false);
            step (3, false);
            step (4, true);
            step (5, true);
            step (6, true);
            step (7, true);

            for (int lane = 0; lane < numLanes; ++lane)
                tile[t][lane] = (float) (hardGain * v[lane]);
        }
        writeTile (tile, count, start, outputs);
    }
}

void SoftFilterBank::design (double sampleRate)
{
    // Bilinear band-pass of Q = 1 at each band's geometric centre, built as a
    // JUCE coefficient object (which normalises by a0) so that its magnitude
    // and phase can be evaluated for the make-up gain below.
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, numBands> designs;

    for (int b = 0; b < numBands; ++b)
    {
        const float fc = (float) std::sqrt (bandEdge (b) * bandEdge (b + 1));

        // A centre at or above the Nyquist frequency puts the poles outside the
        // unit circle, and just below it the design degenerates in single
        // precision; such a band stays silent (all coefficients 0). Every band
        // is realisable from about 31.7 kHz up.
        if ((double) fc >= highestSoftCentre * sampleRate)
        {
            designs[(size_t) b] = new juce::dsp::IIR::Coefficients<float> (0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        }
        else
        {
            const float K = 1.0f / std::tan (3.1415927f * fc / (float) sampleRate);
            const float norm = 1.0f / (1.0f + K + K * K);

            designs[(size_t) b] = new juce::dsp::IIR::Coefficients<float> (K * norm, 0.0f, -K * norm,
                                                                           1.0f, 2.0f * (1.0f - K * K) * norm,
                                                                           (1.0f - K + K * K) * norm);
        }
        const auto* c = designs[(size_t) b]->getRawCoefficients();
        for (int ch = 0; ch < 2; ++ch)
        {
            const int lane = laneOf (b, ch);
            b0[lane] = c[0];
            b1[lane] = c[1];
            b2[lane] = c[2];
            a1[lane] = c[3];
            a2[lane] = c[4];
        }
    }

    // Make-up gain: the reciprocal of the summed bank's mean magnitude over a
    // log sweep from 40 Hz to 16 kHz.
    double magnitudeSum = 0.0;
    int count = 0;
    for (double f = 40.0; f < 16000.0; f *= 1.05)
    {
        std::complex<double> sum { 0.0, 0.0 };
        for (const auto& c : designs)
            sum += std::polar (c->getMagnitudeForFrequency (f, sampleRate), c->getPhaseForFrequency (f, sampleRate));
        magnitudeSum += std::abs (sum);
        ++count;
    }
    gain = (float) (count / magnitudeSum);

    reset();
}

void SoftFilterBank::reset() noexcept
{
    std::fill (std::begin (z1), std::end (z1), 0.0f);
    std::fill (std::begin (z2), std::end (z2), 0.0f);
}

std::array<float, 5> SoftFilterBank::coefficients (int band) const noexcept
{
    const int lane = laneOf (band, 0);
    return { b0[lane], b1[lane], b2[lane], a1[lane], a2[lane] };
}

VANTREL_SIMD_CLONES
void SoftFilterBank::process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept
{
    alignas (64) Tile tile;

    for (int start = 0; start < n; start += tileLength)
    {
        const int count = std::min (tileLength, n - start);
        for (int t = 0; t < count; ++t)
        {
            const float inL = left[start + t];
            const float inR = right[start + t];

            // Transposed direct form II, as juce::dsp::IIR::Filter::processSample.
            for (int lane = 0; lane < numLanes; ++lane)
            {
                const float x = lane < numBands ? inL : inR;
                const float out = (b0[lane] * x) + z1[lane];
                z1[lane] = (b1[lane] * x) - (a1[lane] * out) + z2[lane];
                z2[lane] = (b2[lane] * x) - (a2[lane] * out);
                tile[t][lane] = gain * out;
            }
        }
        writeTile (tile, count, start, outputs);
    }
}

} // namespace vantrel
