#include "dsp/EchoStage.h"

#include "dsp/SimdClones.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{
namespace
{
    // These few loops are written out rather than taken from
    // juce::FloatVectorOperations: compiled with the AVX2 and AVX-512 clones
    // they make the whole stage 10 to 20 % cheaper than the framework's SSE
    // versions, with the same arithmetic.

    // sum += band * gain: the panned echo of one band, or a bypassed band at
    // gain 1 (exact), added to its sum.
    VANTREL_SIMD_CLONES
    void addScaled (float* __restrict sum, const float* __restrict band, float gain, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            sum[i] += band[i] * gain;
    }

    // sum += band * gain * level: an echo whose level moves sample by sample.
    VANTREL_SIMD_CLONES
    void addScaled (float* __restrict sum, const float* __restrict band, float gain, const float* __restrict level,
                    int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            sum[i] += band[i] * (gain * level[i]);
    }

    // Mid/side width on both channels, with the width given per sample.
    VANTREL_SIMD_CLONES
    void applyWidth (float* __restrict left, float* __restrict right, const float* __restrict w, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float mid = (left[i] + right[i]) / 2.0f;
            const float side = (left[i] - right[i]) / 2.0f * w[i];
            left[i] = mid + side;
            right[i] = mid - side;
        }
    }

    // y = (wet + bypassed) * wetGain + dry * dryGain, gains per sample.
    VANTREL_SIMD_CLONES
    void mixSamples (float* __restrict y, const float* __restrict bypassed, const float* __restrict dry,
                     const float* __restrict wetGain, const float* __restrict dryGain, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            y[i] = (y[i] + bypassed[i]) * wetGain[i] + dry[i] * dryGain[i];
    }

    // The same with gains that hold still over the block.
    VANTREL_SIMD_CLONES
    void mixSamples (float* __restrict y, const float* __restrict bypassed, const float* __restrict dry,
                     float wetGain, float dryGain, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            y[i] = (y[i] + bypassed[i]) * wetGain + dry[i] * dryGain;
    }

    // True when no sample of either buffer is above a level in magnitude
    // (NaN counts as below). Written as an or of comparisons, which runs in
    // vector lanes: a running maximum does not, and watching 16 bands for
    // quiet that way cost more than playing them.
    VANTREL_SIMD_CLONES
    bool staysWithin (const float* __restrict x, const float* __restrict y, int n, float level) noexcept
    {
        int above = 0;
        for (int i = 0; i < n; ++i)
            above |= (std::abs (x[i]) > level ? 1 : 0) | (std::abs (y[i]) > level ? 1 : 0);
        return above == 0;
    }

    VANTREL_SIMD_CLONES
    void multiplyBy (float* __restrict x, const float* __restrict gain, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] *= gain[i];
    }
} // namespace

int EchoStage::bandLineLength (double rate) noexcept
{
    const double counted = rate > 0.0 ? std::min (rate, 192000.0) : 0.0;
    return std::max (1 << 18, (int) std::ceil (minimumLongestEcho * counted) + 8);
}

void EchoStage::prepare (double rate, int maximumBlockSize, const EchoSettings& initial)
{
    sampleRate = rate;
    const int block = std::max (1, maximumBlockSize);

    for (auto& line : bandLines)
        line.prepare (sampleRate, block, bandLineLength (sampleRate));
    dryLine.prepare (sampleRate, block);
    ducker.prepare (sampleRate);
    saturator.prepare (sampleRate, block);

    for (auto* buffers : { &wet, &bypassed, &plainWet, &plainBand, &directBand })
        for (auto& channel : *buffers)
            channel.assign ((size_t) block, 0.0f);
    modulation.prepare (sampleRate, block);
    freezeFade = (int) std::lround (freezeFadeSeconds * sampleRate);

    for (auto* buffer : { &wetGain, &dryGain, &duckGain, &levelGain, &inputGains, &echoShare, &bypassGain, &panGainLeft, &panGainRight })
        buffer->assign ((size_t) block, 0.0f);

    reset (initial);
}

void EchoStage::reset (const EchoSettings& current) noexcept
{
    for (auto& line : bandLines)
        line.reset();
    dryLine.reset();
    ducker.reset();
    saturator.reset();
    modulation.reset();
    for (auto* buffers : { &wet, &bypassed })
        for (auto& channel : *buffers)
            std::fill (channel.begin(), channel.end(), 0.0f);
    quiet = false;

    for (auto& gain : inputGain)
        gain.reset (current.freeze ? 0.0f : 1.0f);
    highPassHz = current.highPassHz;
    highPass.setCutoff (highPassHz, sampleRate);
    highPass.reset();

    for (int b = 0; b < numBands; ++b)
    {
        feedback[(size_t) b].reset (current.feedback[(size_t) b]);
        level[(size_t) b].reset (current.level[(size_t) b]);
        panLeft[(size_t) b].reset (current.gainL[(size_t) b]);
        panRight[(size_t) b].reset (current.gainR[(size_t) b]);
        bypassShare[(size_t) b].reset (current.bypass[(size_t) b] ? 1.0f : 0.0f);
    }
    saturationShare.reset (current.saturation ? 1.0f : 0.0f);
    saturationSettling = 0;
    mix.reset (current.mix);
    outputDb.reset (current.outputDb);
    width.reset (current.width);
    // With a ramp length of 0 every setting applies at once.
    configure (current);
}

void EchoStage::configure (const EchoSettings& s) noexcept
{
    bypassMoved = s.bypass != settings.bypass;
    // Freezing and letting go fade over the ramp, and never faster than freezeFade.
    const bool freezeMoves = s.freeze != settings.freeze;
    const int fadeLength = freezeMoves && s.rampLength > 0 ? std::max (s.rampLength, freezeFade) : s.rampLength;
    modulation.configure (s.modRateHz, s.modSwing, s.rampLength);

    // Switches cross-fade over the ramp: Processing, Ping Pong, a band's
    // bypass and (in the dry path) the split's latency.
    const int switchFade = s.rampLength;
    if (s.saturation != settings.saturation)
    {
        // Saturation starts from silence when it was off, and settles
        // before it is heard; switched back during a fade, it turns round.
        if (s.saturation && saturationShare.getCurrent() == 0.0f)
        {
            saturator.reset();
            saturationSettling = switchFade > 0 ? 2 * saturator.latency() : 0;
        }
        if (! s.saturation)
            saturationSettling = 0;
        saturationShare.setTarget (s.saturation ? 1.0f : 0.0f, switchFade);
    }
    for (int b = 0; b < numBands; ++b)
        if (s.bypass[(size_t) b] != settings.bypass[(size_t) b])
            bypassShare[(size_t) b].setTarget (s.bypass[(size_t) b] ? 1.0f : 0.0f, switchFade);

    settings = s;
    for (int b = 0; b < numBands; ++b)
    {
        // Frozen, every line loops at unity, fading there as the input fades
        // out: within a quarter of the echo time, so that the loop is what the line
        // held, not many passes of a fading input.
        const int bandFade = freezeMoves && s.freeze
                                 ? std::min (fadeLength, std::max (1, (int) (s.delaySamples[(size_t) b] / 4.0f)))
                                 : fadeLength;
        inputGain[(size_t) b].setTarget (s.freeze ? 0.0f : 1.0f, bandFade);
        feedback[(size_t) b].setTarget (s.freeze ? 1.0f : s.feedback[(size_t) b], bandFade);
        level[(size_t) b].setTarget (s.level[(size_t) b], s.rampLength);
        panLeft[(size_t) b].setTarget (s.gainL[(size_t) b], s.rampLength);
        panRight[(size_t) b].setTarget (s.gainR[(size_t) b], s.rampLength);
        auto& line = bandLines[(size_t) b];
        line.setLoopFollowsOffsets (! s.freeze, bandFade);
        line.smoothingSamples = s.smoothingSamples;
        line.crossfadeMode = s.crossfade;
        line.setPingPong (s.pingPong, switchFade);
        line.setTarget (s.delaySamples[(size_t) b]);
    }
    // The dry path moves to a new latency by cross-fading, not at once.
    dryLine.crossfadeMode = true;
    dryLine.smoothingSamples = switchFade;
    dryLine.setTarget (s.dryDelaySamples);
    mix.setTarget (s.mix, s.rampLength);
    outputDb.setTarget (s.outputDb, s.rampLength);
    width.setTarget (s.width, s.rampLength);

    if (s.highPassHz != highPassHz)
    {
        highPass.setCutoff (s.highPassHz, sampleRate);
        highPassHz = s.highPassHz;
    }
}

void EchoStage::process (float* dryL, float* dryR, const BandOutputs& bands, int n, bool watchForQuiet) noexcept
{
    // The dry path, delayed by the split's latency so it lines up with the bands.
    dryLine.process (dryL, dryR, n, 0.0f);

    quiet = watchForQuiet;
    sumBands (bands, n, watchForQuiet);
    shapeWet (wet[0].data(), wet[1].data(), dryL, dryR, n);
    mixWithDry (dryL, dryR, n);

    if (watchForQuiet)
        quiet = quiet && ducker.isSettled() && staysWithin (wet[0].data(), wet[1].data(), n, silenceLevel);
}

bool EchoStage::isHeld (int band) const noexcept
{
    const auto& share = bypassShare[(size_t) band];
    return ! share.isRamping() && share.getCurrent() == 1.0f;
}

void EchoStage::skip (int n) noexcept
{
    dryLine.skip (n);
    for (int b = 0; b < numBands; ++b)
    {
        // A bypassed line is not stepped while playing either.
        if (isHeld (b))
            continue;
        bandLines[(size_t) b].skip (n);
        feedback[(size_t) b].skip (n);
        level[(size_t) b].skip (n);
        panLeft[(size_t) b].skip (n);
        panRight[(size_t) b].skip (n);
        bypassShare[(size_t) b].skip (n);
        inputGain[(size_t) b].skip (n);
    }
    saturationShare.skip (std::max (0, n - saturationSettling));
    saturationSettling = std::max (0, saturationSettling - n);
    modulation.skip (n);

    mix.skip (n);
    outputDb.skip (n);
    width.skip (n);
    std::fill_n (wet[0].data(), n, 0.0f);
    std::fill_n (wet[1].data(), n, 0.0f);
}

void EchoStage::sumBands (const BandOutputs& bands, int n, bool watchForQuiet) noexcept
{
    std::fill_n (wet[0].data(), n, 0.0f);
    std::fill_n (wet[1].data(), n, 0.0f);
    std::fill_n (bypassed[0].data(), n, 0.0f);
    std::fill_n (bypassed[1].data(), n, 0.0f);

    modulation.generate (n);

    // While Processing cross-fades, the lines read ahead for saturation and
    // give their plain echoes as well.
    const bool blending = processingMoves();
    const int advance = settings.saturation || blending ? saturator.latency() : 0;
    if (blending)
    {
        std::fill_n (plainWet[0].data(), n, 0.0f);
        std::fill_n (plainWet[1].data(), n, 0.0f);
    }

    for (int b = 0; b < numBands; ++b)
    {
        float* bandL = bands[(size_t) b][0];
        float* bandR = bands[(size_t) b][1];
        auto& line = bandLines[(size_t) b];
        auto& share = bypassShare[(size_t) b];

        // What enters a line and what it gives back are both watched: a line
        // written with nothing but silence all round holds nothing.
        if (watchForQuiet)
            quiet = quiet && staysWithin (bandL, bandR, n, silenceLevel);

        if (isHeld (b))
        {
            addScaled (bypassed[0].data(), bandL, 1.0f, n);
            addScaled (bypassed[1].data(), bandR, 1.0f, n);
            continue;
        }

        // A band moving in or out of bypass plays both ways: its echo at
        // 1 - share and the band itself at share. The line's writes (input
        // and feedback) fade with its echo, so that what it holds fades out
        // as it leaves and in as it comes back, with no step where the two meet.
        const bool moving = share.isRamping();
        float* echo = echoShare.data();
        float* w = bypassGain.data();
        if (moving)
        {
            std::copy_n (bandL, n, directBand[0].data());
            std::copy_n (bandR, n, directBand[1].data());
            for (int i = 0; i < n; ++i)
            {
                w[i] = share.next();
                echo[i] = 1.0f - w[i];
            }
            multiplyBy (bandL, echo, n);
            multiplyBy (bandR, echo, n);
            line.feedbackScale = echo;
        }

        // Frozen, the input is kept out of the lines (bypassed bands still play).
        if (const float* gains = nextInputGains (b, n))
        {
            multiplyBy (bandL, gains, n);
            multiplyBy (bandR, gains, n);
        }

        line.outputAdvance = advance;
        if (blending)
        {
            line.unadvancedLeft = plainBand[0].data();
            line.unadvancedRight = plainBand[1].data();
        }
        if (const float* offsets = modulation.offsets (b))
            line.process (bandL, bandR, n, feedback[(size_t) b], offsets, modulation.largestOffset (b));
        else
            line.process (bandL, bandR, n, feedback[(size_t) b]);
        line.unadvancedLeft = line.unadvancedRight = nullptr;
        line.feedbackScale = nullptr;

        if (watchForQuiet)
            quiet = quiet && staysWithin (bandL, bandR, n, silenceLevel);

        const float* plainL = blending ? plainBand[0].data() : nullptr;
        const float* plainR = blending ? plainBand[1].data() : nullptr;
        addEcho (b, bandL, bandR, plainL, plainR, moving ? echo : nullptr, n);
        if (moving)
        {
            addScaled (bypassed[0].data(), directBand[0].data(), 1.0f, w, n);
            addScaled (bypassed[1].data(), directBand[1].data(), 1.0f, w, n);
        }
    }
}

const float* EchoStage::nextInputGains (int band, int n) noexcept
{
    auto& gain = inputGain[(size_t) band];
    if (! gain.isRamping() && gain.getCurrent() == 1.0f)
        return nullptr;
    float* g = inputGains.data();
    for (int i = 0; i < n; ++i)
        g[i] = gain.next();
    return g;
}

void EchoStage::addEcho (int b, const float* echoL, const float* echoR, const float* plainL, const float* plainR,
                         const float* share, int n) noexcept
{
    auto& bandLevel = level[(size_t) b];
    auto &left = panLeft[(size_t) b], &right = panRight[(size_t) b];
    if (left.isRamping() || right.isRamping())
    {
        // A new pan moves over the ramp: the gains sample by sample.
        float* gl = panGainLeft.data();
        float* gr = panGainRight.data();
        for (int i = 0; i < n; ++i)
        {
            const float g = share != nullptr ? bandLevel.next() * share[i] : bandLevel.next();
            gl[i] = left.next() * g;
            gr[i] = right.next() * g;
        }
        addScaled (wet[0].data(), echoL, 1.0f, gl, n);
        addScaled (wet[1].data(), echoR, 1.0f, gr, n);
        if (plainL != nullptr)
        {
            addScaled (plainWet[0].data(), plainL, 1.0f, gl, n);
            addScaled (plainWet[1].data(), plainR, 1.0f, gr, n);
        }
        return;
    }

    // Held still, the pan gains are the settings' own.
    const float gainL = left.getCurrent(), gainR = right.getCurrent();
    if (! bandLevel.isRamping() && share == nullptr)
    {
        // At level 1 the gains are the pan gains exactly.
        const float g = bandLevel.getCurrent();
        addScaled (wet[0].data(), echoL, gainL * g, n);
        addScaled (wet[1].data(), echoR, gainR * g, n);
        if (plainL != nullptr)
        {
            addScaled (plainWet[0].data(), plainL, gainL * g, n);
            addScaled (plainWet[1].data(), plainR, gainR * g, n);
        }
        return;
    }

    float* g = levelGain.data();
    for (int i = 0; i < n; ++i)
        g[i] = bandLevel.next();
    if (share != nullptr)
        for (int i = 0; i < n; ++i)
            g[i] *= share[i];
    addScaled (wet[0].data(), echoL, gainL, g, n);
    addScaled (wet[1].data(), echoR, gainR, g, n);
    if (plainL != nullptr)
    {
        addScaled (plainWet[0].data(), plainL, gainL, g, n);
        addScaled (plainWet[1].data(), plainR, gainR, g, n);
    }
}

void EchoStage::saturate (float* left, float* right, int n) noexcept
{
    if (! processingMoves())
    {
        if (settings.saturation)
            saturator.process (left, right, n);
        return;
    }

    // The saturated echoes come out of the oversampler lined up with the
    // plain ones (the lines read ahead by its latency); the two cross-fade
    // once it has settled.
    saturator.process (left, right, n);
    const float* plainL = plainWet[0].data();
    const float* plainR = plainWet[1].data();
    for (int i = 0; i < n; ++i)
    {
        float w;
        if (saturationSettling > 0)
        {
            --saturationSettling;
            w = saturationShare.getCurrent();
        }
        else
        {
            w = saturationShare.next();
        }
        left[i] = plainL[i] + w * (left[i] - plainL[i]);
        right[i] = plainR[i] + w * (right[i] - plainR[i]);
    }
}

void EchoStage::shapeWet (float* left, float* right, const float* dryL, const float* dryR, int n) noexcept
{
    saturate (left, right, n);

    highPass.process (left, right, n);

    if (width.isRamping() || width.getCurrent() != 1.0f)
    {
        float* w = wetGain.data(); // free until the mix
        for (int i = 0; i < n; ++i)
            w[i] = width.next();
        applyWidth (left, right, w, n);
    }

    // Ducking turns the echoes down while the input, as it plays now (the
    // latency-aligned dry signal), is loud.
    if (! ducker.isIdle (settings.duck))
    {
        ducker.process (dryL, dryR, duckGain.data(), n, settings.duck);
        multiplyBy (left, duckGain.data(), n);
        multiplyBy (right, duckGain.data(), n);
    }
}

void EchoStage::mixWithDry (const float* dryL, const float* dryR, int n) noexcept
{
    // y = G (mix (wet + bypassed) + (1 - mix) dry)
    const float* dry[2] = { dryL, dryR };
    if (mix.isRamping() || outputDb.isRamping())
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = std::pow (10.0f, outputDb.next() / 20.0f);
            const float m = mix.next();
            wetGain[(size_t) i] = g * m;
            dryGain[(size_t) i] = g * (1.0f - m);
        }
        for (int ch = 0; ch < 2; ++ch)
            mixSamples (wet[(size_t) ch].data(), bypassed[(size_t) ch].data(), dry[ch], wetGain.data(), dryGain.data(), n);
    }
    else
    {
        const float outputGain = std::pow (10.0f, outputDb.getCurrent() / 20.0f);
        const float wetScale = outputGain * mix.getCurrent();
        const float dryScale = outputGain * (1.0f - mix.getCurrent());
        for (int ch = 0; ch < 2; ++ch)
            mixSamples (wet[(size_t) ch].data(), bypassed[(size_t) ch].data(), dry[ch], wetScale, dryScale, n);
    }
}

} // namespace vantrel
