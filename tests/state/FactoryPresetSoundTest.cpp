/*
 * Renders factory presets and checks how they sound and behave. The first test renders each of the
 * 47 presets over a one-second drum loop at 48 kHz with up to 2.5 s of tail, then checks peak
 * level, audible echoes and that every pair of renders differs. The second loads every preset
 * twice on the test thread while an audio thread processes noise, and checks the output stays
 * finite. The third shows the first 43 presets load to the same state, and some render
 * identically, whatever Level, Decay, modulation and freeze were set to before.
 */
#include "common/DrumLoop.h"
#include "render/Renderer.h"
#include "state/PresetLibrary.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr double inputSeconds = 1.0;

    // Pooled over all channels; the max(1, …) keeps an empty range from dividing by zero, and it
    // then returns 0.
    double rms (const juce::AudioBuffer<float>& a, int start, int end)
    {
        double sum = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = start; i < end; ++i)
                sum += (double) a.getSample (ch, i) * a.getSample (ch, i);
        return std::sqrt (sum / std::max (1, a.getNumChannels() * (end - start)));
    }

    // RMS of the difference of two buffers over their common length (missing samples count as 0).
    double rmsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const int length = std::max (a.getNumSamples(), b.getNumSamples());
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const float x = i < a.getNumSamples() ? a.getSample (ch, i) : 0.0f;
                const float y = i < b.getNumSamples() ? b.getSample (ch, i) : 0.0f;
                sum += (double) (x - y) * (x - y);
            }
        // The tail past the shorter render counts fully toward the difference.
        return std::sqrt (sum / (2.0 * length));
    }

    // Gains are floored at 1e-12 (−240 dB), so silence still gives a finite value.
    double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-12)); }
} // namespace

TEST (FactoryPresets, EachIsAudibleStaysBelowFullScaleAndSoundsUnlikeEveryOther)
{
    const auto& presets = PresetLibrary::factoryPresets();
    ASSERT_EQ (presets.size(), 47u);

    const auto input = tools::makeDrumLoop (rate, inputSeconds, 2, -12.0f);
    const int inputLength = input.getNumSamples();
    tools::OfflineRenderSettings settings;
    settings.maxTailSeconds = 2.5;

    std::vector<juce::AudioBuffer<float>> renders;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& name = presets[(size_t) i].name;
        SCOPED_TRACE (name.toStdString());

        VantrelProcessor processor;
        PresetLibrary library (processor.state(), juce::File());
        ASSERT_TRUE (library.loadFactory (i));

        juce::AudioBuffer<float> out;
        tools::renderOffline (processor, input, rate, settings, out);
        ASSERT_GE (out.getNumSamples(), inputLength);

        // Below 0 dBFS peak.
        EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 1.0f);

        // Audible echoes: what the preset adds to the dry share of the input (its
        // wet signal) stays within 45 dB of the input. The quietest by design is
        // "Resonator Subtle", at 1 % mix.
        const float mix = processor.parameters.getRawParameterValue ("mix")->load() / 100.0f;
        const float gain = juce::Decibels::decibelsToGain (processor.parameters.getRawParameterValue ("output")->load());
        juce::AudioBuffer<float> wet;
        wet.makeCopyOf (out);
        for (int ch = 0; ch < 2; ++ch)
            wet.addFrom (ch, 0, input, ch, 0, inputLength, -gain * (1.0f - mix));
        // Wet level minus input level, in dB, must stay above −45.
        EXPECT_GT (toDb (rms (wet, 0, wet.getNumSamples())) - toDb (rms (input, 0, inputLength)), -45.0)
            << "no audible echo";

        renders.push_back (std::move (out));
    }

    // Every pair differs audibly: the difference is within 30 dB of the louder one.
    for (size_t a = 0; a < renders.size(); ++a)
        for (size_t b = a + 1; b < renders.size(); ++b)
        {
            const double level = std::max (rms (renders[a], 0, renders[a].getNumSamples()),
                                           rms (renders[b], 0, renders[b].getNumSamples()));
            // For example, renders at −20 dB RMS must differ by more than −50 dB RMS.
            EXPECT_GT (toDb (rmsDifference (renders[a], renders[b])) - toDb (level), -30.0)
                << presets[a].name << " sounds like " << presets[b].name;
        }
}

TEST (FactoryPresets, LoadingEveryPresetWhileAudioRunsStaysFinite)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    PresetLibrary library (processor->state(), juce::File());
    std::atomic<bool> running { true }, finite { true };

    // Audio runs on its own thread while presets load on the test thread, so loading races
    // processing as it would in a host.
    std::thread audio ([&]
    {
        auto buffer = makeNoise (2, 256);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer = makeNoise (2, 256);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
        }
    });

    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < (int) PresetLibrary::factoryPresets().size(); ++i)
            EXPECT_TRUE (library.loadFactory (i));

    // The flag is read once per block, and join comes before reading finite so the last block is
    // counted too.
    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
}

TEST (FactoryPresets, TheFirst43PlayAsTheyAlwaysDidWhateverTheLevelDecayModulationAndFreezeBefore)
{
    // They carry no Level or Decay curve and none of the later parameters:
    // loaded over a state that has them all changed, each must play exactly
    // as loaded into a fresh processor (same state, same render).
    const auto input = tools::makeDrumLoop (rate, 0.5, 2, -12.0f);
    tools::OfflineRenderSettings settings;
    settings.maxTailSeconds = 1.0;
    for (int i = 0; i < 43; ++i)
    {
        SCOPED_TRACE (PresetLibrary::factoryPresets()[(size_t) i].name.toStdString());
        VantrelProcessor fresh, used;
        // Level and Decay are changed in every slot and band, along with modulation and freeze, so
        // anything these presets leave unset would show.
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
            for (int band = 0; band < CurveSet::numBands; ++band)
            {
                used.curves.set (slot, CurveKind::Level, band, 0.3f);
                used.curves.set (slot, CurveKind::Decay, band, 0.1f);
            }
        setParameter (used, "modDepth", 80.0f);
        setParameter (used, "modRate", 3.0f);
        setParameter (used, "freeze", 1.0f);

        ASSERT_TRUE (PresetLibrary (fresh.state(), juce::File()).loadFactory (i));
        ASSERT_TRUE (PresetLibrary (used.state(), juce::File()).loadFactory (i));
        EXPECT_TRUE (used.state().stateWithCurves().isEquivalentTo (fresh.state().stateWithCurves()));

        // A few renders, sample for sample.
        if (i % 10 != 0)
            continue;
        // Only every tenth preset (0, 10, 20, 30 and 40) is also rendered and compared sample for
        // sample.
        juce::AudioBuffer<float> a, b;
        tools::renderOffline (fresh, input, rate, settings, a);
        tools::renderOffline (used, input, rate, settings, b);
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < a.getNumSamples(); ++s)
                ASSERT_EQ (a.getSample (ch, s), b.getSample (ch, s));
    }
}
