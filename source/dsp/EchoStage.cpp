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

    // The largest magnitude in a buffer (0 for none).
    VANTREL_SIMD_CLONES
    float peakOf (const float* __restrict x, int n) noexcept
    {
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (x[i]));
        return peak;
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

    for (auto* buffers : { &wet, &bypassed })
        for (auto& channel : *buffers)
            channel.assign ((size_t) block, 0.0f);
    modulation.prepare (sampleRate, block);
    freezeFade = (int) std::lround (freezeFadeSeconds * sampleRate);

    for (auto* buffer : { &wetGain, &dryGain, &duckGain, &levelGain, &inputGains })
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

    inputGain.reset (current.freeze ? 0.0f : 1.0f);
    highPassHz = current.highPassHz;
    highPass.setCutoff (highPassHz, sampleRate);
    highPass.reset();

    for (int b = 0; b < numBands; ++b)
    {
        feedback[(size_t) b].reset (current.feedback[(size_t) b]);
        level[(size_t) b].reset (current.level[(size_t) b]);
    }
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
    inputGain.setTarget (s.freeze ? 0.0f : 1.0f, fadeLength);
    modulation.configure (s.modRateHz, s.modSwing, s.rampLength);
    // Saturation starts from silence each time it is switched on.
    if (s.saturation && ! settings.saturation)
        saturator.reset();
    settings = s;
    for (int b = 0; b < numBands; ++b)
    {
        // Frozen, every line loops at unity, fading there as the input fades out.
        feedback[(size_t) b].setTarget (s.freeze ? 1.0f : s.feedback[(size_t) b], fadeLength);
        level[(size_t) b].setTarget (s.level[(size_t) b], s.rampLength);
        auto& line = bandLines[(size_t) b];
        line.smoothingSamples = s.smoothingSamples;
        line.crossfadeMode = s.crossfade;
        line.pingPong = s.pingPong;
        line.outputAdvance = s.saturation ? saturator.latency() : 0;
        line.setTarget (s.delaySamples[(size_t) b]);
    }
    dryLine.crossfadeMode = false;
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
        quiet = quiet && ducker.isSettled() && std::max (peakOf (wet[0].data(), n), peakOf (wet[1].data(), n)) <= silenceLevel;
}

void EchoStage::skip (int n) noexcept
{
    dryLine.skip (n);
    for (int b = 0; b < numBands; ++b)
    {
        // A bypassed line is not stepped while playing either.
        if (settings.bypass[(size_t) b])
            continue;
        bandLines[(size_t) b].skip (n);
        feedback[(size_t) b].skip (n);
        level[(size_t) b].skip (n);
    }
    modulation.skip (n);
    inputGain.skip (n);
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
    const float* gains = nextInputGains (n);

    for (int b = 0; b < numBands; ++b)
    {
        float* bandL = bands[(size_t) b][0];
        float* bandR = bands[(size_t) b][1];

        // What enters a line and what it gives back are both watched: a line
        // written with nothing but silence all round holds nothing.
        if (watchForQuiet)
            quiet = quiet && std::max (peakOf (bandL, n), peakOf (bandR, n)) <= silenceLevel;

        // Frozen, the input is kept out of the lines (bypassed bands still play).
        if (gains != nullptr && ! settings.bypass[(size_t) b])
        {
            multiplyBy (bandL, gains, n);
            multiplyBy (bandR, gains, n);
        }

        if (settings.bypass[(size_t) b])
        {
            addScaled (bypassed[0].data(), bandL, 1.0f, n);
            addScaled (bypassed[1].data(), bandR, 1.0f, n);
            continue;
        }

        if (const float* offsets = modulation.offsets (b))
            bandLines[(size_t) b].process (bandL, bandR, n, feedback[(size_t) b], offsets, modulation.largestOffset (b));
        else
            bandLines[(size_t) b].process (bandL, bandR, n, feedback[(size_t) b]);
        if (watchForQuiet)
            quiet = quiet && std::max (peakOf (bandL, n), peakOf (bandR, n)) <= silenceLevel;
        addEcho (b, bandL, bandR, n);
    }
}

const float* EchoStage::nextInputGains (int n) noexcept
{
    if (! inputGain.isRamping() && inputGain.getCurrent() == 1.0f)
        return nullptr;
    float* g = inputGains.data();
    for (int i = 0; i < n; ++i)
        g[i] = inputGain.next();
    return g;
}

void EchoStage::addEcho (int b, const float* echoL, const float* echoR, int n) noexcept
{
    auto& bandLevel = level[(size_t) b];
    const float gainL = settings.gainL[(size_t) b], gainR = settings.gainR[(size_t) b];
    if (! bandLevel.isRamping())
    {
        // At level 1 the gains are the pan gains exactly.
        const float g = bandLevel.getCurrent();
        addScaled (wet[0].data(), echoL, gainL * g, n);
        addScaled (wet[1].data(), echoR, gainR * g, n);
        return;
    }

    float* g = levelGain.data();
    for (int i = 0; i < n; ++i)
        g[i] = bandLevel.next();
    addScaled (wet[0].data(), echoL, gainL, g, n);
    addScaled (wet[1].data(), echoR, gainR, g, n);
}

void EchoStage::shapeWet (float* left, float* right, const float* dryL, const float* dryR, int n) noexcept
{
    if (settings.saturation)
        saturator.process (left, right, n);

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
