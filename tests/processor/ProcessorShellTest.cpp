/*
 * Tests the host-facing shell of VantrelProcessor: which bus layouts it accepts, its fixed answers
 * to host queries, and the latency it reports per split mode and sample rate. It also checks that
 * the processor can be destroyed without being prepared, and that preparation never sizes the
 * block below one sample.
 */
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

TEST (ProcessorShell, AcceptsStereoToStereoAndMonoToMonoOnly)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only matching mono or stereo pairs pass; a disabled side, a mono/stereo mismatch or 5.1 is
    // refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::disabled(), false },
    };

    VantrelProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorShell, AnswersTheHostsQuestions)
{
    VantrelProcessor processor;
    EXPECT_EQ (processor.getName(), "Vantrel");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 48);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    // The 48 programs are indexed 0 to 47, so index 48 returns an empty name.
    EXPECT_EQ (processor.getProgramName (48), "");
    // Hard is the split mode at construction, matching the filter parameter's default of 1.
    EXPECT_EQ (processor.getSplitter().mode, hardMode);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorShell, ReportsTheLinealLatencyPerSampleRateAndZeroInOtherModes)
{
    struct Case
    {
        double rate;
        int latency;
    };
    for (const auto& c : { Case { 44100.0, 4096 }, Case { 48000.0, 4096 }, Case { 96000.0, 8192 } })
    {
        VantrelProcessor processor;
        // 2 is Lineal in the filter choice list; the latency is read after prepareToPlay for each
        // rate.
        setParameter (processor, "filter", 2.0f);
        processor.prepareToPlay (c.rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;

        // Switching to Soft during playback reports 0 at the next block.
        setParameter (processor, "filter", 0.0f);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // The block itself picks up the Soft setting, so the latency drops to 0 without another
        // prepareToPlay.
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

TEST (ProcessorShell, CanBeDestroyedWithoutEverBeingPrepared)
{
    // Constructs and destroys three times, with no prepareToPlay at any point.
    for (int i = 0; i < 3; ++i)
        VantrelProcessor processor;
    SUCCEED();
}

TEST (ProcessorShell, PreparationSizesTheBlockAtLeastOne)
{
    // A requested size of 0 is raised to 1; other sizes are kept as asked.
    for (auto [asked, expected] : { std::pair { 0, 1 }, std::pair { 1, 1 }, std::pair { 512, 512 } })
    {
        VantrelProcessor processor;
        processor.prepareToPlay (48000.0, asked);
        EXPECT_EQ (processor.getPreparedBlockSize(), expected);
    }
}
