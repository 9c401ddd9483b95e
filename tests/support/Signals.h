#pragma once

#include "processor/VantrelProcessor.h"

#include <memory>

namespace vantrel::test
{

/** A buffer of silence with a single sample of `height` at `position` in every channel. */
juce::AudioBuffer<float> makeImpulse (int channels, int length, int position = 0, float height = 1.0f);

/** A sine of the given frequency and amplitude in every channel. */
juce::AudioBuffer<float> makeSine (int channels, int length, double frequency, double sampleRate, float amplitude = 0.5f);

/** Seeded white noise in [-amplitude, amplitude], independent per channel. */
juce::AudioBuffer<float> makeNoise (int channels, int length, float amplitude = 0.5f, int seed = 1);

/** 16 stereo band buffers of the given length, as the splitter fills them. */
Splitter::BandBuffers makeBandBuffers (int length);

/** Sets a parameter in its own units (a choice's index, 0/1 for a switch). */
void setParameter (VantrelProcessor& processor, const juce::String& id, float value);

/** A processor prepared at a rate and block size, stereo unless channels is 1. */
std::unique_ptr<VantrelProcessor> makePreparedProcessor (double sampleRate, int blockSize, int channels = 2);

/** Processes a whole buffer in place in blocks of the given size. */
void processInBlocks (VantrelProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize);

/** Index of the sample with the largest magnitude in a channel. */
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel);

/** True in the sanitizer stage (VANTREL_SANITIZER_RUN=1): soak-length renders
    and long sweeps run a shorter or smaller form there, every code path
    still taken; the release stage runs them in full. */
bool sanitizerRun();

} // namespace vantrel::test
