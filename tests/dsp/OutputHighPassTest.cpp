#include "dsp/OutputHighPass.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantrel;
using namespace vantrel::test;

namespace
{
    // Steady-state gain of a sine through the filter, in dB.
    double gainDb (double cutoff, double frequency, double rate)
    {
        OutputHighPass filter;
        filter.setCutoff (cutoff, rate);
        auto signal = makeSine (2, (int) rate, frequency, rate, 0.5f);
        filter.process (signal.getWritePointer (0), signal.getWritePointer (1), signal.getNumSamples());
        const int half = signal.getNumSamples() / 2;
        return juce::Decibels::gainToDecibels (signal.getRMSLevel (0, half, half) / (0.5f / std::sqrt (2.0f)), -200.0f);
    }
} // namespace

// The second-order Butterworth response: -3 dB at the cutoff, 12 dB per octave
// below it, flat above it.
TEST (OutputHighPass, HasTheButterworthResponse)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        EXPECT_NEAR (gainDb (1000.0, 1000.0, rate), -3.01, 0.05) << rate;
        EXPECT_NEAR (gainDb (1000.0, 100.0, rate), -40.0, 0.1) << rate;
        EXPECT_NEAR (gainDb (100.0, 5000.0, rate), 0.0, 0.01) << rate;
    }
}

// Automation may move the cutoff from the top of its range to the bottom in
// one block. What the states held for the old cutoff comes out once, so the
// output stays within three times the input's peak; the direct-form design
// with the same coefficients releases 35 to 70 times it here.
TEST (OutputHighPass, ACutoffThatJumpsReleasesNoTransient)
{
    for (auto [from, to] : { std::pair { 10000.0, 10.0 }, std::pair { 10.0, 10000.0 }, std::pair { 9446.0, 18.0 } })
    {
        OutputHighPass filter;
        filter.setCutoff (from, 48000.0);
        auto signal = makeNoise (2, 96000, 0.5f, 4);
        filter.process (signal.getWritePointer (0), signal.getWritePointer (1), 48000);
        filter.setCutoff (to, 48000.0);
        filter.process (signal.getWritePointer (0, 48000), signal.getWritePointer (1, 48000), 48000);
        EXPECT_LT (signal.getMagnitude (48000, 48000), 1.5f) << from << " Hz to " << to << " Hz";
    }
}

// Cutoffs at or above the Nyquist frequency (10 kHz at an 8 or 16 kHz rate)
// are limited below it, so the filter stays stable.
TEST (OutputHighPass, StaysStableWhenTheCutoffLiesAboveNyquist)
{
    for (double rate : { 8000.0, 16000.0, 22050.0 })
    {
        OutputHighPass filter;
        filter.setCutoff (10000.0, rate);
        auto signal = makeNoise (2, (int) rate, 0.5f, 2);
        filter.process (signal.getWritePointer (0), signal.getWritePointer (1), signal.getNumSamples());
        EXPECT_LT (signal.getMagnitude (0, signal.getNumSamples()), 1.0f) << rate;
    }
}
