/*
 * Runs a prepared processor under an allocation counter and expects zero heap allocations. Every
 * block changes the mode, many parameters, curve points and band states, with occasional resets
 * and blocks longer than prepared. A second test drives each split mode at full feedback for a
 * thousand noise blocks, and every sample must stay finite and under 50 in magnitude.
 */
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

TEST (RealtimeSafety, ProcessBlockAndResetNeverAllocateAcrossModesParameterChangesAndMorph)
{
    auto p = makePreparedProcessor (48000.0, 256);
    auto buffer = makeNoise (2, 256);
    // Used on every fourth step, so processBlock must handle 1000 samples against the 256 it was
    // prepared for without allocating.
    auto longBuffer = makeNoise (2, 1000); // longer than the prepared block
    juce::MidiBuffer midi;

    // Counting starts here, after the processor and buffers exist, so only the loop's work is
    // counted.
    ScopedAllocationCounter counter;
    for (int step = 0; step < 120; ++step)
    {
        // Raw atomics are written here directly, as a host's automation thread
        // would, so the parameter objects' own notification stays out of the count.
        p->parameters.getRawParameterValue ("filter")->store ((float) ((step / 20) % 3));
        p->parameters.getRawParameterValue ("morph")->store ((float) (step % 40) * 2.5f);
        // hp climbs 20 Hz per step, from 10 Hz to 2390 Hz at step 119.
        p->parameters.getRawParameterValue ("hp")->store (10.0f + (float) step * 20.0f);
        p->parameters.getRawParameterValue ("tonal")->store ((float) ((step / 7) % 2));
        p->parameters.getRawParameterValue ("release")->store ((float) ((step / 5) % 2));
        p->parameters.getRawParameterValue ("processing")->store ((float) ((step / 3) % 2));
        p->parameters.getRawParameterValue ("pingPong")->store ((float) ((step / 11) % 2));
        p->parameters.getRawParameterValue ("inKey")->store ((float) ((step / 13) % 2));
        p->parameters.getRawParameterValue ("width")->store ((float) (step % 3) * 100.0f);
        p->parameters.getRawParameterValue ("modDepth")->store ((float) ((step / 9) % 3) * 50.0f);
        p->parameters.getRawParameterValue ("modRate")->store (0.05f + (float) (step % 10));
        p->parameters.getRawParameterValue ("freeze")->store ((float) ((step / 17) % 2));
        p->curves.set (step % 8, CurveKind::Level, step % 16, (float) (step % 5) * 0.25f);
        p->curves.set (step % 8, CurveKind::Decay, (step + 3) % 16, (float) (step % 4) / 3.0f);
        p->curves.setBandState (step % 16, (BandState) (step % 3));
        p->processBlock (step % 4 == 0 ? longBuffer : buffer, midi);
        // A host may reset between blocks, on its audio thread.
        if (step % 25 == 24)
            p->reset();
    }
    EXPECT_EQ (counter.count(), 0u);
}

TEST (RealtimeSafety, EveryModeStaysFiniteAndBoundedOverAThousandBlocksAtFullFeedback)
{
    for (int mode : { softMode, hardMode, linealMode })
    {
        auto p = makePreparedProcessor (48000.0, 128);
        setParameter (*p, "filter", (float) mode);
        setParameter (*p, "feedback", 100.0f);
        juce::MidiBuffer midi;

        juce::AudioBuffer<float> buffer (2, 128);
        for (int block = 0; block < 1000; ++block)
        {
            // Each block's noise is seeded by its index, so the input differs from block to block.
            buffer = makeNoise (2, 128, 0.5f, block);
            p->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 128; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) && std::abs (buffer.getSample (ch, i)) < 50.0f)
                        << "mode " << mode << " block " << block;
        }
    }
}
