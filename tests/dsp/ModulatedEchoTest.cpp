// Modulated echo times: a band's read swings on a slow sine, left and right
// opposite, through the line's interpolation: a tone comes back with the
// sidebands of its phase modulation and nothing else, and without a step.

#include "dsp/EchoStage.h"
#include "support/Signals.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    constexpr int band = 5;
    constexpr float delay = 4800.0f; // 100 ms: full depth swings 2 ms (2 %)

    // Band 5 alone, echoing a 1 kHz sine once (no feedback), wet only. The
    // depth moves from 0 to `depth` after `steadySamples`.
    std::array<std::vector<float>, 2> playTone (float depth, float hz, int steadySamples, int length)
    {
        EchoSettings s;
        s.delaySamples.fill (delay);
        s.gainL.fill (1.0f);
        s.gainR.fill (1.0f);
        s.mix = 1.0f;
        s.modRateHz = hz;
        EchoStage stage;
        stage.prepare (rate, block, s);
        s.modSwing[(size_t) band] = BandModulation::swingSamples (depth, delay, rate);
        s.rampLength = 960;

        const int padded = (length + block - 1) / block * block;
        const auto sine = makeSine (2, padded, 1000.0, rate, 0.5f);
        auto bands = makeBandBuffers (block);
        juce::AudioBuffer<float> dry (2, block);
        std::array<std::vector<float>, 2> out { std::vector<float> ((size_t) padded), std::vector<float> ((size_t) padded) };
        bool moved = false;
        for (int start = 0; start < length; start += block)
        {
            if (start >= steadySamples && ! moved)
            {
                stage.configure (s);
                moved = true;
            }
            for (auto& b : bands)
                b.clear();
            dry.clear();
            for (int ch = 0; ch < 2; ++ch)
                bands[(size_t) band].copyFrom (ch, 0, sine, ch, start, block);
            stage.process (dry.getWritePointer (0), dry.getWritePointer (1), bandOutputsOf (bands), block);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (stage.output (ch), block, out[(size_t) ch].data() + start);
        }
        return out;
    }

    float largestStep (const std::vector<float>& x, int from, int to)
    {
        float step = 0.0f;
        for (int i = from + 1; i < to; ++i)
            step = std::max (step, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
        return step;
    }

    // Magnitude spectrum of 2^16 samples from `start`, 4-term Blackman-Harris window.
    std::vector<float> spectrumOf (const std::vector<float>& x, int start)
    {
        constexpr int order = 16, size = 1 << order;
        std::vector<float> data ((size_t) (2 * size), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const double t = 2.0 * juce::MathConstants<double>::pi * i / (size - 1);
            const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
            data[(size_t) i] = (float) (w * x[(size_t) (start + i)]);
        }
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());
        data.resize (size / 2);
        return data;
    }

    // The energy of the lobe around a frequency (the window's main lobe, 4 bins either side).
    double lobeLevel (const std::vector<float>& spectrum, double hz)
    {
        const int centre = (int) std::lround (hz * 65536.0 / rate);
        double sum = 0.0;
        for (int k = centre - 4; k <= centre + 4; ++k)
            sum += (double) spectrum[(size_t) k] * spectrum[(size_t) k];
        return std::sqrt (sum);
    }
} // namespace

TEST (ModulatedEcho, FullDepthAtTheFastestRateMovesTheToneWithoutAStep)
{
    // One second steady, then full depth at 10 Hz fades in and runs: the
    // read glides (Doppler of at most 2 pi x 10 Hz x 96 samples per second)
    // and never jumps.
    const int length = 4 * 48000;
    const auto out = playTone (1.0f, 10.0f, 48000, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        const float steady = largestStep (out[(size_t) ch], 9600, 48000);
        const float moving = largestStep (out[(size_t) ch], 48000, length);
        std::printf ("[ figure ] channel %d: largest step modulated %.5f, steady %.5f, ratio %.3f\n", ch, moving, steady,
                     moving / steady);
        ASSERT_GT (steady, 0.01f);
        EXPECT_LE (moving, 1.5f * steady);
    }
}

TEST (ModulatedEcho, ToneShowsItsBesselSidebandsAndNothingElseAboveMinus80Db)
{
    // 8 % depth of a 96-sample swing is 7.68 samples: at 1 kHz a phase swing
    // of beta = 2 pi x 1000 x 7.68 / 48000, about 1.005 rad, at 10 Hz. The
    // tone's lines at 1000 + 10 n Hz must carry |J_n(beta)| of the steady
    // tone, opposite swings giving the same magnitudes on both sides.
    const int length = 48000 + 65536 + block;
    const auto steady = playTone (0.0f, 10.0f, 0, length);
    const auto moved = playTone (0.08f, 10.0f, 0, length);
    const double swing = BandModulation::swingSamples (0.08f, delay, rate);
    const double beta = 2.0 * juce::MathConstants<double>::pi * 1000.0 * swing / rate;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto reference = spectrumOf (steady[(size_t) ch], 48000);
        const auto spectrum = spectrumOf (moved[(size_t) ch], 48000);
        const double carrier = lobeLevel (reference, 1000.0);
        const float peak = *std::max_element (reference.begin(), reference.end());

        for (int n = -3; n <= 3; ++n)
        {
            const double expected = std::abs (std::cyl_bessel_j ((double) std::abs (n), beta));
            const double measured = lobeLevel (spectrum, 1000.0 + 10.0 * n) / carrier;
            EXPECT_NEAR (20.0 * std::log10 (measured), 20.0 * std::log10 (expected), 0.5) << "sideband " << n;
        }

        // Everything else: outside the lobes of the sidebands up to the 6th.
        double spurious = 0.0;
        for (size_t k = 1; k < spectrum.size(); ++k)
        {
            const double hz = (double) k * rate / 65536.0;
            const double fromCarrier = std::abs (hz - 1000.0);
            if (fromCarrier <= 63.0)
                continue;
            spurious = std::max (spurious, (double) spectrum[k] / peak);
        }
        std::printf ("[ figure ] channel %d: beta %.4f, largest line beyond the sidebands %.1f dB\n", ch, beta,
                     20.0 * std::log10 (std::max (spurious, 1e-12)));
        EXPECT_LT (spurious, 1e-4);
    }
}

TEST (ModulatedEcho, LeftAndRightSwingOppositeWays)
{
    // With the swing on, left and right read at different positions and
    // differ; steady, both channels of the same tone are the same.
    const int length = 2 * 48000;
    const auto steady = playTone (0.0f, 2.0f, 0, length);
    const auto moved = playTone (1.0f, 2.0f, 0, length);
    double apart = 0.0;
    for (int i = 48000; i < length; ++i)
        apart = std::max (apart, (double) std::abs (moved[0][(size_t) i] - moved[1][(size_t) i]));
    EXPECT_GT (apart, 0.1);
    EXPECT_EQ (steady[0], steady[1]);
}
