// vantrel-bench: CPU cost of the engine, as CPU seconds per second of stereo
// audio, at several sample rates and block sizes.
//
// Each split mode runs next to its reference, the first straightforward
// implementation kept with the tests (juce::dsp::Convolution per band for
// Lineal, one section at a time for Hard and Soft), and the ratio is printed.
// Then the whole processBlock runs in every mode, next to a plain copy loop,
// so figures can be read as ratios on any machine. A measuring tool, not a test.

#include "common/DrumLoop.h"
#include "processor/VantrelProcessor.h"
#include "reference/ConvolutionLinealSplit.h"
#include "reference/ScalarEchoStage.h"
#include "reference/ScalarFilterSplits.h"
#include "state/ParameterTable.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <iostream>
#include <vector>

using namespace vantrel;

namespace
{
    // Parameters given with --set, in their own units, applied to every
    // processor the tables make (after the table's own settings).
    std::vector<std::pair<juce::String, float>> extraSettings;

    void applyExtraSettings (VantrelProcessor& processor)
    {
        for (const auto& [id, value] : extraSettings)
            if (auto* parameter = processor.parameters.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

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

    using Work = std::function<void (juce::AudioBuffer<float>&)>;

    // Runs each piece of work over the signal in blocks, the pieces taking
    // turns repetition by repetition so that a slow phase of the machine hits
    // them alike. Returns CPU seconds per second of audio for each.
    std::vector<Stats> measure (const juce::AudioBuffer<float>& signal, double rate, int block, int repetitions,
                                const std::vector<Work>& work)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> chunk (2, block);
        std::vector<std::vector<double>> costs (work.size());
        const int usable = signal.getNumSamples() / block * block;

        for (int r = 0; r < repetitions; ++r)
        {
            for (size_t w = 0; w < work.size(); ++w)
            {
                const double start = threadCpuSeconds();
                for (int pos = 0; pos < usable; pos += block)
                {
                    chunk.copyFrom (0, 0, signal, 0, pos, block);
                    chunk.copyFrom (1, 0, signal, 1, pos, block);
                    work[w] (chunk);
                }
                costs[w].push_back ((threadCpuSeconds() - start) / ((double) usable / rate));
            }
        }

        std::vector<Stats> result;
        for (auto& c : costs)
            result.push_back (summarise (c));
        return result;
    }

    // Times every block on its own, over three passes of the signal: the most
    // CPU time one block position took, as a fraction of the block's duration.
    // Each position keeps its fastest pass, so a pause of the machine does not
    // count; what remains is work that really lands in one block (stages with
    // long partitions), which decides whether a host's deadline holds.
    double worstBlockFraction (const juce::AudioBuffer<float>& signal, double rate, int block, const Work& work)
    {
        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> chunk (2, block);
        const int blocks = signal.getNumSamples() / block;
        std::vector<double> fastest ((size_t) blocks, 1.0e9);

        for (int pass = 0; pass < 3; ++pass)
        {
            for (int i = 0; i < blocks; ++i)
            {
                chunk.copyFrom (0, 0, signal, 0, i * block, block);
                chunk.copyFrom (1, 0, signal, 1, i * block, block);
                const double start = threadCpuSeconds();
                work (chunk);
                fastest[(size_t) i] = std::min (fastest[(size_t) i], threadCpuSeconds() - start);
            }
        }
        const double worst = blocks > 0 ? *std::max_element (fastest.begin(), fastest.end()) : 0.0;
        return worst / ((double) block / rate);
    }

    juce::String cell (const Stats& s, int width)
    {
        return (juce::String (s.median, 5) + " [" + juce::String (s.low, 5) + ".." + juce::String (s.high, 5) + "]")
            .paddedRight (' ', width);
    }

    juce::String column (const juce::String& text, int width) { return text.paddedRight (' ', width); }

    void benchSplitters (const juce::AudioBuffer<float>& signal, double rate, int block, int repetitions)
    {
        Splitter::BandBuffers bands;
        for (auto& band : bands)
            band.setSize (2, block);
        const auto outputs = bandOutputsOf (bands);

        Splitter engine;
        engine.prepareFilters (rate);
        engine.loadKernels (rate, block);

        reference::ConvolutionLinealSplit referenceLineal;
        referenceLineal.prepare (rate, block);
        if (! referenceLineal.waitUntilLoaded())
            std::cerr << "warning: the reference convolution did not load its kernels\n";

        reference::ScalarHardSplit referenceHard;
        referenceHard.design (rate);
        reference::ScalarSoftSplit referenceSoft;
        referenceSoft.design (rate, engine.soft.gain);

        auto engineIn = [&] (int mode) -> Work
        {
            return [&engine, &bands, block, mode] (juce::AudioBuffer<float>& b)
            {
                engine.setMode (mode);
                engine.split (b.getReadPointer (0), b.getReadPointer (1), block, bands);
            };
        };

        struct Row
        {
            const char* name;
            Work reference, engine;
        };
        const std::vector<Row> rows {
            { "Lineal", [&] (juce::AudioBuffer<float>& b) { referenceLineal.process (b.getReadPointer (0), b.getReadPointer (1), block, outputs); },
              engineIn (linealMode) },
            { "Hard", [&] (juce::AudioBuffer<float>& b) { referenceHard.process (b.getReadPointer (0), b.getReadPointer (1), block, outputs); },
              engineIn (hardMode) },
            { "Soft", [&] (juce::AudioBuffer<float>& b) { referenceSoft.process (b.getReadPointer (0), b.getReadPointer (1), block, outputs); },
              engineIn (softMode) },
        };

        for (const auto& row : rows)
        {
            const auto stats = measure (signal, rate, block, repetitions, { row.reference, row.engine });
            const double worst = worstBlockFraction (signal, rate, block, row.engine);
            std::cout << column (juce::String (rate / 1000.0, 1), 8) << column (juce::String (block), 7)
                      << column (row.name, 8) << cell (stats[0], 32) << cell (stats[1], 32)
                      << column (juce::String (stats[1].median / std::max (stats[0].median, 1e-12), 3), 18)
                      << juce::String (worst, 3) << "\n"
                      << std::flush;
        }
    }

    void benchProcessBlock (const juce::AudioBuffer<float>& signal, double rate, int block, int repetitions)
    {
        juce::AudioBuffer<float> copyTarget (2, block);
        std::vector<Work> work { [&] (juce::AudioBuffer<float>& b)
        {
            copyTarget.copyFrom (0, 0, b, 0, 0, block);
            copyTarget.copyFrom (1, 0, b, 1, 0, block);
            juce::FloatVectorOperations::copy (b.getWritePointer (0), copyTarget.getReadPointer (0), block);
            juce::FloatVectorOperations::copy (b.getWritePointer (1), copyTarget.getReadPointer (1), block);
        } };

        // The whole processor with default settings but the split mode.
        std::vector<std::unique_ptr<VantrelProcessor>> processors;
        double prepareMilliseconds = 0.0;
        juce::MidiBuffer midi;
        for (int mode : { softMode, hardMode, linealMode })
        {
            auto processor = std::make_unique<VantrelProcessor>();
            auto* filter = processor->parameters.getParameter ("filter");
            filter->setValueNotifyingHost (filter->convertTo0to1 ((float) mode));
            applyExtraSettings (*processor);
            processor->setPlayConfigDetails (2, 2, rate, block);
            const double start = juce::Time::getMillisecondCounterHiRes();
            processor->prepareToPlay (rate, block);
            prepareMilliseconds = std::max (prepareMilliseconds, juce::Time::getMillisecondCounterHiRes() - start);
            auto* p = processor.get();
            work.push_back ([p, &midi] (juce::AudioBuffer<float>& b) { p->processBlock (b, midi); });
            processors.push_back (std::move (processor));
        }

        const auto stats = measure (signal, rate, block, repetitions, work);

        // A host's reset after playing: every line is cleared, on whichever
        // thread the host calls it from.
        double resetMilliseconds = 0.0;
        for (auto& processor : processors)
        {
            const double start = juce::Time::getMillisecondCounterHiRes();
            processor->reset();
            resetMilliseconds = std::max (resetMilliseconds, juce::Time::getMillisecondCounterHiRes() - start);
        }

        std::cout << column (juce::String (rate / 1000.0, 1), 8) << column (juce::String (block), 7)
                  << cell (stats[0], 32) << cell (stats[1], 32) << cell (stats[2], 32) << cell (stats[3], 32)
                  << column (juce::String (prepareMilliseconds, 1), 18) << juce::String (resetMilliseconds, 2) << "\n"
                  << std::flush;
    }

    // The echo half (everything after the split) per mode, with the default
    // settings: the whole processBlock, the split alone and their difference,
    // then the echo stage and its scalar reference run on the same split
    // bands. Both stages get their bands copied in from a split made
    // beforehand; the copy alone is measured too and taken off both.
    void benchEchoHalf (const juce::AudioBuffer<float>& signal, double rate, int block, int repetitions)
    {
        const int usable = signal.getNumSamples() / block * block;
        juce::MidiBuffer midi;

        for (int mode : { softMode, hardMode, linealMode })
        {
            VantrelProcessor processor;
            auto* filter = processor.parameters.getParameter ("filter");
            filter->setValueNotifyingHost (filter->convertTo0to1 ((float) mode));
            applyExtraSettings (processor);
            processor.setPlayConfigDetails (2, 2, rate, block);
            processor.prepareToPlay (rate, block);
            const auto settings = processor.currentEchoSettings (0, 120.0);

            Splitter splitter;
            splitter.prepareFilters (rate);
            splitter.loadKernels (rate, block);
            splitter.setMode (mode);
            Splitter::BandBuffers bands;
            for (auto& band : bands)
                band.setSize (2, block);

            // The whole signal split once, band by band, for the stages to read.
            std::vector<juce::AudioBuffer<float>> split ((size_t) numBands, juce::AudioBuffer<float> (2, usable));
            for (int pos = 0; pos < usable; pos += block)
            {
                splitter.split (signal.getReadPointer (0, pos), signal.getReadPointer (1, pos), block, bands);
                for (int b = 0; b < numBands; ++b)
                    for (int ch = 0; ch < 2; ++ch)
                        split[(size_t) b].copyFrom (ch, pos, bands[(size_t) b], ch, 0, block);
            }

            EchoStage engine;
            engine.prepare (rate, block, settings);
            reference::ScalarEchoStage scalar;
            scalar.prepare (rate, block, settings);
            juce::AudioBuffer<float> dry (2, block);
            const auto outputs = bandOutputsOf (bands);
            int position = 0;

            // Loads the next block's bands and dry input, then runs a stage
            // on them (or nothing, to measure the loading alone).
            auto stageRun = [&] (std::function<void()> stage) -> Work
            {
                return [&, stage] (juce::AudioBuffer<float>& b)
                {
                    for (int band = 0; band < numBands; ++band)
                        for (int ch = 0; ch < 2; ++ch)
                            juce::FloatVectorOperations::copy (bands[(size_t) band].getWritePointer (ch),
                                                               split[(size_t) band].getReadPointer (ch, position), block);
                    dry.copyFrom (0, 0, b, 0, 0, block);
                    dry.copyFrom (1, 0, b, 1, 0, block);
                    if (stage)
                        stage();
                    position = (position + block) % usable;
                };
            };

            const std::vector<Work> work {
                [&] (juce::AudioBuffer<float>& b) { processor.processBlock (b, midi); },
                [&] (juce::AudioBuffer<float>& b) { splitter.split (b.getReadPointer (0), b.getReadPointer (1), block, bands); },
                stageRun (nullptr),
                stageRun ([&] { scalar.process (dry.getWritePointer (0), dry.getWritePointer (1), outputs, block); }),
                stageRun ([&] { engine.process (dry.getWritePointer (0), dry.getWritePointer (1), outputs, block); }),
            };

            const auto stats = measure (signal, rate, block, repetitions, work);
            const double whole = stats[0].median, splitCost = stats[1].median, copy = stats[2].median;
            const double scalarCost = std::max (stats[3].median - copy, 1e-12);
            const double engineCost = stats[4].median - copy;
            std::cout << column (juce::String (rate / 1000.0, 1), 8) << column (juce::String (block), 7)
                      << column (findParameter ("filter")->choices[(size_t) mode], 8) << column (juce::String (splitCost, 5), 10)
                      << column (juce::String (whole, 5), 10) << column (juce::String (whole - splitCost, 5), 12)
                      << column (juce::String (scalarCost, 5), 12) << column (juce::String (engineCost, 5), 12)
                      << juce::String (engineCost / scalarCost, 3) << "\n"
                      << std::flush;
        }
    }
    // Saturation and resting per mode, with the default settings: the whole
    // processBlock playing the drum loop with Clean and with Saturate, and a
    // processor that has played it and then rested after its tails, fed
    // silence; each beside the Clean figure.
    void benchSaturationAndRest (const juce::AudioBuffer<float>& signal, double rate, int block, int repetitions)
    {
        juce::MidiBuffer midi;
        const juce::AudioBuffer<float> silence = [&]
        {
            juce::AudioBuffer<float> b (2, signal.getNumSamples());
            b.clear();
            return b;
        }();

        for (int mode : { softMode, hardMode, linealMode })
        {
            auto makeProcessor = [&] (float processing)
            {
                auto p = std::make_unique<VantrelProcessor>();
                for (const auto& [id, value] : { std::pair<const char*, float> { "filter", (float) mode }, { "processing", processing } })
                {
                    auto* parameter = p->parameters.getParameter (id);
                    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
                }
                applyExtraSettings (*p);
                p->setPlayConfigDetails (2, 2, rate, block);
                p->prepareToPlay (rate, block);
                return p;
            };
            auto clean = makeProcessor (0.0f), saturated = makeProcessor (1.0f), resting = makeProcessor (0.0f);

            // The loop once, then silence until the processor rests (at most two minutes).
            juce::AudioBuffer<float> chunk (2, block);
            for (int pos = 0; pos + block <= signal.getNumSamples(); pos += block)
            {
                chunk.copyFrom (0, 0, signal, 0, pos, block);
                chunk.copyFrom (1, 0, signal, 1, pos, block);
                resting->processBlock (chunk, midi);
            }
            for (double t = 0.0; t < 120.0 && ! resting->isResting(); t += block / rate)
            {
                chunk.clear();
                resting->processBlock (chunk, midi);
            }

            auto run = [&midi] (VantrelProcessor& p) -> Work { return [&p, &midi] (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); }; };
            const auto playing = measure (signal, rate, block, repetitions, { run (*clean), run (*saturated) });
            const auto idle = measure (silence, rate, block, repetitions, { run (*resting) });
            const double cleanCost = std::max (playing[0].median, 1e-12);
            std::cout << column (juce::String (rate / 1000.0, 1), 8) << column (juce::String (block), 7)
                      << column (findParameter ("filter")->choices[(size_t) mode], 8)
                      << column (juce::String (playing[0].median, 5), 10) << column (juce::String (playing[1].median, 5), 10)
                      << column (juce::String (playing[1].median / cleanCost, 3), 16)
                      << column (resting->isResting() ? juce::String (idle[0].median, 5) : juce::String ("never rests"), 12)
                      << juce::String (idle[0].median / cleanCost, 3) << "\n"
                      << std::flush;
        }
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    double seconds = 2.0;
    int repetitions = 5;
    std::vector<double> rates { 44100.0, 48000.0, 96000.0, 192000.0 };
    std::vector<int> blocks { 64, 512, 2048 };
    juce::String part = "all";

    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const juce::String value = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String();
        if (a == "--seconds" && value.getDoubleValue() > 0.0) { seconds = value.getDoubleValue(); ++i; }
        else if (a == "--reps" && value.getIntValue() > 0) { repetitions = value.getIntValue(); ++i; }
        else if (a == "--rate" && value.getDoubleValue() > 0.0) { rates = { value.getDoubleValue() }; ++i; }
        else if (a == "--block" && value.getIntValue() > 0) { blocks = { value.getIntValue() }; ++i; }
        else if (a == "--part" && juce::StringArray { "all", "split", "whole", "echo", "modes" }.contains (value)) { part = value; ++i; }
        else if (a == "--set" && value.containsChar ('=') && findParameter (value.upToFirstOccurrenceOf ("=", false, false)) != nullptr)
        {
            extraSettings.push_back ({ value.upToFirstOccurrenceOf ("=", false, false),
                                       value.fromFirstOccurrenceOf ("=", false, false).getFloatValue() });
            ++i;
        }
        else
        {
            std::cout << "usage: vantrel-bench [--seconds S] [--reps N] [--rate HZ] [--block N] [--part all|split|whole|echo|modes]\n"
                         "                     [--set id=value ...]\n"
                         "Prints CPU seconds per second of stereo audio: median [min..max] over N repetitions.\n"
                         "--set changes a parameter (in its own units, a choice or switch as its number) from\n"
                         "the table's settings, e.g. --set modDepth=50.\n";
            return a == "--help" ? 0 : 2;
        }
    }

    std::cout << "CPU seconds per second of stereo audio, median [min..max] over " << repetitions
              << " repetitions of " << seconds << " s of a drum loop\n";
    // One table: its heading, then a row (or rows) per rate and block size.
    using Table = void (*) (const juce::AudioBuffer<float>&, double, int, int);
    auto runTable = [&] (const char* name, const juce::String& heading, Table table)
    {
        if (part != "all" && part != name)
            return;
        std::cout << "\n" << heading;
        for (double rate : rates)
        {
            const auto signal = tools::makeDrumLoop (rate, seconds, 2);
            for (int block : blocks)
                table (signal, rate, block, repetitions);
        }
    };

    runTable ("split",
              "Splitter against its reference implementation\n" + column ("rate", 8) + column ("block", 7)
                  + column ("mode", 8) + column ("reference", 32) + column ("engine", 32)
                  + column ("engine/reference", 18) + "engine's worst block (CPU / duration)\n",
              benchSplitters);
    runTable ("whole",
              "Whole processBlock, default settings but the split mode\n" + column ("rate", 8) + column ("block", 7)
                  + column ("copy", 32) + column ("Soft", 32) + column ("Hard", 32) + column ("Lineal", 32)
                  + column ("prepare ms", 18) + "reset ms (wall, slowest)\n",
              benchProcessBlock);
    runTable ("echo",
              "The echo half (everything after the split), default settings but the split mode; medians\n"
                  + column ("rate", 8) + column ("block", 7) + column ("mode", 8) + column ("split", 10)
                  + column ("whole", 10) + column ("non-split", 12) + column ("reference", 12) + column ("engine", 12)
                  + "engine/reference (the echo stage alone, against the scalar one)\n",
              benchEchoHalf);
    runTable ("modes",
              "Saturation and resting, default settings but the split mode; medians\n" + column ("rate", 8)
                  + column ("block", 7) + column ("mode", 8) + column ("Clean", 10) + column ("Saturate", 10)
                  + column ("Saturate/Clean", 16) + column ("resting", 12) + "resting/Clean (silence after the tails)\n",
              benchSaturationAndRest);
    return 0;
}
