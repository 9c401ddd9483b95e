// Switches moved while echoes ring pass from the old sound to the new one
// without a click: for every switch a user or a host can move (the split
// mode, Processing, Ping Pong, a band's bypass, a pan curve redrawn, A/B
// compare to another sound), a sine render switched at a
// block boundary is compared with renders that hold the old and the new
// setting throughout. The switched render may step from one sample to the
// next at most twice as far as the larger of the held ones, and may add
// energy above 3 kHz only 60 dB below the input's own.

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int switchAt = 49152;  // about 1 s in, while the echoes ring; a boundary of every block size
    constexpr int watched = 28800;   // 600 ms after the switch: every band's echo time and more
    constexpr int length = switchAt + watched;

    using Setting = std::function<void (VantrelProcessor&)>;

    struct Switch
    {
        const char* name;
        Setting before, after;
    };

    Setting parameter (const char* id, float value)
    {
        return [id, value] (VantrelProcessor& p) { setParameter (p, id, value); };
    }

    // A/B compare: B is a preset (at the harness's Mix and Feedback), kept
    // while A plays; the switch plays B.
    Setting keepAsB (const char* preset)
    {
        return [preset] (VantrelProcessor& p)
        {
            const auto mix = p.parameters.getRawParameterValue ("mix")->load();
            const auto feedback = p.parameters.getRawParameterValue ("feedback")->load();
            p.state().switchCompareSlot (PluginState::CompareSlot::b);
            p.presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf (preset));
            setParameter (p, "mix", mix);
            setParameter (p, "feedback", feedback);
            p.state().switchCompareSlot (PluginState::CompareSlot::a);
        };
    }

    Setting compareSlot (PluginState::CompareSlot slot)
    {
        return [slot] (VantrelProcessor& p) { p.state().switchCompareSlot (slot); };
    }

    Setting both (Setting first, Setting second)
    {
        return [first, second] (VantrelProcessor& p)
        {
            first (p);
            second (p);
        };
    }

    Setting bandState (int band, BandState state)
    {
        return [band, state] (VantrelProcessor& p) { p.curves.setBandState (band, state); };
    }

    struct Signal
    {
        const char* name;
        double frequency;
        float amplitude;
    };

    // Renders the sine with the first setting, and the second from the
    // switch on (the same setting twice holds it).
    juce::AudioBuffer<float> render (const Signal& signal, float feedback, int block, const Setting& before,
                                     const Setting& after)
    {
        auto p = makePreparedProcessor (rate, block);
        setParameter (*p, "mix", 100.0f);
        setParameter (*p, "feedback", feedback);
        before (*p);
        auto buffer = makeSine (2, length, signal.frequency, rate, signal.amplitude);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += block)
        {
            if (start == switchAt)
                after (*p);
            const int n = std::min (block, length - start);
            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, start, n);
            p->processBlock (piece, midi);
        }
        return buffer;
    }

    // The largest step from one sample to the next over the watched stretch, either channel.
    float largestStep (const juce::AudioBuffer<float>& y)
    {
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = switchAt + 1; i < length; ++i)
                largest = std::max (largest, std::abs (y.getSample (ch, i) - y.getSample (ch, i - 1)));
        return largest;
    }

    // Energy above 3 kHz in the first 500 ms after the switch, both channels
    // (an eighth-order Butterworth high-pass, run from the start).
    double energyAbove3k (const juce::AudioBuffer<float>& y)
    {
        double energy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto sections = juce::dsp::FilterDesign<float>::designIIRHighpassHighOrderButterworthMethod (3000.0f, rate, 8);
            std::vector<juce::dsp::IIR::Filter<float>> filters;
            for (auto& c : sections)
                filters.emplace_back (c);
            for (int i = 0; i < switchAt + 24000; ++i)
            {
                float x = y.getSample (ch, i);
                for (auto& f : filters)
                    x = f.processSample (x);
                if (i >= switchAt)
                    energy += (double) x * x;
            }
        }
        return energy;
    }

    double inputEnergy (const Signal& signal) { return 2.0 * 24000 * signal.amplitude * signal.amplitude / 2.0; }
} // namespace

TEST (SwitchClicks, EverySwitchCrossFadesFromTheOldSoundToTheNew)
{
    const Switch switches[] = {
        { "filter Hard to Soft", parameter ("filter", 1.0f), parameter ("filter", 0.0f) },
        { "filter Soft to Hard", parameter ("filter", 0.0f), parameter ("filter", 1.0f) },
        { "filter Hard to Lineal", parameter ("filter", 1.0f), parameter ("filter", 2.0f) },
        { "filter Lineal to Hard", parameter ("filter", 2.0f), parameter ("filter", 1.0f) },
        { "processing Clean to Saturate", parameter ("processing", 0.0f), parameter ("processing", 1.0f) },
        { "processing Saturate to Clean", parameter ("processing", 1.0f), parameter ("processing", 0.0f) },
        { "ping pong on", parameter ("pingPong", 0.0f), parameter ("pingPong", 1.0f) },
        { "ping pong off", parameter ("pingPong", 1.0f), parameter ("pingPong", 0.0f) },
        { "band 3 bypassed", bandState (3, BandState::Normal), bandState (3, BandState::Bypass) },
        { "band 3 back to normal", bandState (3, BandState::Bypass), bandState (3, BandState::Normal) },
        { "pan curve drawn hard left", [] (VantrelProcessor&) {},
          [] (VantrelProcessor& p) { for (int b = 0; b < CurveSet::numBands; ++b) p.curves.set (0, CurveKind::Pan, b, 0.0f); } },
        { "A/B: A to B (Room Hit)", keepAsB ("Room Hit"), both (keepAsB ("Room Hit"), compareSlot (PluginState::CompareSlot::b)) },
        { "A/B: A to B (Bubble Drums)", keepAsB ("Bubble Drums"), both (keepAsB ("Bubble Drums"), compareSlot (PluginState::CompareSlot::b)) },
    };
    const Signal signals[] = { { "100 Hz at -30 dBFS", 100.0, 0.0316f }, { "1 kHz at -20 dBFS", 1000.0, 0.1f } };

    // Under the sanitizers every switch once: the 1 kHz sine with feedback,
    // at the one block size below. The release stage runs the whole table.
    const bool shortRun = sanitizerRun();
    for (const auto& s : switches)
        for (const auto& signal : signals)
            for (const float feedback : { 0.0f, 50.0f })
            {
                if (shortRun && (signal.frequency != 1000.0 || feedback != 50.0f))
                    continue;
                // The held settings, once: they do not depend on the block size.
                const auto held = render (signal, feedback, 512, s.before, s.before);
                const auto heldAfter = render (signal, feedback, 512, s.after, s.after);
                const float steady = std::max (largestStep (held), largestStep (heldAfter));
                const double steadyHigh = std::max (energyAbove3k (held), energyAbove3k (heldAfter));

                // Under the sanitizers one block size, the one that cuts the
                // ramps into the most pieces.
                const std::vector<int> blocks = shortRun ? std::vector<int> { 64 } : std::vector<int> { 64, 512, 2048 };
                for (const int block : blocks)
                {
                    const auto switched = render (signal, feedback, block, s.before, s.after);
                    const float step = largestStep (switched);
                    const double addedHigh = std::max (0.0, energyAbove3k (switched) - steadyHigh);
                    const double addedDb = 10.0 * std::log10 (std::max (addedHigh, 1.0e-30) / inputEnergy (signal));
                    SCOPED_TRACE (juce::String (s.name) + ", " + signal.name + ", feedback " + juce::String (feedback)
                                  + ", block " + juce::String (block) + ": step " + juce::String (step / steady, 2)
                                  + "x the steady one, added energy above 3 kHz " + juce::String (addedDb, 1) + " dB");
                    std::printf ("%-30s %-18s feedback %2.0f block %4d: step %6.2fx, added above 3 kHz %6.1f dB\n", s.name,
                                 signal.name, feedback, block, step / steady, addedDb);
                    EXPECT_LE (step, 2.0f * steady);
                    EXPECT_LE (addedDb, -60.0);
                }
            }
}
