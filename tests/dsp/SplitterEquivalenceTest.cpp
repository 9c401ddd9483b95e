// The engine's split modes against the first, straightforward implementations
// kept in tests/reference: the partitioned Lineal convolution must match the
// juce::dsp::Convolution units within 1e-6, the vectorised Hard and Soft banks
// must match the one-section-at-a-time filters bit for bit.

#include "dsp/PartitionSchedule.h"
#include "dsp/Splitter.h"
#include "reference/ConvolutionLinealSplit.h"
#include "reference/ScalarFilterSplits.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace
{

    // Feeds the same input, call by call, to both splits and reports the
    // largest difference over every band, channel and sample.
    template <typename Reference>
    double largestDifference (Splitter& engine, Reference& reference, const juce::AudioBuffer<float>& input, int callSize)
    {
        auto engineBands = makeBandBuffers (callSize);
        auto referenceBands = makeBandBuffers (callSize);
        const auto referenceOutputs = bandOutputsOf (referenceBands);
        double worst = 0.0;
        for (int start = 0; start < input.getNumSamples(); start += callSize)
        {
            const int n = std::min (callSize, input.getNumSamples() - start);
            engine.split (input.getReadPointer (0, start), input.getReadPointer (1, start), n, engineBands);
            reference.process (input.getReadPointer (0, start), input.getReadPointer (1, start), n, referenceOutputs);

            for (int b = 0; b < numBands; ++b)
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        worst = std::max (worst, (double) std::abs (engineBands[(size_t) b].getSample (ch, i)
                                                                    - referenceBands[(size_t) b].getSample (ch, i)));
        }
        return worst;
    }
} // namespace

TEST (SplitterEquivalence, LinealMatchesTheConvolutionReferenceAtEveryRateAndBlockSize)
{
    struct Case
    {
        double rate;
        int preparedBlock; // what prepareToPlay announced
        int callSize;      // what each call then carries
    };
    const Case cases[] {
        { 44100.0, 1, 1 },      { 48000.0, 7, 7 },       { 48000.0, 64, 64 },      { 96000.0, 512, 512 },
        { 192000.0, 4096, 4096 }, { 44100.0, 512, 1500 }, { 96000.0, 64, 1000 },   { 192000.0, 512, 333 },
    };

    for (const auto& c : cases)
    {
        Splitter engine;
        engine.prepareFilters (c.rate);
        engine.loadKernels (c.rate, c.preparedBlock);
        engine.setMode (linealMode);

        reference::ConvolutionLinealSplit reference;
        reference.prepare (c.rate, std::max (c.preparedBlock, c.callSize));
        ASSERT_TRUE (reference.waitUntilLoaded());

        // Long enough for every partition of every stage to have taken part.
        const int n = reference.kernelLength();
        const auto input = makeNoise (2, n + n / 2 + 37, 0.5f, (int) c.rate + c.callSize);
        EXPECT_LT (largestDifference (engine, reference, input, c.callSize), 1e-6)
            << c.rate << " Hz, prepared " << c.preparedBlock << ", calls of " << c.callSize;
    }
}

TEST (SplitterEquivalence, HardAndSoftBanksMatchTheScalarFiltersBitForBit)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        const auto input = makeNoise (2, 6000, 0.5f, 7);
        for (int callSize : { 1, 37, 512 })
        {
            Splitter engine;
            engine.prepareFilters (rate);

            reference::ScalarHardSplit hard;
            hard.design (rate);
            reference::ScalarSoftSplit soft;
            soft.design (rate, engine.soft.gain);

            engine.setMode (hardMode);
            EXPECT_EQ (largestDifference (engine, hard, input, callSize), 0.0) << "Hard " << rate << " " << callSize;
            engine.setMode (softMode);
            EXPECT_EQ (largestDifference (engine, soft, input, callSize), 0.0) << "Soft " << rate << " " << callSize;
        }
    }
}

TEST (SplitterEquivalence, LinealSplitAllocatesNothingOverEveryStageBoundary)
{
    for (int block : { 1, 64, 700 })
    {
        Splitter splitter;
        splitter.prepareFilters (48000.0);
        splitter.loadKernels (48000.0, block);
        splitter.setMode (linealMode);
        auto bands = makeBandBuffers (block);
        const auto input = makeNoise (2, block, 0.5f, 3);

        ScopedAllocationCounter counter;
        for (int done = 0; done < 2 * 8192; done += block)
            splitter.split (input.getReadPointer (0), input.getReadPointer (1), block, bands);
        EXPECT_EQ (counter.count(), 0u) << "block " << block;
    }
}

TEST (PartitionSchedule, EveryScheduleCoversTheKernelOnceAndNeverNeedsAFutureSample)
{
    for (int length : { 8192, 16384, 32768 })
    {
        for (int block : { 1, 7, 64, 500, 512, 4096, 16384 })
        {
            const auto stages = choosePartitionSchedule (length, block, numBands);
            ASSERT_FALSE (stages.empty());
            EXPECT_EQ (stages.front().tapOffset, 0);

            int next = 0;
            for (const auto& s : stages)
            {
                EXPECT_EQ (s.tapOffset, next) << length << " " << block;
                EXPECT_GE (s.numPartitions, 1);
                // A later stage's result for a finished partition is first
                // needed tapOffset - partitionSize samples on; the engine
                // spreads its work over one partition's time, so that must
                // be at least one partition.
                if (s.tapOffset > 0)
                {
                    EXPECT_GE (s.tapOffset, 2 * s.partitionSize);
                }
                // Later partitions are whole multiples of the first, so every
                // stage boundary is also a boundary of the first stage.
                EXPECT_EQ (s.partitionSize % stages.front().partitionSize, 0);
                next = s.tapOffset + s.partitionSize * s.numPartitions;
            }
            EXPECT_EQ (next, length) << length << " " << block;
        }
    }
}
