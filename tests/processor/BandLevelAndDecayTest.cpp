// The Level and Decay curves: Level scales a band's echoes (all repeats,
// outside the loop), Decay scales the band's share of the feedback, and both
// move smoothly when the morph moves between slots that differ.

#include "processor/BandShares.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    void setCurve (VantrelProcessor& p, CurveKind kind, int band, float value)
    {
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
            p.curves.set (slot, kind, band, value);
    }

    void setAll (VantrelProcessor& p, CurveKind kind, float value)
    {
        for (int band = 0; band < CurveSet::numBands; ++band)
            setCurve (p, kind, band, value);
    }

    // A Hard-split processor with long feedback, so every band repeats many
    // times; `shape` sets its curves before the render.
    template <typename Shape>
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, float feedback, Shape&& shape)
    {
        auto p = makePreparedProcessor (rate, block);
        setParameter (*p, "feedback", feedback);
        setParameter (*p, "scale", 20.0f);
        shape (*p);
        auto buffer = input;
        processInBlocks (*p, buffer, block);
        return buffer;
    }

    float peakOf (const juce::AudioBuffer<float>& a)
    {
        return std::max (a.getMagnitude (0, 0, a.getNumSamples()), a.getMagnitude (1, 0, a.getNumSamples()));
    }
} // namespace

TEST (BandShares, LevelRunsFromSilenceThroughMinus48DbToUnity)
{
    EXPECT_EQ (BandShares::levelGain (0.0f), 0.0f);
    EXPECT_EQ (BandShares::levelGain (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (BandShares::levelDecibels (0.5f), -24.0f);
    EXPECT_FLOAT_EQ (BandShares::levelGain (0.5f), std::pow (10.0f, -24.0f / 20.0f));
    EXPECT_NEAR (BandShares::levelDecibels (1.0e-6f), -48.0f, 1e-3f);
    EXPECT_FLOAT_EQ (BandShares::levelDecibels (0.875f), -6.0f);
}

TEST (BandLevelAndDecay, LevelHalfLowersOneBandsEchoesBy24DbAndNothingElse)
{
    // The output is linear in each band's echo (saturation off), so with
    // every other band silenced (Level 0) the render less the all-silent one
    // is band 6's echo alone; Level 0.5 on band 6 must change the full render
    // by exactly (g - 1) times that echo, g = -24 dB.
    const auto input = makeNoise (2, 48000, 0.3f, 5);
    constexpr int band = 6;
    const auto full = render (input, 60.0f, [] (VantrelProcessor&) {});
    const auto lowered = render (input, 60.0f, [] (VantrelProcessor& p) { setCurve (p, CurveKind::Level, band, 0.5f); });
    const auto silent = render (input, 60.0f, [] (VantrelProcessor& p) { setAll (p, CurveKind::Level, 0.0f); });
    const auto alone = render (input, 60.0f, [] (VantrelProcessor& p)
    {
        setAll (p, CurveKind::Level, 0.0f);
        setCurve (p, CurveKind::Level, band, 1.0f);
    });

    const double g = std::pow (10.0, -24.0 / 20.0);
    double worst = 0.0, echoPeak = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const double echo = (double) alone.getSample (ch, i) - silent.getSample (ch, i);
            const double change = (double) lowered.getSample (ch, i) - full.getSample (ch, i);
            worst = std::max (worst, std::abs (change - (g - 1.0) * echo));
            echoPeak = std::max (echoPeak, std::abs (echo));
        }
    ASSERT_GT (echoPeak, 0.01) << "band 6 echoes nothing to lower";
    std::printf ("[ figure ] Level 0.5: worst deviation from a 24 dB cut %.3g (echo peak %.3g)\n", worst, echoPeak);
    EXPECT_LT (worst, 1e-5);
}

TEST (BandLevelAndDecay, DecayZeroLeavesABandOnlyItsFirstEcho)
{
    // Band 3 alone is heard. At Decay 0 it plays exactly as with no feedback
    // at all, whatever the Feedback; at Decay 1 its repeats are there.
    const auto input = makeImpulse (2, 96000, 100, 0.5f);
    constexpr int band = 3;
    auto onlyBand = [] (VantrelProcessor& p, float decay)
    {
        setAll (p, CurveKind::Level, 0.0f);
        setCurve (p, CurveKind::Level, band, 1.0f);
        setCurve (p, CurveKind::Decay, band, decay);
    };
    const auto noFeedback = render (input, 0.0f, [&] (VantrelProcessor& p) { onlyBand (p, 1.0f); });
    const auto decayZero = render (input, 90.0f, [&] (VantrelProcessor& p) { onlyBand (p, 0.0f); });
    const auto decayOne = render (input, 90.0f, [&] (VantrelProcessor& p) { onlyBand (p, 1.0f); });

    float difference = 0.0f, repeats = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            difference = std::max (difference, std::abs (decayZero.getSample (ch, i) - noFeedback.getSample (ch, i)));
            repeats = std::max (repeats, std::abs (decayOne.getSample (ch, i) - noFeedback.getSample (ch, i)));
        }
    std::printf ("[ figure ] Decay 0: largest difference from no feedback %g; repeats at Decay 1 peak %g\n",
                 difference, repeats);
    EXPECT_EQ (difference, 0.0f);
    EXPECT_GT (repeats, 1e-4f);
}

TEST (BandLevelAndDecay, MorphingBetweenSlotsThatDifferMovesWithoutASampleStep)
{
    // A low sine, so its own steps are small; slot 7 has the same delays
    // with every band 30 dB down and without feedback. Jumping the morph
    // from slot 0 to slot 7 must ramp the gains over the block (20 ms here):
    // the steps may grow by the ramp's own slope, never by a jump, which
    // would be most of the echo's height.
    auto p = makePreparedProcessor (rate, block);
    setParameter (*p, "feedback", 80.0f);
    setParameter (*p, "mix", 100.0f);
    for (int band = 0; band < CurveSet::numBands; ++band)
    {
        p->curves.set (7, CurveKind::Delay, band, p->curves.get (0, CurveKind::Delay, band));
        p->curves.set (7, CurveKind::Level, band, 1.0f - 30.0f / 48.0f);
        p->curves.set (7, CurveKind::Decay, band, 0.0f);
    }

    const int length = 282 * block; // three seconds, in whole blocks
    auto buffer = makeSine (2, length, 150.0, rate, 0.5f);
    juce::MidiBuffer midi;
    float steadyStep = 0.0f, movingStep = 0.0f;
    float previous = 0.0f;
    for (int start = 0; start < length; start += block)
    {
        if (start >= 2 * 48000 && start < 2 * 48000 + block)
            setParameter (*p, "morph", 100.0f);
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start, block);
        p->processBlock (part, midi);
        for (int i = start; i < start + block; ++i)
        {
            const float y = buffer.getSample (0, i);
            const float step = std::abs (y - previous);
            previous = y;
            if (i >= 48000 && i < 2 * 48000)
                steadyStep = std::max (steadyStep, step);
            else if (i >= 2 * 48000)
                movingStep = std::max (movingStep, step);
        }
    }
    std::printf ("[ figure ] morph to a slot 30 dB down without feedback: largest step %.4g, steady %.4g\n", movingStep,
                 steadyStep);
    ASSERT_GT (steadyStep, 0.0f);
    EXPECT_LE (movingStep, steadyStep * 1.25f);
    EXPECT_LT (peakOf (juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, length - block, block)),
               0.1f * peakOf (juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, 48000, block)));
}
