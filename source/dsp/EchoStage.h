#pragma once

#include "dsp/BandDelay.h"
#include "dsp/BandModulation.h"
#include "dsp/Bands.h"
#include "dsp/Ducker.h"
#include "dsp/LinearRamp.h"
#include "dsp/OutputHighPass.h"
#include "dsp/OversampledSaturator.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vantrel
{

/** What the echo stage plays during one host block. */
struct EchoSettings
{
    /** Each band's echo time in samples, and what its echo is fed back with. */
    std::array<float, numBands> delaySamples {}, feedback {};
    /** Each band's pan, as the gain of its left and right echo. */
    std::array<float, numBands> gainL {}, gainR {};
    /** Bands passed on unchanged, without an echo. */
    std::array<bool, numBands> bypass {};
    /** Each band's echo level as a gain on all its repeats (outside the loop). */
    std::array<float, numBands> level = unityGains();
    /** How far each band's read swings either way, in samples (0 for a
        steady read), and the rate of the swing in Hz. */
    std::array<float, numBands> modSwing {};
    float modRateHz = 0.5f;
    /** Freeze: the input stops entering the band lines and every line loops
        what it holds at a feedback factor of 1, at its own delay (the
        modulation moves only what is heard). Released over the ramp (at
        least freezeFadeSeconds), engaged as fast but never over more than
        a quarter of a band's echo time. */
    bool freeze = false;

    int smoothingSamples = 0; // time a band takes to move to a new delay
    bool crossfade = false;   // move by cross-fading instead of gliding
    bool pingPong = false;
    bool saturation = false;
    float dryDelaySamples = 0.0f; // the split's latency, which the dry path matches
    float highPassHz = 10.0f;
    float mix = 0.0f, outputDb = 0.0f, width = 1.0f;
    float duck = 0.0f; // 0 to 1
    /** Samples over which mix, output, width, feedback and the band levels
        move to new values; 0 jumps. */
    int rampLength = 0;

    /** 1 for every band. */
    static std::array<float, numBands> unityGains() noexcept
    {
        std::array<float, numBands> gains {};
        gains.fill (1.0f);
        return gains;
    }
};

/** Everything after the split: one delay line per band with its feedback,
    the sum of the panned echoes, saturation, the high-pass, width, ducking,
    and the mix with the dry signal (delayed to line up with the bands) at the
    output gain.

    Saturation runs oversampled, with a latency of a few samples; while it is
    on, the band lines read their output that much ahead of their feedback,
    so every echo still lands on its sample and the repeats keep their
    spacing (an echo shorter than the latency comes at the latency).

    prepare() allocates; reset(), configure() and process() are real-time
    safe. */
class EchoStage
{
public:
    /** Band lines hold at least this long an echo at every rate up to
        192 kHz: a 2/1 note at 120 BPM. */
    static constexpr double minimumLongestEcho = 4.1;

    /** The length band lines are given at a rate, in samples: at least 2^18
        and at least minimumLongestEcho (rates above 192 kHz counted as
        192 kHz, so no line passes 2^20 samples, 8 MiB). */
    static int bandLineLength (double sampleRate) noexcept;

    /** The shortest time over which freeze fades in and out: 20 ms. */
    static constexpr double freezeFadeSeconds = 0.02;

    /** Sizes every line and buffer for a rate and the largest block, and
        starts silent with the given settings in place (no ramps). */
    void prepare (double sampleRate, int maximumBlockSize, const EchoSettings& initial);

    /** Silences everything the stage holds (the band and dry lines, a frozen
        loop, saturation, the high-pass, ducking) and starts again with the
        given settings in place, as prepare() leaves it, without allocating.
        Audio thread, or any thread while no block runs. */
    void reset (const EchoSettings& current) noexcept;

    /** Takes a host block's settings. Audio thread, once per block. */
    void configure (const EchoSettings& settings) noexcept;

    /** Runs n samples (at most the prepared block size). dryL and dryR hold
        the input and come back delayed by the split's latency; bands holds
        the split of that input. The result is left in output(). With
        watchForQuiet, it also notes whether everything that passed through
        (the bands, the echoes and the result) stayed below silenceLevel: see
        wasQuiet(). */
    void process (float* dryL, float* dryR, const BandOutputs& bands, int n, bool watchForQuiet = false) noexcept;

    /** Levels at or below this count as silence when watching for quiet:
        -120 dBFS, below what a 20-bit converter or a dithered 24-bit file
        resolves. An engine that rests once everything it holds has stayed
        below this plays within about this much of one that never rests. */
    static constexpr float silenceLevel = 1.0e-6f;

    /** After a process() call that watched: true when every band that was
        split, every echo read and every output sample stayed at or below
        silenceLevel, and ducking has let go. */
    bool wasQuiet() const noexcept { return quiet; }

    /** Samples of quiet after which nothing the stage holds can come out
        above silenceLevel again, whatever the delays do: every band line has
        been written with silence all round. */
    int quietSpan() const noexcept { return bandLines[0].mask + 1; }

    /** Moves the stage on by n samples of silence without processing: the
        lines' clocks, glides and fades, the modulation, and the ramps of mix,
        output, width, feedback, the band levels and freeze advance as they would, and output() holds silence. For
        a stage that has been quiet for quietSpan() and gets silent input. */
    void skip (int n) noexcept;

    /** True when the last configure() changed which bands are bypassed. */
    bool bypassChanged() const noexcept { return bypassMoved; }

    /** Channel 0 or 1 of the last result. */
    const float* output (int channel) const noexcept { return wet[(std::size_t) channel].data(); }

    /** The longest echo a band line holds, in samples. */
    float longestEcho() const noexcept { return bandLines[0].maxDelay(); }

private:
    double sampleRate = 44100.0;
    EchoSettings settings;
    std::array<BandDelay, numBands> bandLines;
    std::array<LinearRamp, numBands> feedback, level;
    // Each band's pan gains, moving to new ones over the ramp like the level.
    std::array<LinearRamp, numBands> panLeft, panRight;
    // Each band's share of bypass: 0 plays its echo, 1 passes it on
    // unchanged, in between both cross-fade (and the line's writes fade
    // with its echo, so it holds nothing that would step when it resumes).
    std::array<LinearRamp, numBands> bypassShare;
    // Saturation's share of the echoes while Processing cross-fades, and
    // the samples its oversampler still needs to settle after a start.
    LinearRamp saturationShare;
    int saturationSettling = 0;
    BandModulation modulation;
    // Each band's input: 1, or 0 while frozen. Freeze engages over at most
    // a quarter of a band's echo time, so that a short loop keeps what it held
    // rather than a blend of many passes of the fading input.
    std::array<LinearRamp, numBands> inputGain;
    int freezeFade = 0;   // freezeFadeSeconds in samples
    BandDelay dryLine;
    OutputHighPass highPass;
    OversampledSaturator saturator;
    Ducker ducker;
    LinearRamp mix, outputDb, width;
    float highPassHz = -1.0f;
    bool quiet = false, bypassMoved = false;
    std::array<std::vector<float>, 2> wet, bypassed;
    // While Processing cross-fades: the echoes without saturation's read
    // advance, summed, and one band's of them.
    std::array<std::vector<float>, 2> plainWet, plainBand, directBand;
    std::vector<float> wetGain, dryGain, duckGain, levelGain, inputGains, echoShare, bypassGain, panGainLeft, panGainRight;

    /** True while Processing cross-fades (or saturation settles before it does). */
    bool processingMoves() const noexcept { return saturationShare.isRamping() || saturationSettling > 0; }
    /** A band wholly bypassed: its line stands still. */
    bool isHeld (int band) const noexcept;
    void sumBands (const BandOutputs& bands, int n, bool watchForQuiet) noexcept;
    /** Saturation, or while Processing cross-fades, the blend of the saturated and the plain echoes. */
    void saturate (float* left, float* right, int n) noexcept;
    /** A band's input gain over the next n samples: nullptr while it stays 1. */
    const float* nextInputGains (int band, int n) noexcept;
    /** Adds one band's echo to the sum at its pan gains times its level
        (times share, per sample, unless null), and its plain echo to the
        plain sum the same way unless plainL is null. */
    void addEcho (int band, const float* echoL, const float* echoR, const float* plainL, const float* plainR,
                  const float* share, int n) noexcept;
    void shapeWet (float* left, float* right, const float* dryL, const float* dryR, int n) noexcept;
    void mixWithDry (const float* dryL, const float* dryR, int n) noexcept;
};

} // namespace vantrel
