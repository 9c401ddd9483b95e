// A processor that has played, been fed silence and let its echoes die away
// rests; when sound comes back it plays exactly what a processor that never
// rested plays, whatever changed while it rested.

#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    struct RestCase
    {
        int mode;
        bool crossfade;
        float duck;
    };

    // Bursts of noise over the first second of a length of silence.
    juce::AudioBuffer<float> makeBursts (int length, int seed)
    {
        auto buffer = makeNoise (2, length, 0.5f, seed);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, i < (int) rate && (i / 6000) % 2 == 0 ? buffer.getSample (ch, i) : 0.0f);
        return buffer;
    }

    // Runs the same input through both processors and keeps the largest difference.
    void play (VantrelProcessor& a, VantrelProcessor& b, juce::AudioBuffer<float> input, float& worst)
    {
        auto other = input;
        processInBlocks (a, input, block);
        processInBlocks (b, other, block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (input.getSample (ch, i) - other.getSample (ch, i)));
    }
} // namespace

class Resting : public ::testing::TestWithParam<RestCase>
{
};

TEST_P (Resting, RestsAfterTheTailsAndWakesAsIfItNeverStopped)
{
    const auto& c = GetParam();
    auto always = makePreparedProcessor (rate, block);
    auto rests = makePreparedProcessor (rate, block);
    always->restingAllowed = false;
    for (auto* p : { always.get(), rests.get() })
    {
        setParameter (*p, "filter", (float) c.mode);
        setParameter (*p, "inKey", c.crossfade ? 1.0f : 0.0f);
        setParameter (*p, "duck", c.duck);
        setParameter (*p, "scale", 30.0f);
    }

    // Play, then silence until the tails are gone and the quiet has lasted.
    float worst = 0.0f;
    play (*always, *rests, makeBursts ((int) rate * 14, 1), worst);
    EXPECT_TRUE (rests->isResting());
    EXPECT_FALSE (always->isResting());

    // While resting: new echo times (gliding or fading), feedback, mix and a
    // curve, then a second of silence in which they move.
    for (auto* p : { always.get(), rests.get() })
    {
        setParameter (*p, "scale", 45.0f);
        setParameter (*p, "feedback", 60.0f);
        setParameter (*p, "mix", 80.0f);
        p->curves.set (0, CurveKind::Delay, 3, 0.9f);
    }
    juce::AudioBuffer<float> quiet (2, (int) rate);
    quiet.clear();
    play (*always, *rests, quiet, worst);
    EXPECT_TRUE (rests->isResting());

    // Sound again, with an edit part-way that starts a glide or a fade.
    play (*always, *rests, makeBursts ((int) rate, 2), worst);
    EXPECT_FALSE (rests->isResting());
    for (auto* p : { always.get(), rests.get() })
        setParameter (*p, "scale", 20.0f);
    play (*always, *rests, makeBursts ((int) rate * 2, 3), worst);

    EXPECT_LE (worst, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P (Modes, Resting,
                          ::testing::Values (RestCase { softMode, true, 0.0f }, RestCase { hardMode, false, 0.0f },
                                             RestCase { linealMode, true, 50.0f }, RestCase { hardMode, true, 100.0f }));

// A band leaving Bypass while the processor rests brings back the echoes its
// line held, as it does in a processor that never rested.
TEST (Resting, ABandLeavingBypassWakesItWithWhatItsLineHeld)
{
    auto always = makePreparedProcessor (rate, block);
    auto rests = makePreparedProcessor (rate, block);
    always->restingAllowed = false;
    float worst = 0.0f;
    for (auto* p : { always.get(), rests.get() })
    {
        setParameter (*p, "filter", (float) hardMode);
        setParameter (*p, "feedback", 90.0f);
        setParameter (*p, "scale", 10.0f);
    }
    play (*always, *rests, makeBursts ((int) rate / 2, 4), worst);
    for (auto* p : { always.get(), rests.get() })
        p->curves.setBandState (5, BandState::Bypass);
    play (*always, *rests, makeBursts ((int) rate * 20, 5), worst);
    ASSERT_TRUE (rests->isResting());

    for (auto* p : { always.get(), rests.get() })
        p->curves.setBandState (5, BandState::Normal);
    juce::AudioBuffer<float> quiet (2, (int) rate);
    quiet.clear();
    auto heard = quiet;
    processInBlocks (*always, heard, block);
    processInBlocks (*rests, quiet, block);
    EXPECT_GT (heard.getMagnitude (0, heard.getNumSamples()), 1e-3f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < quiet.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (quiet.getSample (ch, i) - heard.getSample (ch, i)));
    EXPECT_LE (worst, 1e-6f);
}

TEST (Resting, AFrozenLoopNeverRestsAndFreezingWhileRestingWakesWithTheInputKeptOut)
{
    // Frozen with echoes held, long silence must not put it to rest: the
    // loop is still heard.
    auto frozen = makePreparedProcessor (rate, block);
    setParameter (*frozen, "mix", 100.0f);
    auto bursts = makeBursts ((int) rate / 2, 6);
    processInBlocks (*frozen, bursts, block);
    setParameter (*frozen, "freeze", 1.0f);
    juce::AudioBuffer<float> silence (2, (int) rate * 20);
    silence.clear();
    processInBlocks (*frozen, silence, block);
    EXPECT_FALSE (frozen->isResting());
    const int lastSecond = silence.getNumSamples() - (int) rate;
    EXPECT_GT (silence.getMagnitude (0, lastSecond, (int) rate), 1e-3f) << "the held loop went quiet";

    // Rested, then frozen while resting: what comes next is kept out of the
    // lines from its first sample (the fade ran while resting), so the
    // echoes-only output stays silent.
    auto rests = makePreparedProcessor (rate, block);
    setParameter (*rests, "mix", 100.0f);
    auto tail = makeBursts ((int) rate * 40, 7);
    processInBlocks (*rests, tail, block);
    ASSERT_TRUE (rests->isResting());
    setParameter (*rests, "freeze", 1.0f);
    juce::AudioBuffer<float> pause (2, (int) rate / 2);
    pause.clear();
    processInBlocks (*rests, pause, block);
    auto sound = makeNoise (2, (int) rate * 2, 0.5f, 8);
    processInBlocks (*rests, sound, block);
    EXPECT_FALSE (rests->isResting());
    EXPECT_LT (sound.getMagnitude (0, sound.getNumSamples()), 1e-7f) << "input entered the frozen lines";
}
