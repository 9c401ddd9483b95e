// vantrel-bench: CPU cost of the engine, as CPU seconds per second of stereo
// audio, for every split mode, at several sample rates and block sizes. A
// plain copy loop runs in the same process as a reference, so figures can be
// read as ratios on any machine. A measuring tool, not a test.

#include "common/DrumLoop.h"
#include "engine/VantrelProcessor.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

using namespace vantrel;

namespace
{
    double threadCpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
    }

    struct Stats
    {
        double median = 0.0, low = 0.0, high = 0.0;
    };

    Stats summarise (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return { values[values.size() / 2], values.front(), values.back() };
    }

    // Runs `work` over the signal in blocks; returns CPU seconds per second of audio.
    template <typename Work>
    Stats measure (const juce::AudioBuffer<float>& signal, double rate, int block, int repetitions, Work&& work)
    {
        juce::AudioBuffer<float> chunk (2, block);
        std::vector<double> costs;
        for (int r = 0; r < repetitions; ++r)
        {
            const double start = threadCpuSeconds();
            for (int pos = 0; pos + block <= signal.getNumSamples(); pos += block)
            {
                chunk.copyFrom (0, 0, signal, 0, pos, block);
                chunk.copyFrom (1, 0, signal, 1, pos, block);
                work (chunk);
            }
            const double seconds = (double) (signal.getNumSamples() / block * block) / rate;
            costs.push_back ((threadCpuSeconds() - start) / seconds);
        }
        return summarise (costs);
    }

    juce::String cell (const Stats& s)
    {
        return juce::String (s.median, 5) + " [" + juce::String (s.low, 5) + ".." + juce::String (s.high, 5) + "]";
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    double seconds = 2.0;
    int repetitions = 5;
    std::vector<double> rates { 44100.0, 48000.0, 96000.0 };
    std::vector<int> blocks { 64, 512, 2048 };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const juce::String value = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String();
        if (a == "--seconds" && value.getDoubleValue() > 0.0) { seconds = value.getDoubleValue(); ++i; }
        else if (a == "--reps" && value.getIntValue() > 0) { repetitions = value.getIntValue(); ++i; }
        else if (a == "--rate" && value.getDoubleValue() > 0.0) { rates = { value.getDoubleValue() }; ++i; }
        else if (a == "--block" && value.getIntValue() > 0) { blocks = { value.getIntValue() }; ++i; }
        else
        {
            std::cout << "usage: vantrel-bench [--seconds S] [--reps N] [--rate HZ] [--block N]\n"
                         "Prints CPU seconds per second of stereo audio: median [min..max] over N repetitions.\n";
            return a == "--help" ? 0 : 2;
        }
    }

    std::cout << "CPU seconds per second of stereo audio, median [min..max] over " << repetitions
              << " repetitions of " << seconds << " s of a drum loop\n\n";
    std::cout << juce::String ("mode").paddedRight (' ', 8) << juce::String ("rate").paddedRight (' ', 8)
              << juce::String ("block").paddedRight (' ', 7) << juce::String ("copy (reference)").paddedRight (' ', 32)
              << juce::String ("splitter").paddedRight (' ', 32) << juce::String ("processBlock").paddedRight (' ', 32)
              << "processBlock/copy\n";

    const char* modeNames[] = { "Soft", "Hard", "Lineal" };

    for (double rate : rates)
    {
        const auto signal = tools::makeDrumLoop (rate, seconds, 2);

        for (int block : blocks)
        {
            for (int mode = 0; mode < 3; ++mode)
            {
                // The reference: copy input to output, nothing else.
                juce::AudioBuffer<float> copyTarget (2, block);
                const auto copy = measure (signal, rate, block, repetitions, [&] (juce::AudioBuffer<float>& b)
                {
                    copyTarget.copyFrom (0, 0, b, 0, 0, block);
                    copyTarget.copyFrom (1, 0, b, 1, 0, block);
                    juce::FloatVectorOperations::copy (b.getWritePointer (0), copyTarget.getReadPointer (0), block);
                    juce::FloatVectorOperations::copy (b.getWritePointer (1), copyTarget.getReadPointer (1), block);
                });

                // The splitter alone, with denormals flushed as processBlock does.
                juce::ScopedNoDenormals noDenormals;
                Splitter splitter;
                splitter.prepareFilters (rate);
                splitter.loadKernels (rate, block);
                splitter.primeKernels (30000);
                splitter.setMode (mode);
                Splitter::BandBuffers bands;
                for (auto& band : bands)
                    band.setSize (2, block);
                const auto split = measure (signal, rate, block, repetitions, [&] (juce::AudioBuffer<float>& b)
                {
                    splitter.split (b.getReadPointer (0), b.getReadPointer (1), block, bands);
                });

                // The whole processor with default settings but the split mode.
                VantrelProcessor processor;
                auto* filter = processor.parameters.getParameter ("filter");
                filter->setValueNotifyingHost (filter->convertTo0to1 ((float) mode));
                processor.setPlayConfigDetails (2, 2, rate, block);
                processor.prepareToPlay (rate, block);
                processor.waitForKernels();
                juce::MidiBuffer midi;
                const auto whole = measure (signal, rate, block, repetitions, [&] (juce::AudioBuffer<float>& b)
                {
                    processor.processBlock (b, midi);
                });

                std::cout << juce::String (modeNames[mode]).paddedRight (' ', 8)
                          << juce::String (rate / 1000.0, 1).paddedRight (' ', 8)
                          << juce::String (block).paddedRight (' ', 7) << cell (copy).paddedRight (' ', 32)
                          << cell (split).paddedRight (' ', 32) << cell (whole).paddedRight (' ', 32)
                          << juce::String (whole.median / std::max (copy.median, 1e-12), 0) << "x\n"
                          << std::flush;
            }
        }
    }
    return 0;
}
