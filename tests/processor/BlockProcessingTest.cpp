#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    // A prepared Lineal processor whose bands are plain delays: no feedback,
    // wet only, no smoothing. Its bands sum to the input delayed by the latency,
    // so echoes land at exact sample positions.
    std::unique_ptr<VantrelProcessor> makePlainDelayProcessor (double sampleRate, float scale)
    {
        auto p = makePreparedProcessor (sampleRate, 512);
        setParameter (*p, "filter", 2.0f);
        setParameter (*p, "scale", scale);
        setParameter (*p, "feedback", 0.0f);
        setParameter (*p, "mix", 100.0f);
        setParameter (*p, "smoothing", 0.0f);
        return p;
    }

    void setAllDelays (VantrelProcessor& p, float value)
    {
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
            for (int band = 0; band < CurveSet::numBands; ++band)
                p.curves.set (slot, CurveKind::Delay, band, value);
    }
} // namespace

TEST (BlockProcessing, MixZeroGivesTheInputDelayedByTheLatencyTimesTheOutputGain)
{
    for (int mode : { softMode, hardMode, linealMode })
    {
        auto p = makePreparedProcessor (48000.0, 512);
        setParameter (*p, "filter", (float) mode);
        setParameter (*p, "mix", 0.0f);
        setParameter (*p, "output", -6.0f);

        const auto input = makeNoise (2, 12000);
        auto buffer = input;
        processInBlocks (*p, buffer, 512);

        const int latency = p->getLatencySamples();
        EXPECT_EQ (latency, mode == linealMode ? 4096 : 0);
        const float gain = std::pow (10.0f, -6.0f / 20.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency; i < 12000; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), gain * input.getSample (ch, i - latency), 1e-6f) << "mode " << mode;
    }
}

TEST (BlockProcessing, ScaleZeroDelaysEveryBandByOneSample)
{
    // The Lineal bands sum to the input delayed by the latency, so with every
    // band delayed by one sample the output is the input delayed by latency + 1.
    auto p = makePlainDelayProcessor (48000.0, 0.0f);

    auto buffer = makeImpulse (2, 10000, 100);
    processInBlocks (*p, buffer, 512);
    EXPECT_EQ (peakIndex (buffer, 0), 100 + 4096 + 1);
    EXPECT_NEAR (buffer.getSample (0, 100 + 4096 + 1), 1.0f, 2e-3f); // the 10 Hz echo high-pass takes 0.1 % off
}

TEST (BlockProcessing, TonalModeTurnsAMidDelayCurveIntoTheReferencePitchPeriod)
{
    // Delay 0.5 with scale 0: one period of 523.2511 Hz, 84 samples at 44.1 kHz.
    auto p = makePlainDelayProcessor (44100.0, 0.0f);
    setParameter (*p, "tonal", 1.0f);
    setAllDelays (*p, 0.5f);

    auto buffer = makeImpulse (2, 10000, 0);
    processInBlocks (*p, buffer, 512);
    EXPECT_EQ (peakIndex (buffer, 0), 4096 + 84);
}

TEST (BlockProcessing, NegativeScaleMirrorsTheDelayCurve)
{
    auto render = [] (float scale, float curveValue)
    {
        auto p = makePlainDelayProcessor (48000.0, scale);
        setAllDelays (*p, curveValue);
        auto buffer = makeImpulse (2, 48000, 0);
        processInBlocks (*p, buffer, 512);
        return buffer;
    };

    const auto mirrored = render (-50.0f, 0.2f);
    const auto plain = render (50.0f, 0.8f);
    EXPECT_EQ (peakIndex (mirrored, 0), peakIndex (plain, 0));
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (mirrored.getSample (0, i), plain.getSample (0, i));
    EXPECT_EQ (peakIndex (plain, 0), 4096 + (int) std::floor (48000.0f * (0.5f * 0.8f) + 0.001f));
}

TEST (BlockProcessing, MonoInAndOutFeedsBothSidesAndAveragesThem)
{
    auto mono = makePreparedProcessor (48000.0, 256, 1);
    auto stereo = makePreparedProcessor (48000.0, 256, 2);
    for (auto* p : { mono.get(), stereo.get() })
    {
        setParameter (*p, "width", 150.0f);
        p->curves.set (0, CurveKind::Pan, 5, 0.9f);
    }

    const auto input = makeNoise (1, 8192);
    auto monoBuffer = input;
    juce::AudioBuffer<float> stereoBuffer (2, 8192);
    stereoBuffer.copyFrom (0, 0, input, 0, 0, 8192);
    stereoBuffer.copyFrom (1, 0, input, 0, 0, 8192);
    processInBlocks (*mono, monoBuffer, 256);
    processInBlocks (*stereo, stereoBuffer, 256);

    for (int i = 0; i < 8192; ++i)
        ASSERT_NEAR (monoBuffer.getSample (0, i), 0.5f * (stereoBuffer.getSample (0, i) + stereoBuffer.getSample (1, i)), 1e-6f);
}

TEST (BlockProcessing, LongHostBuffersAreProcessedInChunksEachWritingOneInputPeak)
{
    auto p = makePreparedProcessor (48000.0, 128);
    const int before = p->inputPeakIndex.load();
    auto buffer = makeNoise (2, 3 * 128);
    buffer.setSample (0, 200, 0.9f); // in the second chunk
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->inputPeakIndex.load(), before + 3);
    EXPECT_FLOAT_EQ (p->inputPeaks[(size_t) before + 1].load(), 0.9f);
}

// The latency drops in the call that switches; the dry path cross-fades from
// the delayed input to the undelayed one over 20 ms (the switch's fade), and
// from then on plays the input exactly.
TEST (BlockProcessing, SwitchingFromLinealToSoftDropsLatencyAtOnceAndTheDryDelayOverTheFade)
{
    auto p = makePreparedProcessor (48000.0, 512);
    setParameter (*p, "filter", 2.0f);
    setParameter (*p, "mix", 0.0f);
    auto warmup = makeNoise (2, 8192);
    processInBlocks (*p, warmup, 512);
    ASSERT_EQ (p->getLatencySamples(), 4096);

    setParameter (*p, "filter", 0.0f);
    const auto input = makeNoise (2, 2048, 0.5f, 7);
    auto buffer = input;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 0, 512);
    p->processBlock (first, midi);
    EXPECT_EQ (p->getLatencySamples(), 0);
    for (int start = 512; start < 2048; start += 512)
    {
        juce::AudioBuffer<float> next (buffer.getArrayOfWritePointers(), 2, start, 512);
        p->processBlock (next, midi);
    }
    const int fade = 960; // 20 ms at 48 kHz, longer than the block
    EXPECT_NE (buffer.getSample (0, fade / 2), input.getSample (0, fade / 2));
    for (int i = fade + 1; i < 2048; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
}

TEST (BlockProcessing, ABypassedBandPassesStraightThroughAndResumesItsHeldEchoes)
{
    auto p = makePlainDelayProcessor (48000.0, 100.0f);
    for (int band = 0; band < CurveSet::numBands; ++band)
        p->curves.setBandState (band, BandState::Bypass);
    p->curves.setBandState (8, BandState::Normal);
    setAllDelays (*p, 0.25f); // 12000 samples

    // The impulse enters band 8's line; everything else passes undelayed.
    auto first = makeImpulse (2, 6000, 0);
    processInBlocks (*p, first, 512);
    EXPECT_GT (std::abs (first.getSample (0, 4096)), 0.3f); // bypassed bands: undelayed (apart from the latency)

    // Bypass band 8 too while its echo is in flight; once it has faded out,
    // the line stands still.
    p->curves.setBandState (8, BandState::Bypass);
    auto silence = makeImpulse (2, 24000, 0, 0.0f);
    processInBlocks (*p, silence, 512);

    // Back to Normal: the echo comes out 12000 - 6000 samples (+ latency)
    // later, less what the line played on while it faded out: the 20 ms
    // fade (960 samples), to the end of the block it ended in (1024).
    p->curves.setBandState (8, BandState::Normal);
    auto resumed = makeImpulse (2, 12000, 0, 0.0f);
    processInBlocks (*p, resumed, 512);
    EXPECT_EQ (peakIndex (resumed, 0), 12000 - 6000 - 1024 + 4096);
    EXPECT_GT (std::abs (resumed.getSample (0, peakIndex (resumed, 0))), 0.01f);
}

TEST (BlockProcessing, PanFarLeftSilencesTheRightChannelOfThatBand)
{
    auto p = makePlainDelayProcessor (48000.0, 0.0f);
    for (int band = 0; band < CurveSet::numBands; ++band)
        p->curves.set (0, CurveKind::Pan, band, 1.0f);

    auto buffer = makeImpulse (2, 6000, 0);
    processInBlocks (*p, buffer, 512);
    EXPECT_NEAR (buffer.getSample (0, 4097), 1.0f, 2e-3f); // the 10 Hz echo high-pass takes 0.1 % off
    EXPECT_NEAR (buffer.getMagnitude (1, 0, 6000), 0.0f, 1e-6f);
}

TEST (BlockProcessing, EachBandEchoesAtTheTimeItsDelayCurveGives)
{
    // Default curves and scale 50 %: band b is delayed by 0.5 x its Delay value
    // seconds. Panning one band hard left and the rest hard right isolates it
    // on the left, where its linear-phase kernel peaks at latency + delay. From
    // band 7 up; below, the 10 Hz echo high-pass's phase lead pulls the peak
    // of the long low-band kernels a few samples early.
    for (int band = 7; band < CurveSet::numBands; ++band)
    {
        auto p = makePlainDelayProcessor (48000.0, 50.0f);
        for (int b = 0; b < CurveSet::numBands; ++b)
            p->curves.set (0, CurveKind::Pan, b, b == band ? 1.0f : 0.0f);

        const float g = p->curves.get (0, CurveKind::Delay, band);
        const int expectedDelay = (int) std::floor (48000.0f * (0.5f * g) + 0.001f);

        auto buffer = makeImpulse (2, 4096 + expectedDelay + 4096, 0);
        processInBlocks (*p, buffer, 512);
        EXPECT_EQ (peakIndex (buffer, 0), 4096 + expectedDelay) << "band " << band;
    }
}
