#include "dsp/OversampledSaturator.h"
#include "dsp/SaturationCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

using namespace vantrel;

namespace
{
    constexpr double pi = 3.141592653589793;

    // The curve in double precision.
    double exactCurve (double x)
    {
        return (std::tanh (4.0 * x + 0.3) - std::tanh (0.3) + 0.15 * std::sin (12.0 * x)) * 0.35147;
    }

    // An in-place radix-2 FFT; the size is a power of two.
    void transform (std::vector<std::complex<double>>& a)
    {
        const size_t size = a.size();
        for (size_t i = 1, j = 0; i < size; ++i)
        {
            size_t bit = size >> 1;
            for (; (j & bit) != 0; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (a[i], a[j]);
        }
        for (size_t length = 2; length <= size; length <<= 1)
        {
            const auto step = std::polar (1.0, -2.0 * pi / (double) length);
            for (size_t start = 0; start < size; start += length)
            {
                std::complex<double> w (1.0);
                for (size_t k = 0; k < length / 2; ++k)
                {
                    const auto even = a[start + k];
                    const auto odd = a[start + k + length / 2] * w;
                    a[start + k] = even + odd;
                    a[start + k + length / 2] = even - odd;
                    w *= step;
                }
            }
        }
    }

    constexpr int fftSize = 1 << 16;

    // A Kaiser window with beta = 20: its side lobes lie near -190 dB, far
    // below both the aliasing and the Blackman-Harris window's -92 dB, which
    // would hide how clean a 997 Hz sine comes out. The main lobe spans 6.5
    // bins either side of a harmonic; 10 bins are counted as the harmonic.
    constexpr int lobeBins = 10;

    const std::vector<double>& window()
    {
        static const std::vector<double> shape = []
        {
            const auto besselI0 = [] (double x)
            {
                double term = 1.0, sum = 1.0;
                for (int k = 1; k < 200; ++k)
                {
                    term *= x * x / (4.0 * k * k);
                    sum += term;
                }
                return sum;
            };
            constexpr double beta = 20.0;
            std::vector<double> w ((size_t) fftSize);
            for (int i = 0; i < fftSize; ++i)
            {
                const double r = 2.0 * i / fftSize - 1.0;
                w[(size_t) i] = besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
            }
            return w;
        }();
        return shape;
    }

    // The power per bin, DC to Nyquist, of fftSize windowed samples.
    std::vector<double> powerSpectrum (const float* x)
    {
        const auto& w = window();
        std::vector<std::complex<double>> a ((size_t) fftSize);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = w[i] * (double) x[i];
        transform (a);
        std::vector<double> power ((size_t) fftSize / 2 + 1);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] = std::norm (a[k]);
        return power;
    }

    /** What a spectrum holds: the power at each harmonic of f0 below Nyquist
        (DC counted as harmonic 0), and the power everywhere else. */
    struct HarmonicAnalysis
    {
        std::vector<double> harmonics;
        double elsewhere = 0.0;

        double elsewhereDb() const { return 10.0 * std::log10 (elsewhere / harmonics[1]); }

        // A harmonic's amplitude in dB re full scale: a sine of amplitude a
        // puts a^2 / 4 times the window's energy times the size in the
        // positive frequencies.
        double levelDb (size_t k) const
        {
            double windowEnergy = 0.0;
            for (double w : window())
                windowEnergy += w * w;
            return 10.0 * std::log10 (4.0 * harmonics[k] / (fftSize * windowEnergy));
        }
    };

    HarmonicAnalysis analyse (const float* x, double frequency, double rate)
    {
        const auto power = powerSpectrum (x);
        HarmonicAnalysis result;
        std::vector<int> owner (power.size(), -1);
        for (int k = 0; k * frequency < rate / 2.0; ++k)
        {
            const double centre = k * frequency * fftSize / rate;
            const int low = std::max (0, (int) std::floor (centre) - lobeBins);
            const int high = std::min ((int) power.size() - 1, (int) std::ceil (centre) + lobeBins);
            for (int b = low; b <= high; ++b)
                owner[(size_t) b] = k;
            result.harmonics.push_back (0.0);
        }
        for (size_t b = 0; b < power.size(); ++b)
        {
            if (owner[b] < 0)
                result.elsewhere += power[b];
            else
                result.harmonics[(size_t) owner[b]] += power[b];
        }
        return result;
    }

    // The amplitude, in dB re full scale, of harmonic k of the exact curve
    // driven by a sine of this amplitude: a dense DFT over one period.
    double exactHarmonicDb (double amplitude, int k)
    {
        constexpr int points = 8192;
        std::complex<double> sum = 0.0;
        for (int m = 0; m < points; ++m)
        {
            const double t = 2.0 * pi * m / points;
            sum += exactCurve (amplitude * std::sin (t)) * std::polar (1.0, -k * t);
        }
        return 20.0 * std::log10 (2.0 * std::abs (sum) / points);
    }

    std::vector<float> sine (double frequency, double amplitude, double rate, int length)
    {
        std::vector<float> x ((size_t) length);
        for (int i = 0; i < length; ++i)
            x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / rate));
        return x;
    }

    // Runs both channels through a fresh saturator in blocks of the given
    // lengths, cycled.
    void runSaturator (OversampledSaturator& saturator, std::vector<float>& left, std::vector<float>& right,
                       const std::vector<int>& blocks)
    {
        const int total = (int) left.size();
        for (int start = 0, b = 0; start < total; b = (b + 1) % (int) blocks.size())
        {
            const int n = std::min (blocks[(size_t) b], total - start);
            saturator.process (left.data() + start, right.data() + start, n);
            start += n;
        }
    }
} // namespace

// The vectorised curve stays within 2e-6 of the exact one over |x| <= 16, at
// every position of a buffer whose length is no multiple of any vector
// width. So do samples beyond that range, up to the largest floats, whatever
// their neighbours; silence stays exactly silent.
TEST (SaturationCurve, VectorCurveMatchesTheExactCurve)
{
    constexpr int count = 2000003;
    std::vector<float> x ((size_t) count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = -16.0f + 32.0f * (float) i / (float) (count - 1);
    auto y = x;
    applySaturationCurve (y.data(), count);

    double worst = 0.0;
    for (int i = 0; i < count; ++i)
        worst = std::max (worst, std::abs ((double) y[(size_t) i] - exactCurve ((double) x[(size_t) i])));
    std::cout << "vector curve: largest error " << worst << " over [-16, 16]" << std::endl;
    EXPECT_LE (worst, 2.0e-6);

    const float largest = std::numeric_limits<float>::max();
    std::vector<float> extremes = { 0.0f,    1e30f,    -1e30f, largest, -largest, 16.0f,  -16.0f, 16.000002f,
                                    -16.5f,  17.0f,    1.0e5f, -3.0e7f, 0.25f,    -0.75f, 3.0f,   -1e-30f,
                                    123.4f,  1e-38f,   -9.0f,  -1e20f };
    for (int length : { 1, 5, 20, 300 })
    {
        std::vector<float> in ((size_t) length);
        for (int i = 0; i < length; ++i)
            in[(size_t) i] = extremes[(size_t) ((i * 7) % (int) extremes.size())];
        auto out = in;
        applySaturationCurve (out.data(), length);
        for (int i = 0; i < length; ++i)
        {
            const float v = in[(size_t) i], got = out[(size_t) i];
            ASSERT_TRUE (std::isfinite (got)) << v;
            EXPECT_NEAR (got, exactCurve (v), 2.0e-6) << v;
        }
    }

    std::vector<float> silence (100, 0.0f);
    applySaturationCurve (silence.data(), (int) silence.size());
    for (float s : silence)
        EXPECT_EQ (s, 0.0f);
}

class SaturatorLatency : public ::testing::TestWithParam<double>
{
};

// A tiny impulse (the curve is nearly linear there) comes out of each
// channel peaking exactly latency() samples later, with a response symmetric
// about the peak: the chain is linear-phase with a whole-sample delay. Blocks
// of any length give bit-identical output.
TEST_P (SaturatorLatency, ImpulsePeaksAtTheLatencyWithASymmetricResponse)
{
    const double rate = GetParam();
    OversampledSaturator saturator;
    saturator.prepare (rate, 512);
    const int latency = saturator.latency();
    std::cout << "latency at " << rate << " Hz: " << latency << " samples" << std::endl;
    ASSERT_GT (latency, 0);

    const int at[2] = { 100, 357 };
    const int length = 2048;
    std::vector<float> channels[2][2];
    const std::vector<int> blockings[2] = { { 512 }, { 1, 7, 300, 512, 64, 13 } };
    for (int run = 0; run < 2; ++run)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            channels[run][ch].assign ((size_t) length, 0.0f);
            channels[run][ch][(size_t) at[ch]] = 1.0e-4f;
        }
        saturator.reset();
        runSaturator (saturator, channels[run][0], channels[run][1], blockings[run]);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& y = channels[0][ch];
        EXPECT_EQ (y, channels[1][ch]) << "channel " << ch;
        const auto louder = [] (float a, float b) { return std::abs (a) < std::abs (b); };
        const auto peak = std::max_element (y.begin(), y.end(), louder);
        const int centre = at[ch] + latency;
        EXPECT_EQ (peak - y.begin(), centre) << "channel " << ch;
        const float height = std::abs (y[(size_t) centre]);
        for (int k = 1; k <= at[0]; ++k)
            EXPECT_NEAR (y[(size_t) (centre + k)], y[(size_t) (centre - k)], 1.0e-5f * height)
                << "channel " << ch << " offset " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, SaturatorLatency, ::testing::Values (8000.0, 44100.0, 48000.0, 96000.0, 384000.0));

// Inputs far beyond full scale, up to the largest floats, give finite
// output within the curve's range plus the filters' overshoot.
TEST (OversampledSaturator, StaysFiniteAndBoundedForAnyFiniteInput)
{
    OversampledSaturator saturator;
    saturator.prepare (48000.0, 256);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> level (-100.0f, 100.0f);
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = i % 97 == 0 ? std::numeric_limits<float>::max() : level (random);
        right[i] = i % 2 == 0 ? 1e30f : -1e30f;
    }
    runSaturator (saturator, left, right, { 256 });
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
        EXPECT_LT (std::abs (left[i]), 1.0f) << i;
        EXPECT_LT (std::abs (right[i]), 1.0f) << i;
    }
}

struct AliasingCase
{
    double frequency;
    double amplitude;
    double rate;
};

class SaturatorAliasing : public ::testing::TestWithParam<AliasingCase>
{
};

// A sine through the curve at the host rate folds the harmonics above
// Nyquist back into the band; through the saturator, everything off the
// harmonics stays 60 dB below the fundamental (at 997 Hz, where the plain
// curve is already clean, no worse than it). The fundamental and the 2nd and
// 3rd harmonics below 0.41 of the rate keep the exact curve's levels within
// 0.1 dB.
TEST_P (SaturatorAliasing, KeepsEverythingOffTheHarmonics60dBDown)
{
    const auto param = GetParam();
    const int settle = 8192;
    const int length = settle + fftSize;

    auto plain = sine (param.frequency, param.amplitude, param.rate, length);
    for (auto& s : plain)
        s = saturationCurve (s);

    auto left = sine (param.frequency, param.amplitude, param.rate, length);
    auto right = left;
    OversampledSaturator saturator;
    saturator.prepare (param.rate, 512);
    runSaturator (saturator, left, right, { 512 });
    EXPECT_EQ (left, right);

    const auto today = analyse (plain.data() + settle, param.frequency, param.rate);
    const auto ours = analyse (left.data() + settle, param.frequency, param.rate);
    std::cout << std::fixed << std::setprecision (2) << param.frequency << " Hz, amplitude " << param.amplitude
              << ", " << param.rate << " Hz: off-harmonic energy " << today.elsewhereDb() << " dB today, "
              << ours.elsewhereDb() << " dB oversampled; fundamental " << std::setprecision (4)
              << ours.levelDb (1) - today.levelDb (1) << " dB re today";

    // At 997 Hz both may reach the noise floor of float samples, near -140 dB.
    if (param.frequency < 1000.0)
        EXPECT_LE (ours.elsewhereDb(), std::max (today.elsewhereDb(), -130.0));
    else
        EXPECT_LE (ours.elsewhereDb(), -60.0);

    // Against the exact curve's harmonics rather than today's: at 48 kHz, the
    // 15th harmonic of 9 kHz folds onto the fundamental itself.
    for (int k = 1; k <= 3; ++k)
    {
        if (k * param.frequency >= 0.41 * param.rate)
            continue;
        const double difference = ours.levelDb ((size_t) k) - exactHarmonicDb (param.amplitude, k);
        std::cout << ", harmonic " << k << " " << difference << " dB re exact";
        EXPECT_NEAR (difference, 0.0, 0.1) << "harmonic " << k;
    }
    std::cout << std::defaultfloat << std::endl;
}

const AliasingCase aliasingCases[] = {
    { 5000.0, 0.5, 44100.0 }, { 5000.0, 1.0, 44100.0 }, { 9000.0, 0.5, 44100.0 }, { 9000.0, 1.0, 44100.0 },
    { 5000.0, 0.5, 48000.0 }, { 5000.0, 1.0, 48000.0 }, { 9000.0, 0.5, 48000.0 }, { 9000.0, 1.0, 48000.0 },
    { 997.0, 0.5, 44100.0 },  { 997.0, 1.0, 44100.0 },  { 997.0, 0.5, 48000.0 },  { 997.0, 1.0, 48000.0 },
};

INSTANTIATE_TEST_SUITE_P (Sines, SaturatorAliasing, ::testing::ValuesIn (aliasingCases));

// The top octave passes: a quiet sine's level through the saturator, against
// a 1 kHz one's, stays within 0.5 dB up to 20 kHz at 44.1 and 48 kHz.
TEST (OversampledSaturator, PassesTheTopOctaveTo20kHz)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        const auto levelAt = [rate] (double frequency)
        {
            auto left = sine (frequency, 0.001, rate, 16384);
            auto right = left;
            OversampledSaturator saturator;
            saturator.prepare (rate, 512);
            runSaturator (saturator, left, right, { 512 });
            double power = 0.0;
            for (size_t i = 8192; i < left.size(); ++i)
                power += (double) left[i] * left[i];
            return 10.0 * std::log10 (power);
        };
        const double reference = levelAt (1000.0);
        for (const double frequency : { 15000.0, 18000.0, 19000.0, 20000.0 })
        {
            const double db = levelAt (frequency) - reference;
            std::cout << rate << " Hz: " << frequency << " Hz " << std::fixed << std::setprecision (3) << db << " dB"
                      << std::defaultfloat << std::endl;
            EXPECT_NEAR (db, 0.0, 0.5) << rate << " Hz, " << frequency << " Hz";
        }
    }
}

// The processing cost, in CPU seconds per second of stereo audio at 48 kHz in
// blocks of 512, of process() and of the curve alone within it. Run with
// --gtest_also_run_disabled_tests; it prints and asserts nothing.
TEST (OversampledSaturator, DISABLED_PrintsItsCost)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int seconds = 20;
    OversampledSaturator saturator;
    saturator.prepare (rate, block);

    std::mt19937 random (1);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    std::vector<float> left (block), right (block);
    std::vector<float> oversampled (2 * OversampledSaturator::factor * block);
    for (auto* buffer : { &left, &right, &oversampled })
        for (auto& s : *buffer)
            s = level (random);

    const int blocks = seconds * (int) rate / block;
    const auto start = std::clock();
    for (int b = 0; b < blocks; ++b)
        saturator.process (left.data(), right.data(), block);
    const double processSeconds = (double) (std::clock() - start) / CLOCKS_PER_SEC / seconds;

    const auto curveStart = std::clock();
    for (int b = 0; b < blocks; ++b)
        applySaturationCurve (oversampled.data(), (int) oversampled.size());
    const double curveSeconds = (double) (std::clock() - curveStart) / CLOCKS_PER_SEC / seconds;

    std::cout << "process(): " << processSeconds << " s per second of stereo audio at 48 kHz, of which the curve at 8x "
              << curveSeconds << " s (output " << left[0] + oversampled[0] << ")" << std::endl;
}
