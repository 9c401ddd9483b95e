// Echoes in note values at the song's tempo, ducking, and automation that
// moves sample by sample instead of stepping at block boundaries.

#include "processor/EchoTime.h"
#include "processor/TempoText.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <iostream>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    constexpr double rate = 48000.0;

    // The host's play head: a tempo, or none.
    struct TempoPlayHead : public juce::AudioPlayHead
    {
        std::optional<double> bpm;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm)
                info.setBpm (*bpm);
            return info;
        }
    };

    // Plain echoes: no feedback, wet only, no smoothing, every Delay value the same.
    std::unique_ptr<VantrelProcessor> makeEchoProcessor (int mode, float scale, float curveValue)
    {
        auto p = makePreparedProcessor (rate, 512);
        setParameter (*p, "filter", (float) mode);
        setParameter (*p, "scale", scale);
        setParameter (*p, "feedback", 0.0f);
        setParameter (*p, "mix", 100.0f);
        setParameter (*p, "smoothing", 0.0f);
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
            for (int band = 0; band < CurveSet::numBands; ++band)
                p->curves.set (slot, CurveKind::Delay, band, curveValue);
        return p;
    }

    juce::AudioBuffer<float> render (VantrelProcessor& p, juce::AudioBuffer<float> input, int blockSize = 512)
    {
        processInBlocks (p, input, blockSize);
        return input;
    }

    double rms (const juce::AudioBuffer<float>& b, int start, int end)
    {
        double sum = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start; i < end; ++i)
                sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
        return std::sqrt (sum / (double) (b.getNumChannels() * (end - start)));
    }

    double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

    double maxSecondDifference (const juce::AudioBuffer<float>& b, int start, int end)
    {
        double worst = 0.0;
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = start + 2; i < end; ++i)
                worst = std::max (worst, std::abs ((double) b.getSample (ch, i) - 2.0 * b.getSample (ch, i - 1)
                                                   + b.getSample (ch, i - 2)));
        return worst;
    }
} // namespace

TEST (TempoSync, NoteLengthsFollowTheTempoAndTheFeel)
{
    struct Case
    {
        int sync, feel;
        double bpm, seconds;
    };
    const Case cases[] = {
        { 4, 0, 120.0, 0.5 },   { 4, 0, 90.0, 2.0 / 3.0 }, { 1, 0, 120.0, 0.0625 }, { 7, 0, 120.0, 4.0 },
        { 3, 1, 120.0, 0.375 }, { 4, 2, 120.0, 1.0 / 3.0 }, { 6, 0, 60.0, 4.0 },    { 5, 1, 100.0, 1.8 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (EchoTime::noteSeconds (c.sync, c.feel, c.bpm), c.seconds, 1e-12) << c.sync << " " << c.feel;

    EchoTime mirrored;
    mirrored.scale = -0.5f;
    mirrored.sync = 4;
    EXPECT_FLOAT_EQ (mirrored.secondsFor (0.0f), 0.25f);
    EXPECT_FLOAT_EQ (*mirrored.curveValueFor (0.125), 0.5f);
    bool clamped = false;
    EXPECT_FLOAT_EQ (*mirrored.curveValueFor (0.4, &clamped), 0.0f);
    EXPECT_TRUE (clamped);
    mirrored.scale = 0.0f;
    EXPECT_FALSE (mirrored.curveValueFor (0.1).has_value());
}

TEST (TempoSync, AQuarterNoteEchoesExactlyOneBeatLaterInEveryMode)
{
    struct Case
    {
        double bpm;
        int sync, feel, samples; // the echo time at 48 kHz
    };
    const Case cases[] = {
        { 120.0, 4, 0, 24000 }, { 90.0, 4, 0, 32000 }, { 120.0, 3, 1, 18000 }, { 120.0, 4, 2, 16000 },
    };

    for (const int mode : { softMode, hardMode, linealMode })
    {
        // Every band delayed by one sample: the split's own response, one sample late.
        auto reference = makeEchoProcessor (mode, 0.0f, 1.0f);
        const auto responseOneLate = render (*reference, makeImpulse (2, 48000, 100));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.bpm) + " BPM, sync " + juce::String (c.sync) + ", feel "
                          + juce::String (c.feel) + ", mode " + juce::String (mode));
            auto p = makeEchoProcessor (mode, 100.0f, 1.0f);
            setParameter (*p, "sync", (float) c.sync);
            setParameter (*p, "syncFeel", (float) c.feel);
            // 120 BPM comes from the host's play head, other tempos from the Standalone's own setting.
            TempoPlayHead head;
            if (c.bpm == 120.0)
            {
                head.bpm = 120.0;
                p->hostlessTempo.store (60.0);
                p->setPlayHead (&head);
            }
            else
            {
                p->hostlessTempo.store (c.bpm);
            }

            const auto out = render (*p, makeImpulse (2, 48000, 100));
            for (int i = 0; i < 48000; ++i)
            {
                const int j = i - c.samples + 1;
                const float expected = j >= 0 ? responseOneLate.getSample (0, j) : 0.0f;
                ASSERT_EQ (out.getSample (0, i), expected) << "sample " << i;
            }
            if (mode == linealMode)
            {
                EXPECT_EQ (peakIndex (out, 0), 100 + p->getLatencySamples() + c.samples);
            }
            EXPECT_DOUBLE_EQ (p->playingTempo(), c.bpm);
            p->setPlayHead (nullptr);
        }
    }
}

// Saturation runs oversampled, with a latency of its own that the band lines
// make up for: a click's echoes, and their repeats, land on the same samples
// with Saturate as with Clean.
TEST (TempoSync, SaturatedEchoesAndRepeatsLandOnTheSameSamples)
{
    for (const int mode : { hardMode, linealMode })
    {
        auto peaks = [mode] (float processing)
        {
            auto p = makeEchoProcessor (mode, 100.0f, 1.0f);
            setParameter (*p, "sync", 3.0f); // 1/8: 12000 samples at 120 BPM
            setParameter (*p, "feedback", 60.0f);
            setParameter (*p, "processing", processing);
            const auto out = render (*p, makeImpulse (2, 40000, 100, 0.05f));
            std::vector<int> found;
            for (int echo = 1; echo <= 2; ++echo)
            {
                const int centre = 100 + p->getLatencySamples() + echo * 12000;
                juce::AudioBuffer<float> window (2, 400);
                for (int ch = 0; ch < 2; ++ch)
                    window.copyFrom (ch, 0, out, ch, centre - 200, 400);
                found.push_back (centre - 200 + peakIndex (window, 0));
            }
            return found;
        };
        EXPECT_EQ (peaks (1.0f), peaks (0.0f)) << "mode " << mode;
    }
}

// The band lines hold a 2/1 note at 120 BPM (4 s) at every rate up to 192 kHz:
// the echo comes at 4 s, not at a shorter clamped time.
TEST (TempoSync, ATwoBarNoteAt120EchoesInFullAtEveryRate)
{
    for (const double r : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto p = makePreparedProcessor (r, 512);
        setParameter (*p, "filter", (float) hardMode);
        setParameter (*p, "scale", 100.0f);
        setParameter (*p, "feedback", 0.0f);
        setParameter (*p, "mix", 100.0f);
        setParameter (*p, "sync", 7.0f);
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
            for (int band = 0; band < CurveSet::numBands; ++band)
                p->curves.set (slot, CurveKind::Delay, band, 1.0f);
        EXPECT_GE (p->longestEcho(), 4.1) << r;

        const int echo = (int) (4.0 * r);
        const auto out = render (*p, makeImpulse (2, echo + 2048, 100));
        const int peak = peakIndex (out, 0);
        EXPECT_GE (peak, 100 + echo) << r;
        EXPECT_LT (peak, 100 + echo + 64) << r;
    }
}

TEST (TempoSync, WithoutATempoFromTheHostSyncPlaysAt120AndTonalModeIgnoresSync)
{
    TempoPlayHead noTempo;
    auto p = makeEchoProcessor (linealMode, 100.0f, 1.0f);
    setParameter (*p, "sync", 4.0f);
    p->setPlayHead (&noTempo);
    const auto out = render (*p, makeImpulse (2, 40000, 100));
    EXPECT_EQ (peakIndex (out, 0), 100 + 4096 + 24000);

    auto tonalSynced = makeEchoProcessor (linealMode, 50.0f, 0.5f);
    auto tonalPlain = makeEchoProcessor (linealMode, 50.0f, 0.5f);
    setParameter (*tonalSynced, "tonal", 1.0f);
    setParameter (*tonalPlain, "tonal", 1.0f);
    setParameter (*tonalSynced, "sync", 6.0f);
    const auto noise = makeNoise (2, 20000);
    const auto a = render (*tonalSynced, noise);
    const auto b = render (*tonalPlain, noise);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i));
}

// The Standalone keeps its tempo as text in a settings file that anyone can
// edit: whatever is not a tempo there plays at 120 BPM, never at a tempo that
// makes every synced band echo after one sample.
TEST (TempoSync, ASavedTempoThatIsNotATempoInRangeReadsAs120)
{
    const std::pair<const char*, double> cases[] = {
        { "nan", 120.0 },   { "NaN", 120.0 },  { "inf", 120.0 },       { "-inf", 120.0 },  { "1e999", 120.0 },
        { "", 120.0 },      { "fast", 120.0 }, { "120 BPM", 120.0 },   { "120.5.5", 120.0 }, { "5..", 120.0 },
        { "19.99", 120.0 }, { "1000", 120.0 }, { "-90", 120.0 },       { "0x50", 120.0 },
        { "20", 20.0 },     { "999", 999.0 },  { "133.5", 133.5 },     { "90.0", 90.0 },   { "1.5e2", 150.0 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (savedTempo (text), expected) << "'" << text << "'";
}

TEST (TempoSync, ATempoChangeGlidesToTheNewEchoTimeWithoutAClick)
{
    // A steady tone through a 1/4 echo; the host's tempo drops from 120 to 90
    // BPM at 1.5 s, and the default smoothing moves the echo.
    auto p = makeEchoProcessor (hardMode, 100.0f, 1.0f);
    setParameter (*p, "smoothing", 100.0f);
    setParameter (*p, "sync", 4.0f);
    TempoPlayHead head;
    head.bpm = 120.0;
    p->setPlayHead (&head);

    const int length = (int) rate * 3;
    auto buffer = makeSine (2, length, 220.0, rate, 0.5f);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += 512)
    {
        if (start >= (int) (1.5 * rate))
            head.bpm = 90.0;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, std::min (512, length - start));
        p->processBlock (view, midi);
    }

    const double steady = maxSecondDifference (buffer, (int) (0.7 * rate), (int) (1.5 * rate));
    const double duringChange = maxSecondDifference (buffer, (int) (1.5 * rate), length);
    EXPECT_LE (duringChange, 2.0 * steady) << "steady " << steady << ", during the change " << duringChange;
    p->setPlayHead (nullptr);

    // After the change a click echoes at the new time.
    auto clickAfter = makeEchoProcessor (linealMode, 100.0f, 1.0f);
    setParameter (*clickAfter, "sync", 4.0f);
    clickAfter->setPlayHead (&head);
    head.bpm = 120.0;
    auto clicks = makeImpulse (2, 96000, 100);
    midi.clear();
    for (int start = 0; start < 96000; start += 512)
    {
        if (start == 28672) // after the first echo has sounded
        {
            head.bpm = 90.0;
            clicks.setSample (0, 30000, 1.0f);
            clicks.setSample (1, 30000, 1.0f);
        }
        juce::AudioBuffer<float> view (clicks.getArrayOfWritePointers(), 2, start, std::min (512, 96000 - start));
        clickAfter->processBlock (view, midi);
    }
    EXPECT_GT (std::abs (clicks.getSample (0, 100 + 4096 + 24000)), 0.5f);
    EXPECT_GT (std::abs (clicks.getSample (0, 30000 + 4096 + 32000)), 0.5f);
    clickAfter->setPlayHead (nullptr);
}

TEST (Ducking, LoudInputPullsTheEchoesDownAndTheyReturnSoonAfterIt)
{
    // A -12 dBFS tone for one second, then silence; echoes at 200 ms that keep
    // repeating (feedback 80 %).
    auto run = [] (float duck)
    {
        auto p = makeEchoProcessor (hardMode, 100.0f, 0.2f);
        setParameter (*p, "feedback", 80.0f);
        setParameter (*p, "duck", duck);
        auto input = makeSine (2, (int) rate * 2, 220.0, rate, std::pow (10.0f, -12.0f / 20.0f));
        input.clear ((int) rate, (int) rate);
        return render (*p, input);
    };
    const auto plain = run (0.0f);
    const auto ducked = run (100.0f);

    const double whilePlaying = decibels (rms (ducked, (int) (0.5 * rate), (int) rate)
                                          / rms (plain, (int) (0.5 * rate), (int) rate));
    const double after400ms = decibels (rms (ducked, (int) (1.4 * rate), (int) (1.5 * rate))
                                        / rms (plain, (int) (1.4 * rate), (int) (1.5 * rate)));
    std::cout << "[ figures  ] ducking at 100 %: " << whilePlaying << " dB while the input plays, " << after400ms
              << " dB 400 ms after it stops\n";
    EXPECT_LE (whilePlaying, -20.0);
    EXPECT_GE (after400ms, -1.0);
    EXPECT_LE (maxSecondDifference (ducked, 0, (int) rate * 2), maxSecondDifference (plain, 0, (int) rate * 2));
}

TEST (AutomationSmoothing, MixOutputAndFeedbackMoveSampleBySampleWithoutZipperNoise)
{
    // A 100 Hz tone; a parameter swept over its whole range in one second,
    // automated once per 1024-sample block as a host does. The echo (12.3 ms)
    // sits between the comb's peaks, so full feedback stays clean. Held still
    // at either end of the sweep, the output's largest second difference is
    // what a smooth sweep may reach, twice over.
    constexpr int block = 1024;
    const int length = (int) (rate * 2.5);
    const int sweepStart = (int) (rate * 0.5); // once the tone's onset has died away
    struct Case
    {
        const char* id;
        float from, to;
    };
    const Case cases[] = { { "mix", 0.0f, 100.0f }, { "output", -24.0f, 12.0f }, { "feedback", 0.0f, 100.0f } };

    for (const auto& c : cases)
    {
        auto run = [&] (bool automated, float stillValue)
        {
            auto p = makeEchoProcessor (hardMode, 100.0f, 0.0123f);
            setParameter (*p, "feedback", 50.0f);
            setParameter (*p, c.id, stillValue);
            auto buffer = makeSine (2, length, 100.0, rate, 0.25f);
            juce::MidiBuffer midi;
            for (int start = 0; start < length; start += block)
            {
                if (automated)
                    setParameter (*p, c.id, c.from + (c.to - c.from) * (float) juce::jlimit (0.0, 1.0, (start - sweepStart) / rate));
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, std::min (block, length - start));
                p->processBlock (view, midi);
            }
            return buffer;
        };
        const auto swept = run (true, c.from);
        const int from = sweepStart - block;
        const double stillWorst = std::max (maxSecondDifference (run (false, c.from), from, length),
                                            maxSecondDifference (run (false, c.to), from, length));
        const double sweptWorst = maxSecondDifference (swept, from, length);
        std::cout << "[ figures  ] " << c.id << " sweep: largest second difference " << sweptWorst << " against "
                  << stillWorst << " held still\n";
        EXPECT_LE (sweptWorst, 2.0 * stillWorst) << c.id;
    }
}

TEST (AutomationSmoothing, MixAndOutputFollowTheIdealPerSampleRampOfTheirAutomation)
{
    // The value a host gives at a block's start is reached at the block's
    // end, along a straight line. The ideal output mixes the wet and the dry
    // render by that ramp (Mix), or scales the render at 0 dB by it (Output).
    constexpr int block = 1024;
    const int length = (int) rate + 4 * block;
    auto renderAt = [&] (std::function<void (VantrelProcessor&, int start)> beforeBlock)
    {
        auto p = makeEchoProcessor (hardMode, 100.0f, 0.01f);
        setParameter (*p, "mix", 50.0f);
        auto buffer = makeSine (2, length, 100.0, rate, 0.25f);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += block)
        {
            beforeBlock (*p, start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, std::min (block, length - start));
            p->processBlock (view, midi);
        }
        return buffer;
    };
    auto automation = [] (int start) { return std::min (1.0, start / rate); };

    const auto wet = renderAt ([] (VantrelProcessor& p, int) { setParameter (p, "mix", 100.0f); });
    const auto dry = renderAt ([] (VantrelProcessor& p, int) { setParameter (p, "mix", 0.0f); });
    const auto unity = renderAt ([] (VantrelProcessor&, int) {});

    struct Case
    {
        const char* id;
        float from, to;
        std::function<double (int ch, int i, double value)> ideal; // the output at a parameter value
    };
    const Case cases[] {
        { "mix", 0.0f, 100.0f, [&] (int ch, int i, double v)
          { return v / 100.0 * wet.getSample (ch, i) + (1.0 - v / 100.0) * dry.getSample (ch, i); } },
        { "output", -24.0f, 12.0f, [&] (int ch, int i, double v)
          { return std::pow (10.0, v / 20.0) * unity.getSample (ch, i); } },
    };

    for (const auto& c : cases)
    {
        // The values the parameter really took, block by block (the host's
        // value lands on the parameter's steps).
        std::vector<double> taken;
        const auto swept = renderAt ([&] (VantrelProcessor& p, int start)
        {
            setParameter (p, c.id, (float) (c.from + (c.to - c.from) * automation (start)));
            taken.push_back (p.parameters.getRawParameterValue (c.id)->load());
        });
        auto valueAt = [&] (int start) { return taken[(size_t) (start / block)]; };

        double error = 0.0, steppedError = 0.0, peak = 0.0;
        for (int i = block; i < length; ++i)
        {
            const int k = i / block, j = i % block;
            const double previous = valueAt ((k - 1) * block), current = valueAt (k * block);
            const double value = previous + (current - previous) * (j + 1) / block;
            for (int ch = 0; ch < 2; ++ch)
            {
                const double y = c.ideal (ch, i, value);
                error = std::max (error, std::abs (swept.getSample (ch, i) - y));
                steppedError = std::max (steppedError, std::abs (c.ideal (ch, i, current) - y));
                peak = std::max (peak, std::abs (y));
            }
        }
        std::cout << "[ figures  ] " << c.id << " sweep against the ideal ramp: " << decibels (error / peak)
                  << " dB (stepping at each block: " << decibels (steppedError / peak) << " dB)\n";
        EXPECT_LT (decibels (error / peak), -60.0) << c.id;
    }
}

TEST (AutomationSmoothing, FeedbackRampMatchesAPerSampleFactorExactly)
{
    // One line with the feedback ramped across a block against the same line
    // given each sample's factor on its own.
    BandDelay ramped, reference;
    for (auto* line : { &ramped, &reference })
    {
        line->prepare (rate, 1024);
        line->setTarget (37.0f);
    }
    LinearRamp k;
    k.reset (0.2f);
    k.setTarget (0.9f, 1024);
    LinearRamp kReference = k;

    auto signal = makeSine (2, 1024, 100.0, rate);
    auto copy = signal;
    ramped.process (signal.getWritePointer (0), signal.getWritePointer (1), 1024, k);
    for (int i = 0; i < 1024; ++i)
        reference.process (copy.getWritePointer (0, i), copy.getWritePointer (1, i), 1, kReference.next());
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (signal.getSample (0, i), copy.getSample (0, i));
    EXPECT_FALSE (k.isRamping());
}
