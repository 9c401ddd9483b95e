// A freshly prepared processor must play from its first sample what it plays
// after any length of silence: the band lines start at their echo times.

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    struct StartCase
    {
        int mode;
        bool crossfade;
        float feedback;
    };

    // A drum-like input: a click, then a burst of decaying noise.
    juce::AudioBuffer<float> makeHits (int length)
    {
        auto buffer = makeNoise (2, length, 0.8f, 7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, buffer.getSample (ch, i) * std::exp (-(float) (i % 12000) / 1500.0f));
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        return buffer;
    }

    std::unique_ptr<VantrelProcessor> makeProcessor (const StartCase& c)
    {
        auto p = makePreparedProcessor (48000.0, 512);
        setParameter (*p, "filter", (float) c.mode);
        setParameter (*p, "inKey", c.crossfade ? 1.0f : 0.0f);
        setParameter (*p, "feedback", c.feedback);
        setParameter (*p, "mix", 100.0f);
        return p;
    }
} // namespace

class FreshStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P (FreshStart, PlaysFromTheFirstSampleWhatItPlaysAfterSilence)
{
    const auto& c = GetParam();
    const int length = 48000, silence = 48000;
    const auto hits = makeHits (length);

    auto fresh = makeProcessor (c);
    auto freshOut = hits;
    processInBlocks (*fresh, freshOut, 512);

    auto settled = makeProcessor (c);
    juce::AudioBuffer<float> padded (2, silence + length);
    padded.clear();
    for (int ch = 0; ch < 2; ++ch)
        padded.copyFrom (ch, silence, hits, ch, 0, length);
    processInBlocks (*settled, padded, 512);

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            worst = std::max (worst, std::abs (freshOut.getSample (ch, i) - padded.getSample (ch, silence + i)));
    EXPECT_LT (worst, 1e-6f);

    // Wet only: nothing comes out before the shortest echo (after the latency,
    // less the linear-phase kernels' lead-in).
    const auto settings = fresh->currentEchoSettings (0, 120.0);
    const float shortest = *std::min_element (settings.delaySamples.begin(), settings.delaySamples.end());
    const int lead = c.mode == linealMode ? 0 : (int) shortest;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < lead; ++i)
            ASSERT_EQ (freshOut.getSample (ch, i), 0.0f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (ModesAndMoves, FreshStart,
                          ::testing::Values (StartCase { hardMode, true, 30.0f }, StartCase { hardMode, false, 30.0f },
                                             StartCase { softMode, true, 30.0f }, StartCase { softMode, false, 100.0f },
                                             StartCase { linealMode, true, 30.0f }, StartCase { linealMode, false, 100.0f },
                                             StartCase { hardMode, true, 100.0f }));

namespace
{
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }

    // The two ways a host starts over: preparing again (before a bounce,
    // after a rate or block size change) and reset() (VST3 hosts when
    // processing stops, and hosts whose playback jumps).
    const std::pair<const char*, void (*) (VantrelProcessor&)> restarts[] = {
        { "prepareToPlay", [] (VantrelProcessor& p) { p.prepareToPlay (48000.0, 512); } },
        { "reset", [] (VantrelProcessor& p) { p.reset(); } },
    };
} // namespace

// Starting over after playback leaves nothing of what played before in the
// output: it plays as a fresh instance does.
TEST_P (FreshStart, StartingOverAfterPlaybackPlaysAsAFreshInstance)
{
    const auto& c = GetParam();
    const int length = 48000;
    const auto hits = makeHits (length);

    auto fresh = makeProcessor (c);
    auto freshOut = hits;
    processInBlocks (*fresh, freshOut, 512);

    for (const auto& [name, restart] : restarts)
    {
        SCOPED_TRACE (name);
        auto replayed = makeProcessor (c);
        auto before = makeNoise (2, length, 0.8f, 11);
        processInBlocks (*replayed, before, 512);
        restart (*replayed);
        auto replayedOut = hits;
        processInBlocks (*replayed, replayedOut, 512);
        EXPECT_LT (largestDifference (freshOut, replayedOut), 1e-6f);
    }
}

// A reset also lets go of a frozen loop and of what saturation holds, and
// keeps the settings: frozen, the reset instance holds nothing, as a fresh
// frozen one.
TEST (FreshStartReset, LetsGoOfAFrozenLoopAndKeepsTheSettings)
{
    const int length = 24000;
    const auto hits = makeHits (length);
    const auto configure = [] (VantrelProcessor& p, bool frozen) {
        setParameter (p, "feedback", 80.0f);
        setParameter (p, "processing", 1.0f);
        setParameter (p, "freeze", frozen ? 1.0f : 0.0f);
    };

    auto fresh = makeProcessor ({ hardMode, false, 30.0f });
    configure (*fresh, true);
    auto freshOut = hits;
    processInBlocks (*fresh, freshOut, 512);

    auto played = makeProcessor ({ hardMode, false, 30.0f });
    configure (*played, false);
    auto loud = makeNoise (2, length, 0.8f, 5);
    processInBlocks (*played, loud, 512);
    configure (*played, true);
    auto held = makeHits (length);
    processInBlocks (*played, held, 512);
    ASSERT_GT (held.getMagnitude (length / 2, length / 2), 0.01f) << "the loop should be held before the reset";

    played->reset();
    auto playedOut = hits;
    processInBlocks (*played, playedOut, 512);
    EXPECT_LT (largestDifference (freshOut, playedOut), 1e-6f);
    EXPECT_EQ (played->parameters.getRawParameterValue ("freeze")->load(), 1.0f);
}
