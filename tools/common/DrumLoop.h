#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vantrel::tools
{

/** A deterministic drum-like test signal: kick, snare and hats at 120 BPM,
    with short transients and broadband content, so echoes in every band can be
    heard and measured. The peak is normalised to peakDb (dBFS). */
juce::AudioBuffer<float> makeDrumLoop (double sampleRate, double seconds, int channels, float peakDb = -12.0f);

} // namespace vantrel::tools
