// Audio that other plug-ins and hosts can throw at the engine: samples that are
// not finite, and sample rates far from the usual ones.

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    const char* modeName (int mode) { return mode == softMode ? "Soft" : mode == hardMode ? "Hard" : "Lineal"; }

    struct Extremes
    {
        int nonFinite = 0;
        float peak = 0.0f;
    };

    Extremes extremesOf (const juce::AudioBuffer<float>& buffer)
    {
        Extremes e;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float y = buffer.getSample (ch, i);
                if (! std::isfinite (y))
                    ++e.nonFinite;
                else
                    e.peak = std::max (e.peak, std::abs (y));
            }
        }
        return e;
    }

    class UnplayableInput : public testing::TestWithParam<int>
    {
    };
} // namespace

// A NaN, an infinity or a finite value beyond +60 dBFS from upstream is
// silence: the output equals, bit for bit, the output for the same input with
// zeros in their place, both in the bad blocks and in every block after them.
TEST_P (UnplayableInput, IsSilenceAndLeavesNoTrace)
{
    const int mode = GetParam();
    auto poisoned = makePreparedProcessor (48000.0, 256);
    auto clean = makePreparedProcessor (48000.0, 256);
    for (auto* p : { poisoned.get(), clean.get() })
    {
        setParameter (*p, "filter", (float) mode);
        setParameter (*p, "feedback", 90.0f);
        setParameter (*p, "scale", 10.0f);
    }

    auto input = makeNoise (2, 48000, 0.25f, 5);
    auto zeroed = input;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Bad
    {
        int channel, position;
        float value;
    };
    const float huge = std::numeric_limits<float>::max();
    std::vector<Bad> bad { { 0, 10240, nan }, { 1, 10300, inf }, { 0, 12001, -inf }, { 1, 13000, 1000.5f },
                           { 0, 14000, -huge } };
    for (int i = 0; i < 256; ++i)
        bad.push_back ({ i % 2, 20480 + i, i % 3 == 0 ? nan : inf }); // a whole block of them
    for (int i = 0; i < 20 * 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            bad.push_back ({ ch, 25600 + i, i % 2 == 0 ? huge : -huge }); // twenty blocks at the float limit
    for (int i = 0; i < 512; ++i)
        bad.push_back ({ 0, 40000 + i, 1.0e37f * std::sin ((float) i) });
    for (const auto& b : bad)
    {
        input.setSample (b.channel, b.position, b.value);
        zeroed.setSample (b.channel, b.position, 0.0f);
    }

    processInBlocks (*poisoned, input, 256);
    processInBlocks (*clean, zeroed, 256);

    EXPECT_EQ (extremesOf (input).nonFinite, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (input.getSample (ch, i), zeroed.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

INSTANTIATE_TEST_SUITE_P (HostileAudio, UnplayableInput, testing::Values (softMode, hardMode, linealMode),
                          [] (const testing::TestParamInfo<int>& testInfo) { return std::string (modeName (testInfo.param)); });

// The loudest input still played, +60 dBFS, leaves every mode finite at its
// loudest settings.
TEST (HostileAudio, InputAtTheLoudestPlayedLevelStaysFinite)
{
    for (int mode : { softMode, hardMode, linealMode })
    {
        auto p = makePreparedProcessor (48000.0, 512);
        setParameter (*p, "filter", (float) mode);
        setParameter (*p, "feedback", 100.0f);
        setParameter (*p, "processing", 1.0f);
        setParameter (*p, "output", 12.0f);
        setParameter (*p, "width", 200.0f);
        auto buffer = makeNoise (2, 24000, VantrelProcessor::maxInputLevel, 3);
        processInBlocks (*p, buffer, 512);
        EXPECT_EQ (extremesOf (buffer).nonFinite, 0) << modeName (mode);
    }
}

//==============================================================================
class SampleRate : public testing::TestWithParam<double>
{
};

// Noise at -10 dBFS with feedback 90, and the same at the loudest settings
// (feedback 100, the high-pass at its top, saturation, widest image, +12 dB),
// in every mode: the output stays finite and below +12 dBFS (4.0) at every rate
// a host may use. At the low rates the top bands and the high-pass cutoff lie
// above the Nyquist frequency.
TEST_P (SampleRate, EveryModeStaysFiniteAndBounded)
{
    const double rate = GetParam();
    for (int mode : { softMode, hardMode, linealMode })
    {
        for (bool loudest : { false, true })
        {
            auto p = makePreparedProcessor (rate, 512);
            setParameter (*p, "filter", (float) mode);
            setParameter (*p, "feedback", loudest ? 100.0f : 90.0f);
            if (loudest)
            {
                setParameter (*p, "hp", 10000.0f);
                setParameter (*p, "processing", 1.0f);
                setParameter (*p, "width", 200.0f);
                setParameter (*p, "output", 12.0f);
            }

            // A second of noise; a quarter under the sanitizers.
            auto buffer = makeNoise (2, (int) rate / (sanitizerRun() ? 4 : 1), 0.316f, (int) rate + mode);
            processInBlocks (*p, buffer, 512);

            const auto e = extremesOf (buffer);
            EXPECT_EQ (e.nonFinite, 0) << rate << " Hz " << modeName (mode) << (loudest ? " loudest" : "");
            EXPECT_LT (e.peak, 4.0f) << rate << " Hz " << modeName (mode) << (loudest ? " loudest" : "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P (HostileAudio, SampleRate,
                          testing::Values (8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0,
                                           88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0),
                          [] (const testing::TestParamInfo<double>& testInfo) { return std::to_string ((int) testInfo.param) + "Hz"; });

namespace
{
    class UnsupportedSampleRate : public testing::TestWithParam<double>
    {
    };
} // namespace

// A host that offers a rate outside 8 kHz to 384 kHz (a broken setting, or no
// number at all) gets silence in every mode, never a hang, a crash or a huge
// allocation; the next supported rate plays normally again.
TEST_P (UnsupportedSampleRate, IsSilentAndTheNextSupportedRatePlays)
{
    const double rate = GetParam();
    for (int mode : { softMode, hardMode, linealMode })
    {
        VantrelProcessor p;
        setParameter (p, "filter", (float) mode);
        setParameter (p, "mix", 100.0f);
        p.setPlayConfigDetails (2, 2, rate, 512);
        p.prepareToPlay (rate, 512);

        auto buffer = makeNoise (2, 4096, 0.5f, mode);
        processInBlocks (p, buffer, 512);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f) << rate << " Hz " << modeName (mode);

        p.setPlayConfigDetails (2, 2, 48000.0, 512);
        p.prepareToPlay (48000.0, 512);
        buffer = makeImpulse (2, 48000);
        processInBlocks (p, buffer, 512);
        EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.01f) << "after " << rate << " Hz " << modeName (mode);
    }
}

INSTANTIATE_TEST_SUITE_P (HostileAudio, UnsupportedSampleRate,
                          testing::Values (0.0, -48000.0, 7999.0, 384001.0, 768000.0, 4.0e6, 2.0e7, 1.0e9,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity()),
                          [] (const testing::TestParamInfo<double>& testInfo)
                          {
                              const double r = testInfo.param;
                              return std::isnan (r) ? std::string ("NaN")
                                     : std::isinf (r) ? std::string ("infinity")
                                     : (r < 0 ? "minus" : "") + std::to_string ((long long) std::abs (r)) + "Hz";
                          });
