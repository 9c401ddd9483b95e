/*
 * Builds a repeatable drum loop: kick, snare and hat voices are added into channel 0 on a
 * sixteenth-note grid at 120 BPM. The sum is then scaled so its peak sits at peakDb, and channel 0
 * is copied to every other channel. A voice may ring past its own step and overlap later hits.
 */
#include "common/DrumLoop.h"

#include <cmath>

namespace vantrel::tools
{

juce::AudioBuffer<float> makeDrumLoop (double sampleRate, double seconds, int channels, float peakDb)
{
    // At least one sample, so a zero or tiny length still gives a usable buffer; for example 2 s
    // at 48000 Hz gives 96000 samples.
    const int length = std::max (1, (int) std::lround (seconds * sampleRate));
    juce::AudioBuffer<float> out (channels, length);
    out.clear();

    // The same generator feeds the snare and hat noise in step order, so every sample depends on
    // that order as well as on the seed.
    juce::Random random (20261212); // fixed seed: the same loop every time
    // One sixteenth at 120 BPM: 60 / 120 = 0.5 s per beat, divided by 4 gives 0.125 s.
    const double sixteenth = 60.0 / 120.0 / 4.0;
    const double twoPi = juce::MathConstants<double>::twoPi;
    float* mono = out.getWritePointer (0);

    // Only whole steps are played; 2 s gives 16 steps, exactly one bar.
    const int steps = (int) (seconds / sixteenth);
    for (int step = 0; step < steps; ++step)
    {
        const int start = (int) std::lround (step * sixteenth * sampleRate);
        // Position within a 16-step bar: kicks fall on 0, 6 and 10, snares on 4 and 12, hats on
        // every even step.
        const int inBar = step % 16;

        auto render = [&] (double durationSeconds, auto&& voice)
        {
            // Cuts the voice at the buffer's end so a late hit never writes past length.
            const int n = std::min ((int) (durationSeconds * sampleRate), length - start);
            for (int i = 0; i < n; ++i)
                mono[start + i] += voice ((double) i / sampleRate);
        };

        if (inBar == 0 || inBar == 6 || inBar == 10)
        {
            // Kick: a sine falling from 150 to 45 Hz with a fast decay.
            double phase = 0.0;
            render (0.35, [&] (double t)
            {
                const double f = 45.0 + 105.0 * std::exp (-t * 30.0);
                // Phase is accumulated rather than computed as 2π·f·t, so the falling pitch glides
                // without jumps.
                phase += twoPi * f / sampleRate;
                return (float) (0.9 * std::sin (phase) * std::exp (-t * 9.0));
            });
        }

        if (inBar == 4 || inBar == 12)
        {
            // Snare: a 190 Hz body and a noise burst.
            render (0.25, [&] (double t)
            {
                const double body = 0.4 * std::sin (twoPi * 190.0 * t) * std::exp (-t * 25.0);
                const double noise = 0.6 * (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 18.0);
                return (float) (body + noise);
            });
        }

        // Hats on every eighth: short noise, first-differenced to tilt it bright.
        if (inBar % 2 == 0)
        {
            float previous = 0.0f;
            render (0.05, [&] (double t)
            {
                const float white = (float) (random.nextDouble() * 2.0 - 1.0);
                const float bright = white - previous;
                previous = white;
                return (float) (0.25 * bright * std::exp (-t * 80.0));
            });
        }
    }

    // Only channel 0 holds audio yet. A silent result skips scaling to avoid dividing by zero; a
    // peak of 0.5 with -12 dB (gain about 0.251) is scaled by about 0.502.
    const float peak = out.getMagnitude (0, 0, length);
    if (peak > 0.0f)
        out.applyGain (0, 0, length, juce::Decibels::decibelsToGain (peakDb) / peak);

    for (int ch = 1; ch < channels; ++ch)
        out.copyFrom (ch, 0, out, 0, 0, length);

    return out;
}

} // namespace vantrel::tools
