/*
 * Drives one processor through a long, randomised offline session and reports whether its output
 * stayed finite and bounded and whether its memory stayed flat. runSoak prepares the processor
 * once, then loops over blocks of random length. Before each block it applies random parameter
 * automation and curve edits, and SoakInput fills the block with varied stereo test signal. After
 * processing it records peaks and non-finite samples. Heap and resident size are sampled at the
 * end of the warm-up, at each progress report and at the end. All randomness comes from one
 * juce::Random seeded from the settings, so a seed reproduces a run.
 */
#include "soak/Soak.h"

#include <cmath>
#include <fstream>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif
#ifndef _WIN32
    #include <unistd.h>
#endif

namespace vantrel::tools
{
namespace
{
    // Sums glibc's bytes handed out from the arenas and those in mmap'd blocks; elsewhere the
    // figure is 0, which SoakReport documents as "cannot tell".
    double heapInUse()
    {
#if defined(__GLIBC__)
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
#else
        return 0.0;
#endif
    }

    double residentSetSize()
    {
#ifdef _WIN32
        return 0.0; // not measured on Windows (no /proc)
#else
        // The second field of statm is resident pages, turned into bytes by the page size. Where
        // the file cannot be read (no /proc), this returns 0.
        std::ifstream statm ("/proc/self/statm");
        double pages = 0.0, resident = 0.0;
        if (! (statm >> pages >> resident))
            return 0.0;
        return resident * (double) sysconf (_SC_PAGESIZE);
#endif
    }

    // Varied input in stretches of 50 ms to 2 s: silence, noise, decaying
    // hits, tones and lone clicks, at levels from -40 dBFS up to full scale.
    class SoakInput
    {
    public:
        SoakInput (juce::Random& r, double rate) : random (r), sampleRate (rate) {}

        // Writes channels 0 and 1, so the buffer must have at least two. Stretches carry over
        // between calls, so a stretch can span many blocks.
        void fill (juce::AudioBuffer<float>& buffer)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // remaining starts at 0, so the first sample of the first call already begins a
                // stretch.
                if (remaining-- <= 0)
                    startStretch();

                float left = 0.0f, right = 0.0f;
                switch (kind)
                {
                    case Kind::silence:
                        break;
                    case Kind::noise:
                        left = level * (2.0f * random.nextFloat() - 1.0f);
                        right = level * (2.0f * random.nextFloat() - 1.0f);
                        break;
                    case Kind::hits:
                        // Every period samples the envelope jumps back to level, then decays by a
                        // factor of e every 0.05 s. At 48 kHz, decay is exp(-1/2400) ≈ 0.99958 per
                        // sample.
                        if (counter++ % period == 0)
                            envelope = level;
                        envelope *= decay;
                        left = envelope * (2.0f * random.nextFloat() - 1.0f);
                        right = envelope * (2.0f * random.nextFloat() - 1.0f);
                        break;
                    case Kind::tone:
                        left = right = level * (float) std::sin (phase);
                        // The phase is wrapped to stay small and precise. It is not reset between
                        // stretches, so a new tone starts where the last left off.
                        phase = std::fmod (phase + phaseStep, juce::MathConstants<double>::twoPi);
                        break;
                    case Kind::clicks:
                        // Clicks are single-sample spikes of either sign; all other samples stay
                        // at zero.
                        if (counter++ % period == 0)
                            left = right = random.nextBool() ? level : -level;
                        break;
                }

                buffer.setSample (0, i, left);
                buffer.setSample (1, i, right);
            }
        }

    private:
        enum class Kind
        {
            silence,
            noise,
            hits,
            tone,
            clicks
        };

        void startStretch()
        {
            // Lasts 0.05 to 2 s: at 48 kHz, 2400 to 95999 samples.
            remaining = (int) (sampleRate * (0.05 + 1.95 * random.nextDouble()));
            kind = (Kind) random.nextInt (5);
            // A uniform draw of -40 to 0 dB gives a gain of 0.01 to 1.
            level = juce::Decibels::decibelsToGain (-40.0f + 40.0f * random.nextFloat());
            // Spacing of hits or clicks is 0.05 to 0.6 s; the +1 keeps period at least 1 for the
            // modulo. At 48 kHz it is 2401 to 28800 samples.
            period = 1 + (int) (sampleRate * (0.05 + 0.55 * random.nextDouble()));
            counter = 0;
            envelope = 0.0f;
            decay = (float) std::exp (-1.0 / (0.05 * sampleRate));
            // The tone frequency is 30 Hz up to 0.45 of the rate (21.6 kHz at 48 kHz), so it stays
            // below Nyquist.
            phaseStep = juce::MathConstants<double>::twoPi * (30.0 + random.nextDouble() * (0.45 * sampleRate - 30.0)) / sampleRate;
        }

        juce::Random& random;
        const double sampleRate;
        Kind kind = Kind::silence;
        int remaining = 0, period = 1, counter = 0;
        float level = 0.0f, envelope = 0.0f, decay = 0.0f;
        double phase = 0.0, phaseStep = 0.0;
    };

    juce::String describeSettings (VantrelProcessor& processor)
    {
        juce::StringArray items;
        // Raw (denormalised) values, rounded to one decimal place.
        for (const auto& spec : parameterTable())
            items.add (juce::String (spec.id) + "=" + juce::String (processor.parameters.getRawParameterValue (spec.id)->load(), 1));
        return items.joinIntoString (" ");
    }

    // Host blocks: mostly up to the prepared size, some of a few samples, some
    // powers of two and some longer than the prepared size.
    int nextBlockSize (juce::Random& random, int prepared)
    {
        // Ten equal choices: 10% give 1–8 samples; 40% give 1..prepared; 30% give a power of two
        // from 16 to 2048, capped at prepared; 20% give prepared+1..3·prepared. For prepared 512
        // the last case gives 513..1536. No case exceeds 3·prepared.
        const int choice = random.nextInt (10);
        if (choice == 0)
            return 1 + random.nextInt (8);
        if (choice <= 4)
            return 1 + random.nextInt (prepared);
        if (choice <= 7)
            return std::min (prepared, 16 << random.nextInt (8));
        return prepared + 1 + random.nextInt (2 * prepared);
    }
} // namespace

SoakReport runSoak (const SoakSettings& settings, const std::function<void (const SoakReport&)>& progress)
{
    const double rate = settings.sampleRate;
    // Clamped to at least 1 so the random ranges below stay non-empty.
    const int prepared = std::max (1, settings.preparedBlockSize);

    SoakReport report;
    juce::Random random (settings.seed);
    VantrelProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, prepared);
    processor.prepareToPlay (rate, prepared);

    const auto& parameters = processor.getParameters();
    const auto* filter = processor.parameters.getRawParameterValue ("filter");

    // Sized for the longest block nextBlockSize can return (3·prepared). Each block wraps this
    // memory instead of allocating its own samples, so the harness adds nothing to the heap growth
    // it measures.
    juce::AudioBuffer<float> storage (2, 3 * prepared + 1);
    juce::MidiBuffer midi;
    SoakInput input (random, rate);

    const auto total = (juce::int64) (settings.seconds * rate);
    const auto warmUpEnd = (juce::int64) (settings.warmUpSeconds * rate);
    // At least one sample, so a zero or tiny interval cannot stall the reports.
    const auto reportEvery = std::max ((juce::int64) 1, (juce::int64) (settings.reportEverySeconds * rate));
    juce::int64 done = 0, nextReport = reportEvery;
    bool warmedUp = false;

    // On average eight parameter changes and twenty curve edits per second.
    const double changesPerSample = 8.0 / rate, editsPerSample = 20.0 / rate;

    while (done < total)
    {
        // The last block is cut short so processing ends exactly at total.
        const int n = (int) std::min ((juce::int64) nextBlockSize (random, prepared), total - done);

        // Host automation between blocks: any parameter, anywhere in its range.
        for (double odds = changesPerSample * n; random.nextDouble() < odds; odds -= 1.0)
        {
            // Picks a parameter at random and a normalised value anywhere in 0..1.
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            ++report.automationChanges;
        }

        // Editor edits: single values on the editor's grid, now and then a band state.
        for (double odds = editsPerSample * n; random.nextDouble() < odds; odds -= 1.0)
        {
            // Each pass draws one more event while a uniform draw falls below the remaining odds,
            // so the mean count per block equals the odds. For example, a 512-sample block at 48
            // kHz has edit odds 20·512/48000 ≈ 0.21, and odds of 2.3 give two certain events plus
            // a third 30% of the time.
            const auto kind = CurveSet::allKinds[(size_t) random.nextInt (CurveSet::numKinds)];
            processor.curves.set (random.nextInt (CurveSet::numSlots), kind, random.nextInt (CurveSet::numBands),
                                  (float) random.nextInt (1001) / 1000.0f);
            if (random.nextInt (10) == 0)
                processor.curves.setBandState (random.nextInt (CurveSet::numBands), (BandState) random.nextInt (3));
            ++report.curveEdits;
        }

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, n);
        input.fill (block);
        // Read before processing, so the block is tallied under the mode that the automation just
        // set; the clamp keeps the index inside secondsPerMode.
        const int mode = juce::jlimit (0, 2, (int) filter->load());
        processor.processBlock (block, midi);

        const float peakBefore = report.peak;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* y = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                // Non-finite samples are counted but never become the peak.
                if (! std::isfinite (y[i]))
                {
                    ++report.nonFiniteSamples;
                }
                else if (std::abs (y[i]) > report.peak)
                {
                    report.peak = std::abs (y[i]);
                    report.peakAt = (double) (done + i) / rate;
                }
            }
        }
        // The settings are captured only in a block that raised the peak. Automation happens
        // before processing, so these are the values in effect for that block.
        if (report.peak > peakBefore)
            report.peakSettings = describeSettings (processor);

        done += n;
        ++report.blocks;
        report.secondsDone = (double) done / rate;
        report.secondsPerMode[(size_t) mode] += n / rate;

        // The baseline is taken once, at the first block that reaches the warm-up end; a warm-up
        // of 0 makes it the first block.
        if (! warmedUp && done >= warmUpEnd)
        {
            warmedUp = true;
            report.heapAfterWarmUp = heapInUse();
            report.residentAfterWarmUp = residentSetSize();
        }

        // The done == total case guarantees a final progress report.
        if (done >= nextReport || done == total)
        {
            nextReport += reportEvery;
            report.heapNow = heapInUse();
            report.residentNow = residentSetSize();
            if (progress)
                progress (report);
        }
    }

    report.heapNow = heapInUse();
    report.residentNow = residentSetSize();
    // A run shorter than the warm-up takes its baseline from the end, so the heap growth is 0.
    if (! warmedUp)
    {
        report.heapAfterWarmUp = report.heapNow;
        report.residentAfterWarmUp = report.residentNow;
    }
    return report;
}

} // namespace vantrel::tools
