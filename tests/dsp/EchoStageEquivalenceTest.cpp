// The echo stage against the scalar one kept in tests/reference: the same
// band signals and settings, changed every few blocks the way automation and
// curve edits change them, must give outputs within 1e-6 of each other.

#include "dsp/EchoStage.h"
#include "reference/ScalarEchoStage.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <random>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    // One configuration. callSize can be smaller than preparedBlock (333 against 1024), so process
    // also sees blocks shorter than prepared.
    struct Scenario
    {
        const char* name;
        double rate;
        int preparedBlock;
        int callSize;
        float shortestDelay, longestDelay; // echo times drawn, in samples
        bool moving;                       // glides and cross-fades, not only jumps
    };

    // Both the first settings and every later change come from one seeded stream in a fixed draw
    // order, so a scenario replays identically. rampLength is 0 for prepare and at least 960
    // afterwards.
    EchoSettings drawSettings (std::mt19937& random, const Scenario& c, int rampLength)
    {
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        EchoSettings s;
        // Half the time depth is zero. Otherwise a second draw gives it, so the number of draws
        // consumed varies.
        const float modDepth = unit (random) < 0.5f ? 0.0f : unit (random);
        s.modRateHz = 0.05f + 9.95f * unit (random);
        s.freeze = unit (random) < 0.2f;
        for (int b = 0; b < numBands; ++b)
        {
            // Delays are floored to whole samples within the scenario's range.
            s.delaySamples[(size_t) b] = std::floor (c.shortestDelay + (c.longestDelay - c.shortestDelay) * unit (random));
            s.feedback[(size_t) b] = unit (random) < 0.2f ? 0.0f : 0.95f * unit (random);
            // One pan draw u in [-1, 1] lowers one side only. For example, u = -0.3 gives gainL
            // 0.7 and gainR 1.
            const float u = 2.0f * unit (random) - 1.0f;
            s.gainL[(size_t) b] = u < 0.0f ? 1.0f + u : 1.0f;
            s.gainR[(size_t) b] = u > 0.0f ? 1.0f - u : 1.0f;
            s.bypass[(size_t) b] = unit (random) < 0.1f;
            s.level[(size_t) b] = unit (random) < 0.3f ? unit (random) : 1.0f;
            // All bands share one depth, but each swing follows that band's own delay.
            s.modSwing[(size_t) b] = BandModulation::swingSamples (modDepth, s.delaySamples[(size_t) b], c.rate);
        }
        // Moving scenarios draw up to 50 ms of smoothing (2400 samples at 48 kHz). The still
        // scenario uses 0, so its delays jump.
        s.smoothingSamples = c.moving ? (int) (unit (random) * 0.05f * (float) c.rate) : 0;
        s.crossfade = unit (random) < 0.5f;
        s.pingPong = unit (random) < 0.3f;
        s.saturation = unit (random) < 0.3f;
        s.dryDelaySamples = unit (random) < 0.5f ? 0.0f : 255.0f;
        s.highPassHz = 10.0f + 2000.0f * unit (random);
        s.mix = unit (random);
        s.outputDb = -24.0f + 36.0f * unit (random);
        s.width = 2.0f * unit (random);
        s.duck = unit (random) < 0.5f ? 0.0f : unit (random);
        s.rampLength = rampLength;
        return s;
    }
} // namespace

TEST (EchoStageEquivalence, MatchesTheScalarStageWithin1e6)
{
    const Scenario scenarios[] {
        { "echoes at 48 kHz, host blocks of 512", 48000.0, 512, 512, 100.0f, 40000.0f, true },
        { "echoes at 44.1 kHz, odd blocks", 44100.0, 1024, 333, 2.0f, 3000.0f, true },
        { "tonal lengths, a few samples each", 96000.0, 64, 64, 1.0f, 40.0f, true },
        { "long echoes at 192 kHz, still delays", 192000.0, 2048, 2048, 1000.0f, 200000.0f, false },
        { "one sample at a time", 48000.0, 1, 1, 1.0f, 600.0f, true },
    };

    for (const auto& c : scenarios)
    {
        // Reseeding per scenario makes each one independent of where it sits in the list.
        std::mt19937 random (1234);
        const auto first = drawSettings (random, c, 0);
        EchoStage engine;
        reference::ScalarEchoStage reference;
        engine.prepare (c.rate, c.preparedBlock, first);
        reference.prepare (c.rate, c.preparedBlock, first);

        // Each stage gets its own buffers, filled with identical copies, so the two never share
        // memory.
        auto engineBands = makeBandBuffers (c.callSize);
        auto referenceBands = makeBandBuffers (c.callSize);
        juce::AudioBuffer<float> engineDry (2, c.callSize), referenceDry (2, c.callSize);

        // At least 24000 samples or 40 calls. A 2048-sample call gives 81920.
        const int length = std::max (24000, 40 * c.callSize);
        // Settings change about every 4096 samples: every 8 calls at 512, every 12 at 333, every
        // 4096 at 1.
        const int callsPerChange = std::max (1, 4096 / c.callSize);
        double worst = 0.0;
        int call = 0;
        // Only whole calls run. At 333 that is 72 calls, or 23976 samples.
        for (int start = 0; start + c.callSize <= length; start += c.callSize, ++call)
        {
            // Call 0 is skipped because prepare already received the first settings.
            if (call > 0 && call % callsPerChange == 0)
            {
                const auto next = drawSettings (random, c, std::max (c.callSize, 960));
                engine.configure (next);
                reference.configure (next);
            }

            // Loud noise in every band and in the dry path, so feedback meets
            // its limit and the ducker works.
            for (int b = 0; b < numBands; ++b)
            {
                // The seed varies with both the call start and the band, so every band and call
                // gets different noise.
                const auto noise = makeNoise (2, c.callSize, 1.5f, start * 31 + b);
                engineBands[(size_t) b].makeCopyOf (noise);
                referenceBands[(size_t) b].makeCopyOf (noise);
            }
            const auto dry = makeNoise (2, c.callSize, 0.8f, start + 7);
            engineDry.makeCopyOf (dry);
            referenceDry.makeCopyOf (dry);

            engine.process (engineDry.getWritePointer (0), engineDry.getWritePointer (1), bandOutputsOf (engineBands), c.callSize);
            reference.process (referenceDry.getWritePointer (0), referenceDry.getWritePointer (1),
                               bandOutputsOf (referenceBands), c.callSize);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.callSize; ++i)
                {
                    const float a = engine.output (ch)[i], b = reference.output (ch)[i];
                    // Only the engine is checked for finiteness. The reference is trusted to match
                    // it within tolerance.
                    ASSERT_TRUE (std::isfinite (a)) << c.name;
                    worst = std::max (worst, (double) std::abs (a - b));
                }
        }
        // The tolerance applies to the largest difference over the whole run, across both
        // channels.
        EXPECT_LE (worst, 1e-6) << c.name;
    }
}
