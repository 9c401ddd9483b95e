// Freeze: the input stops entering the band lines and every line loops what
// it holds at unity, faded in and out without a click; the loops hold their
// level and never grow, for as long as freeze stays on.

#include "dsp/EchoStage.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    // Runs a stage over `seconds` of input from `source` (sample index,
    // channel, band -> value; the dry path gets band 0's), calling `change`
    // (stage, second) at each whole second and `look` (output left, output
    // right, n, start) after each block.
    template <typename Source, typename Change, typename Look>
    void run (EchoStage& stage, double rate, int block, double seconds, Source&& source, Change&& change, Look&& look)
    {
        auto bands = makeBandBuffers (block);
        juce::AudioBuffer<float> dry (2, block);
        const auto total = (juce::int64) (seconds * rate);
        const auto perSecond = (juce::int64) rate;
        for (juce::int64 start = 0; start < total; start += block)
        {
            if (start % perSecond < block)
                change (stage, (int) (start / perSecond));
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int b = 0; b < numBands; ++b)
                {
                    float* x = bands[(size_t) b].getWritePointer (ch);
                    for (int i = 0; i < block; ++i)
                        x[i] = source (start + i, ch, b);
                }
                dry.copyFrom (ch, 0, bands[0], ch, 0, block);
            }
            stage.process (dry.getWritePointer (0), dry.getWritePointer (1), bandOutputsOf (bands), block);
            look (stage.output (0), stage.output (1), block, start);
        }
    }

    EchoSettings echoes (double rate, float feedback)
    {
        EchoSettings s;
        for (int b = 0; b < numBands; ++b)
            s.delaySamples[(size_t) b] = std::floor ((float) rate * (0.05f + 0.02f * (float) b));
        s.feedback.fill (feedback);
        s.gainL.fill (1.0f);
        s.gainR.fill (1.0f);
        s.mix = 1.0f;
        s.highPassHz = 40.0f;
        s.rampLength = 512;
        return s;
    }

    float noiseAt (juce::int64 i, int ch, int band = 0)
    {
        // A cheap repeatable noise in [-0.25, 0.25], its own in every band.
        auto x = (juce::uint32) (i * 2654435761u + (juce::uint32) ch * 40503u + (juce::uint32) band * 2246822519u);
        x ^= x >> 13;
        x *= 0x5bd1e995u;
        x ^= x >> 15;
        return ((float) (x & 0xffff) / 65535.0f - 0.5f) * 0.5f;
    }
} // namespace

TEST (Freeze, EngagingAndReleasingNeverClicks)
{
    // A low sine in every band with feedback; frozen at 2 s, released at 4 s.
    // No sample step may pass 1.5 times the largest step of the steady echo.
    constexpr double rate = 48000.0;
    EchoStage stage;
    auto s = echoes (rate, 0.5f);
    stage.prepare (rate, 512, s);
    float steady = 0.0f, around = 0.0f, last = 0.0f;
    run (stage, rate, 512, 7.0, [] (juce::int64 i, int, int) { return 0.05f * (float) std::sin (0.0196 * (double) i); },
         [&] (EchoStage& st, int second)
         {
             s.freeze = second >= 2 && second < 4;
             s.rampLength = 512;
             st.configure (s);
         },
         [&] (const float* l, const float*, int n, juce::int64 start)
         {
             for (int i = 0; i < n; ++i)
             {
                 const float step = std::abs (l[i] - last);
                 last = l[i];
                 if (start + i > 48000 && start + i < 96000)
                     steady = std::max (steady, step);
                 else if (start + i >= 96000)
                     around = std::max (around, step);
             }
         });
    std::printf ("[ figure ] freeze on and off: largest step %.5f, steady %.5f\n", around, steady);
    ASSERT_GT (steady, 0.0f);
    EXPECT_LE (around, 1.5f * steady);
}

TEST (Freeze, HoldsTheLoopsLevelForAMinuteWhileTheInputPlaysOnThenDecaysWhenReleased)
{
    // Every band its own noise, frozen from 2 s to 63 s while the noise
    // plays on, then silence: the echoes hold their level to within 0.5 dB
    // for a minute, the input never reaches them, and once released they
    // die away with the feedback.
    constexpr double rate = 48000.0;
    EchoStage stage;
    auto s = echoes (rate, 0.4f);
    stage.prepare (rate, 512, s);
    std::vector<double> power (70, 0.0);
    run (stage, rate, 512, 70.0, [] (juce::int64 i, int ch, int band) { return i < 63 * 48000 ? noiseAt (i, ch, band) : 0.0f; },
         [&] (EchoStage& st, int second)
         {
             s.freeze = second >= 2 && second < 63;
             st.configure (s);
         },
         [&] (const float* l, const float* r, int n, juce::int64 start)
         {
             const auto second = (size_t) (start / 48000);
             for (int i = 0; i < n; ++i)
                 power[second] += (double) l[i] * l[i] + (double) r[i] * r[i];
         });
    const auto db = [&] (size_t second) { return 10.0 * std::log10 (power[second] / power[3]); };
    double widest = 0.0;
    for (size_t second = 4; second < 63; ++second)
        widest = std::max (widest, std::abs (db (second)));
    std::printf ("[ figure ] frozen 60 s with the input playing on: level within %.4f dB of the first second; "
                 "5 s after release %.1f dB\n", widest, db (68));
    EXPECT_LT (widest, 0.5);
    EXPECT_LT (db (68), -60.0) << "the loops did not decay when released";
}

TEST (Freeze, AnHourFrozenNeverPlaysLouderThanTheLoopHeld)
{
    // At 8 kHz, loud noise into one band fills its line (the feedback meets
    // the clamp), then an hour of freeze. Steady, the loop repeats exactly:
    // no sample passes the first frozen second's peak and the level stays.
    // Modulated at full depth and 7 Hz, the loop still circulates at whole
    // samples and only the heard read moves: its interpolation may overshoot
    // the stored samples (by at most a quarter, for Catmull-Rom), never more,
    // and the level stays.
    constexpr double rate = 8000.0;
    constexpr int band = 9;
    for (const float depth : { 0.0f, 1.0f })
    {
        EchoStage stage;
        auto s = echoes (rate, 0.9f);
        s.modRateHz = 7.0f;
        s.modSwing[(size_t) band] = BandModulation::swingSamples (depth, s.delaySamples[(size_t) band], rate);
        for (int b = 0; b < numBands; ++b)
            s.bypass[(size_t) b] = b != band; // silent anyway: the one line is what is watched
        stage.prepare (rate, 256, s);
        float firstPeak = 0.0f, peak = 0.0f;
        double lastPower = 0.0, firstPower = 0.0;
        bool finite = true;
        run (stage, rate, 256, 3600.0 + 3.0,
             [] (juce::int64 i, int ch, int b) { return b == band && i < 16000 ? 4.0f * noiseAt (i, ch) : 0.0f; },
             [&] (EchoStage& st, int second)
             {
                 if (second == 2)
                 {
                     s.freeze = true;
                     st.configure (s);
                 }
             },
             [&] (const float* l, const float* r, int n, juce::int64 start)
             {
                 const auto second = start / 8000;
                 for (int i = 0; i < n; ++i)
                 {
                     const float m = std::max (std::abs (l[i]), std::abs (r[i]));
                     finite = finite && std::isfinite (m);
                     if (second == 3)
                     {
                         firstPeak = std::max (firstPeak, m);
                         firstPower += (double) m * m;
                     }
                     else if (second > 3)
                         peak = std::max (peak, m);
                     if (second == 3602)
                         lastPower += (double) m * m;
                 }
             });
        std::printf ("[ figure ] an hour frozen, depth %.0f %%: peak %.4f against %.4f in the first frozen second; "
                     "last second %.2f dB from the first\n", depth * 100.0f, peak, firstPeak,
                     10.0 * std::log10 (lastPower / firstPower));
        EXPECT_TRUE (finite);
        EXPECT_LE (peak, firstPeak * (depth == 0.0f ? 1.0001f : 1.25f));
        EXPECT_GT (lastPower, 0.0);
        EXPECT_NEAR (10.0 * std::log10 (lastPower / firstPower), 0.0, depth == 0.0f ? 0.1 : 0.5);
    }
}

// Engaging freeze holds what the line held at that moment, whatever the
// loop's length: a loop of 1.5 ms (tonal) is not filled with many passes of
// a fading input, and one of 300 ms keeps its level too. One band, fed
// directly; the held level is that of the loop's first pass after engaging
// (which plays what the line held), the frozen level that of a pass a
// second later.
TEST (Freeze, EngagingKeepsTheLevelTheLineHeldForLoopsShortAndLong)
{
    constexpr double rate = 48000.0;
    constexpr int band = 8;
    constexpr juce::int64 engageAt = 48128; // a block boundary, 1 s in
    struct Case
    {
        const char* signal;
        float delay, feedback;
    };
    const Case cases[] = {
        { "noise", 72.0f, 0.0f },      { "noise", 72.0f, 0.475f },      { "noise", 72.0f, 0.9025f },
        { "noise", 14400.0f, 0.0f },   { "noise", 14400.0f, 0.475f },   { "noise", 14400.0f, 0.9025f },
        { "sine", 72.0f, 0.0f },       { "sine", 72.0f, 0.475f },       { "sine", 72.0f, 0.9025f },
        { "sine", 14400.0f, 0.0f },    { "sine", 14400.0f, 0.475f },    { "sine", 14400.0f, 0.9025f },
    };
    for (const auto& c : cases)
    {
        const bool noise = juce::String (c.signal) == "noise";
        // A loop of 1.5 ms holds a sixth of a cycle of 100 Hz: frozen, that
        // is mostly a constant, which the echo high-pass takes away whatever
        // freeze does. A short loop is tonal mode's, which rings at its own
        // pitch: the sine is at that pitch there, quiet enough that its
        // resonance stays within what a line feeds back (at most 1).
        const double frequency = c.delay < 1000.0f ? rate / c.delay : 100.0;
        auto s = echoes (rate, c.feedback);
        s.delaySamples[(size_t) band] = c.delay;
        EchoStage stage;
        stage.prepare (rate, 512, s);
        const auto d = (juce::int64) c.delay;
        const juce::int64 laterAt = engageAt + 48000 / d * d + d; // whole passes, a second on
        double held = 0.0, frozen = 0.0;
        run (stage, rate, 512, 2.5,
             [&] (juce::int64 i, int ch, int b)
             {
                 if (b != band)
                     return 0.0f;
                 return noise ? noiseAt (i, ch) : 0.05f * (float) std::sin (2.0 * 3.141592653589793 * frequency * (double) i / rate);
             },
             [&] (EchoStage& st, int second)
             {
                 if (second == 1)
                 {
                     s.freeze = true;
                     st.configure (s);
                 }
             },
             [&] (const float* l, const float* r, int n, juce::int64 start)
             {
                 for (int i = 0; i < n; ++i)
                 {
                     const auto t = start + i;
                     const double p = (double) l[i] * l[i] + (double) r[i] * r[i];
                     if (t >= engageAt && t < engageAt + d)
                         held += p;
                     if (t >= laterAt && t < laterAt + d)
                         frozen += p;
                 }
             });
        const double db = 10.0 * std::log10 (frozen / held);
        std::printf ("[ figure ] freeze engaged, %s, loop %.1f ms, feedback factor %.3f: frozen level %+.2f dB from what the line held\n",
                     c.signal, c.delay / rate * 1000.0, c.feedback, db);
        EXPECT_NEAR (db, 0.0, 1.0) << c.signal << ", loop " << c.delay << ", feedback " << c.feedback;
    }
}

namespace
{
    // Energy of a stretch of a signal between two frequencies (eighth-order
    // Butterworth high- and low-passes run over the stretch; its first 100 ms
    // let them settle and are not counted).
    double energyBetween (const std::vector<float>& x, double rate, float low, float high)
    {
        std::vector<juce::dsp::IIR::Filter<float>> filters;
        for (auto& c : juce::dsp::FilterDesign<float>::designIIRHighpassHighOrderButterworthMethod (low, rate, 8))
            filters.emplace_back (c);
        for (auto& c : juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (high, rate, 8))
            filters.emplace_back (c);
        double energy = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            float y = x[i];
            for (auto& f : filters)
                y = f.processSample (y);
            if (i >= (size_t) (0.1 * rate))
                energy += (double) y * y;
        }
        return energy;
    }
} // namespace

// Modulation moves what is heard from a frozen loop, not the loop itself:
// the loop circulates at whole samples, so its top octaves keep their energy
// pass after pass (a read between samples on every pass would dull it a
// little more each time). A minute of freeze with modulation at full depth
// and 10 Hz, and at 5 % and 0.2 Hz.
TEST (Freeze, AModulatedFrozenLoopKeepsItsSpectrum)
{
    constexpr double rate = 48000.0;
    struct Depth
    {
        float depth, modRate;
    };
    for (const auto& m : { Depth { 1.0f, 10.0f }, Depth { 0.05f, 0.2f } })
    {
        auto s = echoes (rate, 0.5f);
        s.modRateHz = m.modRate;
        for (int b = 0; b < numBands; ++b)
            s.modSwing[(size_t) b] = BandModulation::swingSamples (m.depth, s.delaySamples[(size_t) b], rate);
        EchoStage stage;
        stage.prepare (rate, 512, s);
        std::vector<float> first, last;
        run (stage, rate, 512, 63.0, [] (juce::int64 i, int ch, int b) { return noiseAt (i, ch, b); },
             [&] (EchoStage& st, int second)
             {
                 if (second == 1)
                 {
                     s.freeze = true;
                     st.configure (s);
                 }
             },
             [&] (const float* l, const float*, int n, juce::int64 start)
             {
                 const auto second = start / 48000;
                 for (int i = 0; i < n; ++i)
                 {
                     if (second == 2)
                         first.push_back (l[i]);
                     else if (second == 62)
                         last.push_back (l[i]);
                 }
             });
        for (const auto& range : { std::pair { 2000.0f, 5000.0f }, std::pair { 5000.0f, 10000.0f }, std::pair { 10000.0f, 20000.0f } })
        {
            const double db = 10.0 * std::log10 (energyBetween (last, rate, range.first, range.second)
                                                 / energyBetween (first, rate, range.first, range.second));
            std::printf ("[ figure ] frozen a minute, depth %.0f %% at %.1f Hz: %.0f-%.0f kHz %+.2f dB from the first frozen second\n",
                         m.depth * 100.0f, m.modRate, range.first / 1000.0f, range.second / 1000.0f, db);
            EXPECT_NEAR (db, 0.0, 1.0);
        }
    }
}
