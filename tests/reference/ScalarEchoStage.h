#pragma once

#include "dsp/Ducker.h"
#include "dsp/EchoStage.h"
#include "dsp/LinearRamp.h"
#include "dsp/OutputHighPass.h"
#include "dsp/OversampledSaturator.h"
#include "reference/ScalarBandDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vantrel::reference
{

/** The echo stage as it was before it was vectorised: each band's line one
    sample at a time into its own buffer, then added to the sum, then
    saturation, high-pass, width, ducking and the mix, each in its own pass.
    The engine's EchoStage must stay within 1e-6 of it. Same interface. */
class ScalarEchoStage
{
public:
    void prepare (double sampleRate, int maximumBlockSize, const EchoSettings& initial);
    void configure (const EchoSettings& settings) noexcept;
    void process (float* dryL, float* dryR, const BandOutputs& bands, int n) noexcept;
    const float* output (int channel) const noexcept { return wetBuffer.getReadPointer (channel); }

private:
    double sampleRate = 44100.0;
    EchoSettings settings;
    std::array<ScalarBandDelay, numBands> bandDelays;
    std::array<LinearRamp, numBands> bandFeedback, bandLevel, panLeft, panRight;
    BandModulation modulation; // the engine's own oscillators
    std::array<LinearRamp, numBands> inputGain; // each band's, 0 while frozen
    ScalarBandDelay dryDelay;
    OutputHighPass highPass;
    OversampledSaturator saturator;
    Ducker ducker;
    LinearRamp mix, outputDb, width;
    float lastHp = -1.0f;
    // Switches that cross-fade: each band's share of bypass, and saturation's
    // share with the samples it settles first.
    std::array<LinearRamp, numBands> bypassShare;
    LinearRamp saturationShare;
    int saturationSettling = 0;
    juce::AudioBuffer<float> wetBuffer, bypassBuffer, gainBuffer, plainWet, plainBand, directBand, shares;
};

} // namespace vantrel::reference
