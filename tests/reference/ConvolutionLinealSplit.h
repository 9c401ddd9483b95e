#pragma once

#include "dsp/Bands.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace vantrel::reference
{

/** The Lineal split as first built: one juce::dsp::Convolution per band
    (non-uniform, head of 256 samples) sharing one background loader, each
    transforming the same input on its own. Kept to check the engine's
    partitioned convolution against, and to measure it. */
class ConvolutionLinealSplit
{
public:
    ConvolutionLinealSplit();

    /** Designs the kernels for a rate and queues them for loading. */
    void prepare (double sampleRate, int blockSize);

    /** Runs the units on silence until every kernel is in place (JUCE swaps
        them in only while processing), then clears them. False on timeout. */
    bool waitUntilLoaded (int timeoutMilliseconds = 30000);

    /** Filters n samples (at most the prepared block size per call) into the
        band outputs. */
    void process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept;

    int kernelLength() const noexcept { return length; }

private:
    juce::dsp::ConvolutionMessageQueue queue;
    std::array<std::unique_ptr<juce::dsp::Convolution>, numBands> units;
    int length = 0;
    int blockSize = 0;
};

} // namespace vantrel::reference
