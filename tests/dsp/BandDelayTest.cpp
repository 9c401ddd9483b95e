#include "dsp/BandDelay.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantrel;

namespace
{
    BandDelay makeLine (double rate = 48000.0)
    {
        BandDelay line;
        line.prepare (rate, 512);
        return line;
    }

    // Steps a line one sample at a time; returns the left outputs.
    std::vector<float> run (BandDelay& line, const std::vector<float>& input, float k = 0.0f)
    {
        std::vector<float> out;
        for (float x : input)
        {
            float l = x, r = x;
            line.process (&l, &r, 1, k);
            out.push_back (l);
        }
        return out;
    }

    std::vector<float> ramp (int n)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = (float) std::sin (0.05 * i) + 0.001f * (float) i;
        return v;
    }
} // namespace

TEST (BandDelay, RingHoldsAtLeastOnePointOneSecondsInAPowerOfTwo)
{
    struct Case
    {
        double rate;
        int length;
    };
    for (const auto& c : { Case { 44100.0, 65536 }, Case { 48000.0, 65536 }, Case { 96000.0, 131072 }, Case { 192000.0, 262144 } })
    {
        auto line = makeLine (c.rate);
        EXPECT_EQ (line.mask + 1, c.length);
        EXPECT_EQ (line.buffers[0].size(), (size_t) c.length);
    }
}

TEST (BandDelay, TargetIsClampedToWhatTheRingHolds)
{
    auto line = makeLine (44100.0);
    line.setTarget (-5.0f);
    EXPECT_EQ (line.targetDelay, 0.0);
    line.setTarget (1.0e9f);
    EXPECT_EQ (line.targetDelay, 65531.0);
}

TEST (BandDelay, SettingTheSameTargetLeavesARunningGlideAlone)
{
    auto line = makeLine();
    line.smoothingSamples = 100;
    line.setTarget (20.0f);
    run (line, std::vector<float> (1, 0.0f));
    line.setTarget (50.0f);
    run (line, std::vector<float> (10, 0.0f));
    EXPECT_EQ (line.glideCounter, 90);
    line.setTarget (50.0f);
    EXPECT_EQ (line.glideCounter, 90);
    line.setTarget (60.0f);
    EXPECT_EQ (line.glideCounter, 0);
}

TEST (BandDelay, WholeNumberDelaysReturnExactlyTheWrittenSample)
{
    const auto input = ramp (400);
    for (float d : { 1.0f, 2.0f, 3.0f, 17.0f, 100.0f })
    {
        auto line = makeLine();
        line.setTarget (d);
        const auto out = run (line, input);
        for (int i = (int) d; i < 400; ++i)
            ASSERT_EQ (out[(size_t) i], input[(size_t) (i - (int) d)]) << "delay " << d << " sample " << i;
    }
}

TEST (BandDelay, ReadsLinearlyBelowTwoSamplesAndCubicFromTwoOn)
{
    std::vector<float> ring (16, 0.0f);
    BandDelay line;
    line.mask = 15;
    line.writePos = 8;
    // A parabola: linear interpolation overshoots it, Catmull-Rom reproduces it.
    for (int i = 0; i < 16; ++i)
        ring[(size_t) i] = (float) ((i - 4) * (i - 4));

    line.delayA = 1.5f; // between ring[6] = 4 and ring[7] = 9
    EXPECT_FLOAT_EQ (line.tap (ring, 1.0f, 0.0f), 6.5f);
    line.delayA = 2.5f; // between ring[5] = 1 and ring[6] = 4: the parabola gives 2.25
    EXPECT_FLOAT_EQ (line.tap (ring, 1.0f, 0.0f), 2.25f);
    line.delayA = 0.0f; // below the minimum: reads at the minimum
    EXPECT_FLOAT_EQ (line.tap (ring, 1.0f, 0.0f), ring[7]);
}

TEST (BandDelay, AFreshLineStartsAtItsFirstTargetInEitherMode)
{
    for (bool crossfade : { false, true })
    {
        auto line = makeLine();
        line.crossfadeMode = crossfade;
        line.smoothingSamples = 4800;
        line.setTarget (1000.0f);
        const auto out = run (line, ramp (1500));
        EXPECT_EQ (line.currentDelay, 1000.0);
        EXPECT_FALSE (line.crossfading);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0f) << i;
        EXPECT_EQ (out[1000], ramp (1)[0]);
    }
}

namespace
{
    struct GlideCase
    {
        double fromSeconds, toSeconds, smoothingSeconds;
    };
} // namespace

class BandDelayGlide : public ::testing::TestWithParam<GlideCase>
{
};

// A glide follows its straight path from start to target over the smoothing
// time, to a hundredth of a sample at any delay, and lands on the target: a
// 1 kHz sine read through it bends in pitch and never steps.
TEST_P (BandDelayGlide, FollowsItsPathAndNeverSteps)
{
    const auto& c = GetParam();
    const double rate = 48000.0;
    BandDelay line;
    line.prepare (rate, 512, 1 << 18);
    const float from = (float) std::floor (c.fromSeconds * rate), to = (float) std::floor (c.toSeconds * rate);
    const int length = (int) (c.smoothingSeconds * rate);
    line.smoothingSamples = length;
    line.setTarget (from);

    double phase = 0.0;
    auto sine = [&phase, rate]
    {
        const auto x = (float) (0.5 * std::sin (phase));
        phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
        return x;
    };

    // Fill the line, then measure the steady step once the echo arrives.
    float steadyStep = 0.0f, previous = 0.0f;
    const int settle = (int) from + 2000;
    for (int i = 0; i < settle; ++i)
    {
        float l = sine(), r = l;
        line.process (&l, &r, 1, 0.0f);
        if (i > (int) from + 1)
            steadyStep = std::max (steadyStep, std::abs (l - previous));
        previous = l;
    }

    line.setTarget (to);
    float worstStep = 0.0f;
    double worstPath = 0.0;
    for (int i = 1; i <= length + 2000; ++i)
    {
        float l = sine(), r = l;
        line.process (&l, &r, 1, 0.0f);
        worstStep = std::max (worstStep, std::abs (l - previous));
        previous = l;
        const double designed = i >= length ? (double) to : from + (double) (to - from) * i / length;
        worstPath = std::max (worstPath, std::abs (line.currentDelay - designed));
    }

    EXPECT_LT (worstPath, 0.01);
    EXPECT_EQ (line.currentDelay, (double) to);
    EXPECT_LE (worstStep, 1.5f * steadyStep);
}

// From and to in seconds at 48 kHz, over 100 ms and 2 s: ten milliseconds up
// and down at short, long and the longest delays, and a move of nine samples.
INSTANTIATE_TEST_SUITE_P (ShortAndLongDelays, BandDelayGlide,
                          ::testing::Values (GlideCase { 0.70, 0.71, 0.1 }, GlideCase { 0.70, 0.71, 2.0 },
                                             GlideCase { 0.71, 0.70, 0.1 }, GlideCase { 0.05, 0.06, 0.1 },
                                             GlideCase { 0.06, 0.05, 2.0 }, GlideCase { 0.7, 0.7 + 9.0 / 48000.0, 0.1 },
                                             GlideCase { 5.45, 5.44, 0.1 }, GlideCase { 5.44, 5.45, 2.0 }));

TEST (BandDelay, GlideBendsPitchWhileCrossfadeKeepsIt)
{
    // A change from 100 to 200 samples over 100 samples: gliding, the read
    // position stands still (the output freezes); cross-fading, both taps move
    // with the input, so the output keeps changing like the input.
    for (bool crossfade : { false, true })
    {
        auto line = makeLine();
        line.crossfadeMode = crossfade;
        line.setTarget (100.0f);
        const auto input = ramp (1000);
        run (line, std::vector<float> (input.begin(), input.begin() + 500));
        line.smoothingSamples = 100;
        line.setTarget (200.0f);
        std::vector<float> during (input.begin() + 500, input.begin() + 600);
        const auto out = run (line, during);

        if (! crossfade)
        {
            EXPECT_EQ (line.currentDelay, 200.0);
            for (size_t i = 1; i < out.size(); ++i)
                EXPECT_NEAR (out[i], out[0], 1e-3f) << i; // the read position stands still
        }
        else
        {
            // Each output is a blend of the sample 100 and 200 back, weighted by the fade position.
            for (int i = 1; i < 99; ++i)
            {
                const int n = 500 + i;
                const float a = input[(size_t) (n - 100)], b = input[(size_t) (n - 200)];
                const float w = (float) i / 100.0f;
                EXPECT_NEAR (out[(size_t) i], a + w * (b - a), 1e-4f) << i;
            }
        }
    }
}

TEST (BandDelay, PingPongSendsEchoesLeftThenRightWithFeedback)
{
    const int d = 10;
    const float k = 0.5f;
    auto line = makeLine();
    line.pingPong = true;
    line.setTarget ((float) d);

    std::vector<float> left, right;
    for (int i = 0; i < 5 * d; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = 0.0f;
        line.process (&l, &r, 1, k);
        left.push_back (l);
        right.push_back (r);
    }

    EXPECT_FLOAT_EQ (left[(size_t) d], 0.5f);
    EXPECT_FLOAT_EQ (right[(size_t) (2 * d)], 0.5f * k);
    EXPECT_FLOAT_EQ (left[(size_t) (3 * d)], 0.5f * k * k);
    EXPECT_FLOAT_EQ (right[(size_t) (4 * d)], 0.5f * k * k * k);
    EXPECT_EQ (right[(size_t) d], 0.0f);
    EXPECT_EQ (left[(size_t) (2 * d)], 0.0f);
}

TEST (BandDelay, FeedbackNeverWritesMoreThanTheClampPlusTheInput)
{
    auto line = makeLine();
    line.setTarget (7.0f);
    for (int i = 0; i < 2000; ++i)
    {
        float l = 3.0f, r = -3.0f;
        const int pos = line.writePos;
        line.process (&l, &r, 1, 0.95f);
        ASSERT_LE (std::abs (line.buffers[0][(size_t) pos]), 0.95f + 3.0f);
        ASSERT_LE (std::abs (line.buffers[1][(size_t) pos]), 0.95f + 3.0f);
    }
}

TEST (BandDelay, ZeroDelayPassesTheInputThroughUnchanged)
{
    auto line = makeLine();
    line.setTarget (0.0f);
    const auto input = ramp (64);
    EXPECT_EQ (run (line, input), input);
}

// A value in the ring that is not finite is heard once, when its echo comes
// round, but fed back as silence: the line is clean again after one pass. Both
// the steady whole-sample read and the interpolating read are covered.
TEST (BandDelay, NonFiniteTapsAreFedBackAsSilence)
{
    for (float delay : { 50.0f, 50.5f })
    {
        for (bool pingPong : { false, true })
        {
            auto line = makeLine();
            line.pingPong = pingPong;
            line.setTarget (delay);
            run (line, ramp (200), 0.9f);

            const auto start = (size_t) line.writePos;
            line.buffers[0][(start - 40) & (size_t) line.mask] = std::numeric_limits<float>::quiet_NaN();
            line.buffers[1][(start - 30) & (size_t) line.mask] = std::numeric_limits<float>::infinity();

            // Everything written from here on, over four echo periods, is finite.
            run (line, ramp (200), 0.9f);
            for (const auto& ring : line.buffers)
                for (size_t i = 0; i < 200; ++i)
                    ASSERT_TRUE (std::isfinite (ring[(start + i) & (size_t) line.mask]))
                        << "delay " << delay << (pingPong ? ", ping-pong" : "") << ", sample " << i;
        }
    }
}
