/*
 * Renders a multiband echo one pass at a time over a block. prepare sizes every line, ramp and
 * scratch buffer for the largest block and snaps the ramps to the initial settings. configure
 * turns each later settings change into ramp targets, and process renders one block. In process
 * each band is split between a bypass sum and its delay line. The lines' echoes are summed at pan
 * and level gains, then pass through saturation, high-pass, stereo width and ducking before the
 * mix with the delayed dry signal. The mix is written into the wet buffer that output() reads, and
 * prepare must run before configure or process.
 */
#include "reference/ScalarEchoStage.h"

#include <algorithm>
#include <cmath>

namespace vantrel::reference
{
void ScalarEchoStage::prepare (double rate, int maximumBlockSize, const EchoSettings& initial)
{
    sampleRate = rate;
    for (auto& line : bandDelays)
        line.prepare (sampleRate, maximumBlockSize, EchoStage::bandLineLength (sampleRate));
    dryDelay.prepare (sampleRate, maximumBlockSize);
    ducker.prepare (sampleRate);
    saturator.prepare (sampleRate, maximumBlockSize);
    // Channels 0 and 1 take the per-sample wet and dry gains while mix or output level ramps, and
    // channel 3 takes the ducker's gain.
    gainBuffer.setSize (4, maximumBlockSize);
    wetBuffer.setSize (2, maximumBlockSize);
    bypassBuffer.setSize (2, maximumBlockSize);
    // Scratch for the saturation cross-fade (plainWet, plainBand) and the bypass cross-fade
    // (directBand, shares). Everything is sized to maximumBlockSize, so process's n must not
    // exceed it.
    for (auto* buffer : { &plainWet, &plainBand, &directBand, &shares })
        buffer->setSize (2, maximumBlockSize);
    modulation.prepare (sampleRate, maximumBlockSize);
    for (auto& gain : inputGain)
        gain.reset (initial.freeze ? 0.0f : 1.0f);
    // lastHp records the cutoff the filter was last set to, so process recomputes coefficients
    // only when highPassHz changes.
    lastHp = initial.highPassHz;
    highPass.setCutoff (lastHp, sampleRate);
    highPass.reset();

    for (int b = 0; b < numBands; ++b)
    {
        bandFeedback[(size_t) b].reset (initial.feedback[(size_t) b]);
        bandLevel[(size_t) b].reset (initial.level[(size_t) b]);
        panLeft[(size_t) b].reset (initial.gainL[(size_t) b]);
        panRight[(size_t) b].reset (initial.gainR[(size_t) b]);
        // Bypass and saturation start fully on or off at share 1 or 0, and only later switches
        // cross-fade.
        bypassShare[(size_t) b].reset (initial.bypass[(size_t) b] ? 1.0f : 0.0f);
    }
    saturationShare.reset (initial.saturation ? 1.0f : 0.0f);
    saturationSettling = 0;
    mix.reset (initial.mix);
    outputDb.reset (initial.outputDb);
    width.reset (initial.width);
    // Called last, after every ramp has been reset, so the lines, dry delay and modulation take
    // their delay times, smoothing and targets from the initial settings.
    configure (initial);
}

// Switches are detected by comparing s with the stored settings, so those are overwritten only
// after the saturation, bypass and freeze comparisons.
void ScalarEchoStage::configure (const EchoSettings& s) noexcept
{
    // Processing, Ping Pong, a band's bypass and the dry path's latency
    // cross-fade over the ramp. The saturator is the engine's own; it starts
    // from silence when it was off, and settles before it is heard.
    if (s.saturation != settings.saturation)
    {
        // The saturator is reset only when its share is exactly 0. One still fading out keeps its
        // state and gets no settling.
        if (s.saturation && saturationShare.getCurrent() == 0.0f)
        {
            saturator.reset();
            // Settling holds the blend for twice the saturator's latency; a latency of 16 gives 32
            // samples before the reset saturator is mixed in. With a ramp length of 0 the switch
            // is instant and nothing settles.
            saturationSettling = s.rampLength > 0 ? 2 * saturator.latency() : 0;
        }
        // Turning saturation off drops any settling left, so the fade out starts at once.
        if (! s.saturation)
            saturationSettling = 0;
        saturationShare.setTarget (s.saturation ? 1.0f : 0.0f, s.rampLength);
    }
    for (int b = 0; b < numBands; ++b)
        if (s.bypass[(size_t) b] != settings.bypass[(size_t) b])
            bypassShare[(size_t) b].setTarget (s.bypass[(size_t) b] ? 1.0f : 0.0f, s.rampLength);
    // Freeze fades over the ramp, and never faster than the stage's shortest fade.
    const int fade = s.freeze != settings.freeze && s.rampLength > 0
                         ? std::max (s.rampLength, (int) std::lround (EchoStage::freezeFadeSeconds * sampleRate))
                         : s.rampLength;
    // fade stretches the ramp to the stage's shortest freeze fade only when freeze changes and the
    // ramp is nonzero. For example, rampLength 480 against a 2400-sample minimum fades over 2400.
    // Only freeze switching on counts as freezing.
    const bool freezing = s.freeze && ! settings.freeze;
    modulation.configure (s.modRateHz, s.modSwing, s.rampLength);
    // The stored settings are replaced only after every comparison with the old ones above.
    settings = s;
    for (int b = 0; b < numBands; ++b)
    {
        // Freezing engages within a quarter of the band's echo time.
        const int bandFade = freezing
                                 ? std::min (fade, std::max (1, (int) (s.delaySamples[(size_t) b] / 4.0f)))
                                 : fade;
        // Example of bandFade while freezing with fade 2400: a 400-sample delay gives min(2400,
        // max(1, 100)) = 100 samples, and a 2-sample delay gives max(1, 0) = 1. Unfreezing and
        // unchanged freeze use fade itself.
        inputGain[(size_t) b].setTarget (s.freeze ? 0.0f : 1.0f, bandFade);
        // While frozen, feedback targets 1 as input gain goes to 0, so the line keeps what it
        // holds and takes in nothing new.
        bandFeedback[(size_t) b].setTarget (s.freeze ? 1.0f : s.feedback[(size_t) b], bandFade);
        bandDelays[(size_t) b].setLoopFollowsOffsets (! s.freeze, bandFade);
        bandLevel[(size_t) b].setTarget (s.level[(size_t) b], s.rampLength);
        panLeft[(size_t) b].setTarget (s.gainL[(size_t) b], s.rampLength);
        panRight[(size_t) b].setTarget (s.gainR[(size_t) b], s.rampLength);
        auto& line = bandDelays[(size_t) b];
        line.smoothingSamples = s.smoothingSamples;
        line.crossfadeMode = s.crossfade;
        line.setPingPong (s.pingPong, s.rampLength);
        line.setTarget (s.delaySamples[(size_t) b]);
    }
    // Forced on every call whatever s.crossfade says, unlike the band lines, which follow the
    // setting.
    dryDelay.crossfadeMode = true;
    dryDelay.smoothingSamples = s.rampLength;
    dryDelay.setTarget (s.dryDelaySamples);
    mix.setTarget (s.mix, s.rampLength);
    outputDb.setTarget (s.outputDb, s.rampLength);
    width.setTarget (s.width, s.rampLength);
}

// Band buffers are overwritten: each is scaled by its shares and input gain, handed to its line,
// and the echo is read back from the same buffers. The dry channels go through the dry delay
// first, so ducking and the dry share both use the delayed dry signal.
void ScalarEchoStage::process (float* dryL, float* dryR, const BandOutputs& bands, int n) noexcept
{
    dryDelay.process (dryL, dryR, n, 0.0f);

    // Both sums are cleared because every band only adds into them.
    wetBuffer.clear (0, n);
    bypassBuffer.clear (0, n);
    // Offsets for the whole block are generated once, before any band reads them through
    // offsets(b).
    modulation.generate (n);


    // While Processing cross-fades, the lines read ahead for saturation and
    // give their plain echoes too.
    const bool blending = saturationShare.isRamping() || saturationSettling > 0;
    // Cleared every block so that a stale sum is never blended when saturation starts to
    // cross-fade.
    plainWet.clear (0, n);

    for (int b = 0; b < numBands; ++b)
    {
        float* bandL = bands[(size_t) b][0];
        float* bandR = bands[(size_t) b][1];
        auto& share = bypassShare[(size_t) b];

        // A band fully in bypass skips its line entirely. Its line, input gain, level and pan
        // ramps stand still until it leaves bypass.
        if (! share.isRamping() && share.getCurrent() == 1.0f)
        {
            bypassBuffer.addFrom (0, 0, bandL, n);
            bypassBuffer.addFrom (1, 0, bandR, n);
            continue;
        }

        // Moving in or out of bypass: the band itself at its share, the echo
        // (and what the line writes) at the rest.
        const bool moving = share.isRamping();
        // shares is scratch reused by every band: channel 0 holds the per-sample bypass share,
        // channel 1 its complement.
        float* bypassed = shares.getWritePointer (0);
        float* echo = shares.getWritePointer (1);
        if (moving)
        {
            // The full band is kept in directBand before bandL and bandR are scaled in place,
            // because the bypass path needs it unscaled.
            directBand.copyFrom (0, 0, bandL, n);
            directBand.copyFrom (1, 0, bandR, n);
            for (int i = 0; i < n; ++i)
            {
                bypassed[i] = share.next();
                // A share of 0.25 sends 0.25 of the band to bypass and 0.75 to the line, and the
                // two always sum to 1.
                echo[i] = 1.0f - bypassed[i];
                bandL[i] *= echo[i];
                bandR[i] *= echo[i];
            }
        }

        // The band's input gain (0 while frozen).
        for (int i = 0; i < n; ++i)
        {
            // Input gain comes after the bypass split, so freezing silences only what reaches the
            // line, not the bypassed share.
            const float g = inputGain[(size_t) b].next();
            bandL[i] *= g;
            bandR[i] *= g;
        }
        auto& line = bandDelays[(size_t) b];
        line.readOffsets = modulation.offsets (b);
        // The read-ahead equals the saturator's latency, so saturated echoes land where the plain
        // ones would. plainBand receives the read without that advance.
        line.outputAdvance = settings.saturation || blending ? saturator.latency() : 0;
        // While bypass moves, the loop's feedback is scaled per sample by the echo share.
        line.feedbackScale = moving ? echo : nullptr;
        line.unadvancedLeft = blending ? plainBand.getWritePointer (0) : nullptr;
        line.unadvancedRight = blending ? plainBand.getWritePointer (1) : nullptr;
        line.process (bandL, bandR, n, bandFeedback[(size_t) b]);
        // These pointers are cleared after use because they point at scratch that the next band
        // reuses.
        line.feedbackScale = nullptr;
        line.unadvancedLeft = line.unadvancedRight = nullptr;

        // Each echo at its pan gain times its level (times its share), sample
        // by sample; a pan that moves does so along its ramp.
        auto& levelRamp = bandLevel[(size_t) b];
        auto &left = panLeft[(size_t) b], &right = panRight[(size_t) b];
        // A still pan is read with getCurrent and never stepped, while level below is stepped on
        // every sample.
        const bool panMoves = left.isRamping() || right.isRamping();
        float* wetL = wetBuffer.getWritePointer (0);
        float* wetR = wetBuffer.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            // For example, level 0.8 at echo share 0.75 gives 0.6.
            const float g = moving ? levelRamp.next() * echo[i] : levelRamp.next();
            const float pl = panMoves ? left.next() : left.getCurrent();
            const float pr = panMoves ? right.next() : right.getCurrent();
            const float gl = pl * g, gr = pr * g;
            wetL[i] += bandL[i] * gl;
            wetR[i] += bandR[i] * gr;
            if (blending)
            {
                // plainWet takes the same gains as the wet sum, so when blended the two differ
                // only by saturation.
                plainWet.getWritePointer (0)[i] += plainBand.getSample (0, i) * gl;
                plainWet.getWritePointer (1)[i] += plainBand.getSample (1, i) * gr;
            }
            if (moving)
            {
                // The bypassed share goes into bypassBuffer, which skips saturation, high-pass,
                // width and ducking but still takes the wet gain below.
                bypassBuffer.getWritePointer (0)[i] += directBand.getSample (0, i) * bypassed[i];
                bypassBuffer.getWritePointer (1)[i] += directBand.getSample (1, i) * bypassed[i];
            }
        }
    }

    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);

    if (blending)
    {
        // The saturated echoes, lined up with the plain ones, cross-fade with them once settled.
        saturator.process (wetL, wetR, n);
        for (int i = 0; i < n; ++i)
        {
            float w;
            // Settling holds the share instead of stepping it; just after switching on that share
            // is 0, so only plain echoes are heard. With 32 settling samples left in a 512-sample
            // block, the first 32 hold and the rest step the ramp.
            if (saturationSettling > 0)
            {
                --saturationSettling;
                w = saturationShare.getCurrent();
            }
            else
            {
                w = saturationShare.next();
            }
            // Linear blend: w = 0.25 with plain 0.4 and saturated 0.8 gives 0.4 + 0.25 × 0.4 =
            // 0.5.
            wetL[i] = plainWet.getSample (0, i) + w * (wetL[i] - plainWet.getSample (0, i));
            wetR[i] = plainWet.getSample (1, i) + w * (wetR[i] - plainWet.getSample (1, i));
        }
    }
    else if (settings.saturation)
    {
        // Steady saturation needs no plain copy, because the lines already read ahead by the
        // latency.
        saturator.process (wetL, wetR, n);
    }

    // Cutoff changes are applied here rather than in configure, once per change.
    if (settings.highPassHz != lastHp)
    {
        highPass.setCutoff (settings.highPassHz, sampleRate);
        lastHp = settings.highPassHz;
    }
    highPass.process (wetL, wetR, n);

    if (width.isRamping())
    {
        for (int i = 0; i < n; ++i)
        {
            const float w = width.next();
            // Mid/side width: w = 1 leaves L and R as they are and w = 0 gives mono. L = 1 and R =
            // 0 at w = 0.5 give mid 0.5 and side 0.25, hence 0.75 and 0.25.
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

    // When the ducker is not idle it derives a per-sample gain from the delayed dry signal and
    // scales only the wet sum, not the bypass share.
    if (! ducker.isIdle (settings.duck))
    {
        float* duckGain = gainBuffer.getWritePointer (3);
        ducker.process (dryL, dryR, duckGain, n, settings.duck);
        juce::FloatVectorOperations::multiply (wetL, duckGain, n);
        juce::FloatVectorOperations::multiply (wetR, duckGain, n);
    }

    // y aliases wetBuffer, so the final mix lands where output() reads it.
    float* y[2] = { wetL, wetR };
    const float* dry[2] = { dryL, dryR };
    if (mix.isRamping() || outputDb.isRamping())
    {
        float* wetGain = gainBuffer.getWritePointer (0);
        float* dryGain = gainBuffer.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            // dB to gain runs per sample only while a ramp moves. Output −6 dB with mix 0.25 gives
            // g ≈ 0.501, a wet gain of ≈ 0.125 and a dry gain of ≈ 0.376.
            const float g = std::pow (10.0f, outputDb.next() / 20.0f);
            const float m = mix.next();
            wetGain[i] = g * m;
            dryGain[i] = g * (1.0f - m);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* bypass = bypassBuffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                y[ch][i] = (y[ch][i] + bypass[i]) * wetGain[i] + dry[ch][i] * dryGain[i];
        }
    }
    else
    {
        const float outputGain = std::pow (10.0f, outputDb.getCurrent() / 20.0f);
        const float wetGain = outputGain * mix.getCurrent();
        const float dryGain = outputGain * (1.0f - mix.getCurrent());
        for (int ch = 0; ch < 2; ++ch)
        {
            // Same formula as the ramping branch, with constant gains applied as vector
            // operations.
            juce::FloatVectorOperations::add (y[ch], bypassBuffer.getReadPointer (ch), n);
            juce::FloatVectorOperations::multiply (y[ch], wetGain, n);
            juce::FloatVectorOperations::addWithMultiply (y[ch], dry[ch], dryGain, n);
        }
    }
}

} // namespace vantrel::reference
