// One processor used from several threads at once, as a host and the editor
// use it: audio on one thread, while the editor draws curves and cycles band
// states, the message thread loads presets and steps through the history, and
// the host saves and restores its state on a thread of its own. The amount of
// work is fixed, so the test takes the same time on every run (about a second,
// longer under a sanitizer); the audio thread runs until the others are done.

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

TEST (Threads, AudioStaysFiniteWhileCurvesPresetsHostStateAndHistoryChangeOnOtherThreads)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    PresetLibrary library (processor->state(), juce::File()); // factory presets only

    // Host blocks of a few different states, made before the threads start.
    std::vector<juce::MemoryBlock> hostBlocks;
    for (int i = 0; i < 4; ++i)
    {
        VantrelProcessor source;
        setParameter (source, "filter", (float) (i % 3));
        setParameter (source, "feedback", 25.0f * (float) i);
        setParameter (source, "tonal", (float) (i % 2));
        source.curves.set (i, CurveKind::Delay, 3 * i, 0.1f * (float) i);
        source.curves.setBandState (i, BandState::Bypass);
        hostBlocks.emplace_back();
        source.getStateInformation (hostBlocks.back());
    }

    std::atomic<bool> go { false };
    std::atomic<int> othersRunning { 3 };
    std::atomic<int> nonFinite { 0 }, blocks { 0 };

    auto waitForStart = [&]
    {
        while (! go.load())
            std::this_thread::yield();
    };

    std::thread audio ([&]
    {
        waitForStart();
        juce::MidiBuffer midi;
        auto buffer = makeNoise (2, 256, 0.5f, 1);
        while (othersRunning.load() > 0 || blocks.load() < 200)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.0f, 256);
            buffer.setSample (0, blocks.load() % 256, 0.8f);
            buffer.setSample (1, (blocks.load() * 7) % 256, -0.8f);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        ++nonFinite;
            ++blocks;
        }
    });

    std::thread editor ([&]
    {
        waitForStart();
        juce::Random random (7);
        for (int i = 0; i < 20000; ++i)
        {
            const auto kind = random.nextBool() ? CurveKind::Delay : CurveKind::Pan;
            const float value = (float) random.nextInt (1001) / 1000.0f;
            processor->curves.set (random.nextInt (CurveSet::numSlots), kind, random.nextInt (CurveSet::numBands), value);
            if (i % 50 == 0)
            {
                const int band = random.nextInt (CurveSet::numBands);
                processor->curves.setBandState (band, (BandState) (((int) processor->curves.getBandState (band) + 1) % 3));
            }
        }
        --othersRunning;
    });

    std::thread message ([&]
    {
        waitForStart();
        auto& history = processor->history();
        for (int i = 0; i < 120; ++i)
        {
            library.loadFactory (i % (int) PresetLibrary::factoryPresets().size());
            history.poll (false);
            if (i % 3 == 1)
                history.undo();
            if (i % 7 == 2)
                history.redo();
            processor->state().isModified();
            processor->state().getPresetName();
        }
        --othersRunning;
    });

    std::thread host ([&]
    {
        waitForStart();
        juce::MemoryBlock saved;
        for (int i = 0; i < 120; ++i)
        {
            const auto& block = hostBlocks[(size_t) i % hostBlocks.size()];
            processor->setStateInformation (block.getData(), (int) block.getSize());
            processor->getStateInformation (saved);
        }
        --othersRunning;
    });

    go = true;
    for (auto* t : { &audio, &editor, &message, &host })
        t->join();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GE (blocks.load(), 200);

    // What is left is a coherent state: saved and restored, it plays the same.
    juce::MemoryBlock finalBlock;
    processor->getStateInformation (finalBlock);
    VantrelProcessor copy;
    copy.setStateInformation (finalBlock.getData(), (int) finalBlock.getSize());
    EXPECT_TRUE (copy.state().stateWithCurves().isEquivalentTo (processor->state().stateWithCurves()));
}
