#pragma once

#include "dsp/Bands.h"

#include <juce_dsp/juce_dsp.h>

namespace vantrel::reference
{

/** The Hard split as first built: per band and channel, one sample at a time
    through eight state-variable sections held as an array of structures. The
    engine's vectorised bank must match it bit for bit. */
class ScalarHardSplit
{
public:
    void design (double sampleRate) noexcept;
    void process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept;

private:
    struct Section
    {
        double g = 0.0, k = 0.0, a1 = 0.0;
        double s1[2] = { 0.0, 0.0 };
        double s2[2] = { 0.0, 0.0 };
    };
    Section sections[numBands][8];
};

/** The Soft split as first built: two juce::dsp::IIR::Filter per band sharing
    one coefficient object, times the make-up gain it is given. */
class ScalarSoftSplit
{
public:
    void design (double sampleRate, float makeUpGain);
    void process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept;

private:
    juce::dsp::IIR::Filter<float> filters[numBands][2];
    float gain = 1.0f;
};

} // namespace vantrel::reference
