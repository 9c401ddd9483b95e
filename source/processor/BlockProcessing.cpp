#include "processor/VantrelProcessor.h"

#include "processor/EchoTime.h"

#include <cmath>

namespace vantrel
{
namespace
{
    // Reference pitch of the tonal mode (C5), in Hz.
    constexpr double tonalReference = 523.2511;
    // In tonal mode with release, every band decays to the feedback factor in this time.
    constexpr float releaseTime = 0.1814f;

    // tanh(0.3): keeps silence silent through the saturator's bias.
    const float saturationOffset = std::tanh (0.3f);

    inline float saturate (float x) noexcept
    {
        return (std::tanh (4.0f * x + 0.3f) - saturationOffset + 0.15f * std::sin (12.0f * x)) * 0.35147f;
    }

    // Automation ramps last the host block, and at least this long.
    constexpr double minimumRampSeconds = 0.02;

    // Replaces every sample that is not finite (NaN or infinite) by silence.
    inline void silenceNonFinite (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
} // namespace

void VantrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (silentForRate)
    {
        buffer.clear();
        return;
    }

    if (getTotalNumInputChannels() <= 0 || buffer.getNumChannels() <= 0)
        return;

    const int mode = (int) raw (RawParam::filter);
    if (mode != lastFilterMode)
        applyFilterMode (mode);

    std::array<float, numBands> delayCurve {}, panCurve {};
    curves.evaluateMorph (raw (RawParam::morph), delayCurve, panCurve);

    const float scale = raw (RawParam::scale) / 100.0f;
    const bool tonal = raw (RawParam::tonal) > 0.5f;
    const bool release = raw (RawParam::release) > 0.5f;
    const float feedback = raw (RawParam::feedback) / 100.0f * 0.95f;

    EchoTime echoTime;
    echoTime.scale = scale;
    echoTime.warp = raw (RawParam::warp) > 0.5f;
    echoTime.sync = (int) raw (RawParam::sync);
    echoTime.feel = (int) raw (RawParam::syncFeel);
    echoTime.bpm = currentTempo();
    lastTempo.store (echoTime.bpm);

    // New values ramp in over the host block (at least 20 ms); the first block
    // after preparation starts where the parameters are.
    const int total = buffer.getNumSamples();
    const int rampLength = rampsStarted ? std::max (total, (int) std::lround (minimumRampSeconds * sampleRate)) : 0;
    rampsStarted = true;
    const int smoothingSamples = std::max (0, (int) ((double) raw (RawParam::smoothing) / 1000.0 * sampleRate));
    const bool crossfade = raw (RawParam::inKey) > 0.5f;
    const bool pingPong = raw (RawParam::pingPong) > 0.5f;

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

        const float u = 2.0f * panCurve[(size_t) b] - 1.0f;
        bandGainL[(size_t) b] = u < 0.0f ? 1.0f + u : 1.0f;
        bandGainR[(size_t) b] = u > 0.0f ? 1.0f - u : 1.0f;

        bandFeedback[(size_t) b].setTarget ((tonal && release)
                                                ? std::pow (feedback, std::max (1.0f, d) / (float) sampleRate / releaseTime)
                                                : feedback,
                                            rampLength);

        auto& line = bandDelays[(size_t) b];
        line.smoothingSamples = smoothingSamples;
        line.crossfadeMode = crossfade;
        line.pingPong = pingPong;
        line.setTarget (d);
    }

    dryDelay.crossfadeMode = false;
    dryDelay.setTarget ((float) currentLatency());

    mix.setTarget (raw (RawParam::mix) / 100.0f, rampLength);
    outputDb.setTarget (raw (RawParam::output), rampLength);
    width.setTarget (raw (RawParam::width) / 100.0f, rampLength);
    duckAmount = raw (RawParam::duck) / 100.0f;

    for (int offset = 0; offset < total;)
    {
        const int n = std::min (total - offset, blockSize);
        processChunk (buffer, offset, n);
        offset += n;
    }
}

double VantrelProcessor::currentTempo() const noexcept
{
    // The host's tempo when it gives one, within what sync supports.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
                return juce::jlimit (minTempo, maxTempo, *bpm);
    return juce::jlimit (minTempo, maxTempo, hostlessTempo.load());
}

void VantrelProcessor::processChunk (juce::AudioBuffer<float>& buffer, int offset, int n) noexcept
{
    const int numIn = std::min (getTotalNumInputChannels(), buffer.getNumChannels());
    const float* inL = buffer.getReadPointer (0, offset);
    const float* inR = numIn >= 2 ? buffer.getReadPointer (1, offset) : inL;

    // The input goes on as a copy in which samples that are not finite are
    // silence: one NaN or infinity from upstream would otherwise stay in the
    // splitter's filters and the delay lines until the next preparation. The
    // dry path, the splitter and the wave display all read this copy.
    float* dryL = dryBuffer.getWritePointer (0);
    float* dryR = dryBuffer.getWritePointer (1);
    juce::FloatVectorOperations::copy (dryL, inL, n);
    juce::FloatVectorOperations::copy (dryR, inR, n);
    silenceNonFinite (dryL, n);
    silenceNonFinite (dryR, n);

    // Input peak for the editor's wave display: value first, then the index.
    const auto range = juce::FloatVectorOperations::findMinAndMax (dryL, n);
    const int peakSlot = inputPeakIndex.load();
    inputPeaks[(size_t) peakSlot].store (std::max (std::abs (range.getStart()), std::abs (range.getEnd())));
    inputPeakIndex.store ((peakSlot + 1) % numInputPeaks);

    splitter.split (dryL, dryR, n, bandBuffers);

    // Dry path, delayed by the splitter's latency so it lines up with the bands.
    dryDelay.process (dryL, dryR, n, 0.0f);

    wetBuffer.clear (0, n);
    bypassBuffer.clear (0, n);

    for (int b = 0; b < numBands; ++b)
    {
        auto& band = bandBuffers[(size_t) b];

        if (curves.getBandState (b) == BandState::Bypass)
        {
            bypassBuffer.addFrom (0, 0, band, 0, 0, n);
            bypassBuffer.addFrom (1, 0, band, 1, 0, n);
            continue;
        }

        bandDelays[(size_t) b].process (band.getWritePointer (0), band.getWritePointer (1), n,
                                        bandFeedback[(size_t) b]);
        wetBuffer.addFrom (0, 0, band, 0, 0, n, bandGainL[(size_t) b]);
        wetBuffer.addFrom (1, 0, band, 1, 0, n, bandGainR[(size_t) b]);
    }

    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);

    if (raw (RawParam::processing) > 0.5f)
    {
        for (int i = 0; i < n; ++i)
        {
            wetL[i] = saturate (wetL[i]);
            wetR[i] = saturate (wetR[i]);
        }
    }

    const float hp = raw (RawParam::hp);
    if (hp != lastHp)
    {
        highPass.setCutoff (hp, sampleRate);
        lastHp = hp;
    }
    highPass.process (wetL, wetR, n);

    if (width.isRamping())
    {
        for (int i = 0; i < n; ++i)
        {
            const float w = width.next();
            const float mid = (wetL[i] + wetR[i]) / 2.0f;
            const float side = (wetL[i] - wetR[i]) / 2.0f * w;
            wetL[i] = mid + side;
            wetR[i] = mid - side;
        }
    }
    else if (const float w = width.getCurrent(); w != 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const float mid = (wetL[i] + wetR[i]) / 2.0f;
            const float side = (wetL[i] - wetR[i]) / 2.0f * w;
            wetL[i] = mid + side;
            wetR[i] = mid - side;
        }
    }

    // Ducking turns the echoes down while the input, as it plays now (the
    // latency-aligned dry signal), is loud.
    if (! ducker.isIdle (duckAmount))
    {
        float* duckGain = gainBuffer.getWritePointer (3);
        ducker.process (dryL, dryR, duckGain, n, duckAmount);
        juce::FloatVectorOperations::multiply (wetL, duckGain, n);
        juce::FloatVectorOperations::multiply (wetR, duckGain, n);
    }

    // y = G (mix (wet + bypass) + (1 - mix) dry)
    float* y[2] = { wetL, wetR };
    if (mix.isRamping() || outputDb.isRamping())
    {
        float* wetGain = gainBuffer.getWritePointer (0);
        float* dryGain = gainBuffer.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            const float g = std::pow (10.0f, outputDb.next() / 20.0f);
            const float m = mix.next();
            wetGain[i] = g * m;
            dryGain[i] = g * (1.0f - m);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* dry = dryBuffer.getReadPointer (ch);
            const float* bypass = bypassBuffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                y[ch][i] = (y[ch][i] + bypass[i]) * wetGain[i] + dry[i] * dryGain[i];
        }
    }
    else
    {
        const float outputGain = std::pow (10.0f, outputDb.getCurrent() / 20.0f);
        const float wetGain = outputGain * mix.getCurrent();
        const float dryGain = outputGain * (1.0f - mix.getCurrent());
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::FloatVectorOperations::add (y[ch], bypassBuffer.getReadPointer (ch), n);
            juce::FloatVectorOperations::multiply (y[ch], wetGain, n);
            juce::FloatVectorOperations::addWithMultiply (y[ch], dryBuffer.getReadPointer (ch), dryGain, n);
        }
    }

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
