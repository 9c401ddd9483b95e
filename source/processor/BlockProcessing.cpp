#include "processor/VantrelProcessor.h"

#include "processor/BandShares.h"
#include "processor/EchoTime.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{
namespace
{
    // Reference pitch of the tonal mode (C5), in Hz.
    constexpr double tonalReference = 523.2511;
    // In tonal mode with release, every band decays to the feedback factor in this time.
    constexpr float releaseTime = 0.1814f;

    // Automation ramps last the host block, and at least this long.
    constexpr double minimumRampSeconds = 0.02;

    // Replaces every sample that is not a real signal by silence: NaN,
    // infinities, and finite values beyond VantrelProcessor::maxInputLevel
    // (the comparison is false for NaN).
    inline void silenceUnplayable (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            samples[i] = std::abs (samples[i]) <= VantrelProcessor::maxInputLevel ? samples[i] : 0.0f;
    }
} // namespace

void VantrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Playing again ends a restore: a program chosen from now on is the user's.
    if (restoredProgram.load (std::memory_order_relaxed) != noProgram)
        restoredProgram.store (noProgram, std::memory_order_relaxed);

    if (silentForRate)
    {
        buffer.clear();
        return;
    }

    if (getTotalNumInputChannels() <= 0 || buffer.getNumChannels() <= 0)
        return;

    // New values ramp in over the host block (at least 20 ms), and switches
    // cross-fade over as long; the first block after preparation starts
    // where the parameters are.
    const int total = buffer.getNumSamples();
    const int rampLength = rampsStarted ? std::max (total, (int) std::lround (minimumRampSeconds * sampleRate)) : 0;
    rampsStarted = true;

    const int mode = (int) raw (RawParam::filter);
    if (mode != lastFilterMode)
        applyFilterMode (mode, rampLength);

    bool fromHost = false;
    const double bpm = currentTempo (&fromHost);
    lastTempo.store (bpm);
    tempoFromHost.store (fromHost);
    echoes.configure (currentEchoSettings (rampLength, bpm));

    for (int offset = 0; offset < total;)
    {
        const int n = std::min (total - offset, blockSize);
        processChunk (buffer, offset, n);
        offset += n;
    }
    noteParameterValues();
}

EchoSettings VantrelProcessor::currentEchoSettings (int rampLength, double bpm) const noexcept
{
    CurveSet::Morphed morphed;
    curves.evaluateMorph (raw (RawParam::morph), morphed);
    const auto& delayCurve = morphed[(size_t) CurveKind::Delay];
    const auto& panCurve = morphed[(size_t) CurveKind::Pan];
    const auto& levelCurve = morphed[(size_t) CurveKind::Level];
    const auto& decayCurve = morphed[(size_t) CurveKind::Decay];

    const float scale = raw (RawParam::scale) / 100.0f;
    const bool tonal = raw (RawParam::tonal) > 0.5f;
    const bool release = raw (RawParam::release) > 0.5f;
    const float feedback = raw (RawParam::feedback) / 100.0f * 0.95f;
    const float modDepth = raw (RawParam::modDepth) / 100.0f;

    EchoTime echoTime;
    echoTime.scale = scale;
    echoTime.warp = raw (RawParam::warp) > 0.5f;
    echoTime.sync = (int) raw (RawParam::sync);
    echoTime.feel = (int) raw (RawParam::syncFeel);
    echoTime.bpm = bpm;

    EchoSettings s;
    for (int b = 0; b < numBands; ++b)
    {
        const float g = delayCurve[(size_t) b];

        float seconds;
        if (tonal)
        {
            const double semitones = ((2.0 * g - 1.0) * 24.0 + 48.0 * scale) / 12.0;
            seconds = (float) (1.0 / (tonalReference * std::pow (2.0, semitones)));
        }
        else
        {
            seconds = echoTime.secondsFor (g);
        }

        const float d = std::max (1.0f, std::floor ((float) sampleRate * seconds + 0.001f));
        s.delaySamples[(size_t) b] = d;

        const float u = 2.0f * panCurve[(size_t) b] - 1.0f;
        s.gainL[(size_t) b] = u < 0.0f ? 1.0f + u : 1.0f;
        s.gainR[(size_t) b] = u > 0.0f ? 1.0f - u : 1.0f;

        // Each band takes its Decay share of the feedback, on top of the
        // tonal release's per-band decay.
        const float bandFeedback = (tonal && release) ? std::pow (feedback, std::max (1.0f, d) / (float) sampleRate / releaseTime)
                                                      : feedback;
        s.feedback[(size_t) b] = BandShares::bandFeedback (bandFeedback, decayCurve[(size_t) b]);
        s.level[(size_t) b] = BandShares::levelGain (levelCurve[(size_t) b]);
        s.modSwing[(size_t) b] = BandModulation::swingSamples (modDepth, d, sampleRate);
        s.bypass[(size_t) b] = curves.getBandState (b) == BandState::Bypass;
    }

    s.smoothingSamples = std::max (0, (int) ((double) raw (RawParam::smoothing) / 1000.0 * sampleRate));
    s.crossfade = raw (RawParam::inKey) > 0.5f;
    s.pingPong = raw (RawParam::pingPong) > 0.5f;
    s.saturation = raw (RawParam::processing) > 0.5f;
    s.dryDelaySamples = (float) currentLatency();
    s.highPassHz = raw (RawParam::hp);
    s.mix = raw (RawParam::mix) / 100.0f;
    s.outputDb = raw (RawParam::output);
    s.width = raw (RawParam::width) / 100.0f;
    s.duck = raw (RawParam::duck) / 100.0f;
    s.modRateHz = raw (RawParam::modRate);
    s.freeze = raw (RawParam::freeze) > 0.5f;
    s.rampLength = rampLength;
    return s;
}

double VantrelProcessor::currentTempo (bool* fromHost) const noexcept
{
    // The host's tempo when it gives one, within what sync supports.
    if (fromHost != nullptr)
        *fromHost = false;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            {
                if (fromHost != nullptr)
                    *fromHost = true;
                return juce::jlimit (minTempo, maxTempo, *bpm);
            }
    return juce::jlimit (minTempo, maxTempo, hostlessTempo.load());
}

void VantrelProcessor::processChunk (juce::AudioBuffer<float>& buffer, int offset, int n) noexcept
{
    const int numIn = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const float* inL = buffer.getReadPointer (0, offset);
    const float* inR = numIn >= 2 ? buffer.getReadPointer (1, offset) : inL;

    // The input goes on as a copy in which samples that are not finite, or
    // beyond +60 dBFS, are silence: one NaN or infinity from upstream would
    // otherwise stay in the splitter's filters and the delay lines until the
    // next preparation, and a huge finite value would overflow their sums into
    // the same. Within that bound no stage can overflow. The dry path, the
    // splitter and the wave display all read this copy.
    float* dryL = dryBuffer.getWritePointer (0);
    float* dryR = dryBuffer.getWritePointer (1);
    juce::FloatVectorOperations::copy (dryL, inL, n);
    juce::FloatVectorOperations::copy (dryR, inR, n);
    silenceUnplayable (dryL, n);
    silenceUnplayable (dryR, n);

    // Input peak for the editor's wave display: value first, then the index.
    const auto rangeL = juce::FloatVectorOperations::findMinAndMax (dryL, n);
    const float peakL = std::max (std::abs (rangeL.getStart()), std::abs (rangeL.getEnd()));
    const int peakSlot = inputPeakIndex.load();
    inputPeaks[(size_t) peakSlot].store (peakL);
    inputPeakIndex.store ((peakSlot + 1) % numInputPeaks);

    // Silent input to an engine that holds nothing: it rests until sound
    // comes back (or a band's bypass changes, which can bring back what a
    // bypassed line held).
    const auto rangeR = juce::FloatVectorOperations::findMinAndMax (dryR, n);
    const float peak = std::max ({ peakL, std::abs (rangeR.getStart()), std::abs (rangeR.getEnd()) });
    const bool silentInput = peak <= EchoStage::silenceLevel;
    if (resting && silentInput && ! echoes.bypassChanged() && restingAllowed.load (std::memory_order_relaxed))
    {
        echoes.skip (n);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, offset, n);
        return;
    }
    resting = false;

    splitter.split (dryL, dryR, n, bandBuffers);
    echoes.process (dryL, dryR, bandOutputsOf (bandBuffers), n, silentInput);
    quietSamples = silentInput && echoes.wasQuiet() ? std::min (quietSamples + n, echoes.quietSpan()) : 0;
    if (quietSamples >= echoes.quietSpan() && restingAllowed.load (std::memory_order_relaxed))
        resting = true;

    const float* wetL = echoes.output (0);
    const float* wetR = echoes.output (1);

    const int numOut = buffer.getNumChannels();
    if (numOut == 1)
    {
        float* out = buffer.getWritePointer (0, offset);
        for (int i = 0; i < n; ++i)
            out[i] = 0.5f * (wetL[i] + wetR[i]);
    }
    else
    {
        buffer.copyFrom (0, offset, wetL, n);
        for (int ch = 1; ch < numOut; ++ch)
            buffer.copyFrom (ch, offset, wetR, n);
    }
}

} // namespace vantrel
