#pragma once

#include "processor/VantrelProcessor.h"

#include <array>
#include <functional>

namespace vantrel::tools
{

/** The loudest output a soak accepts: +40 dBFS (100 times full scale), for
    input that peaks at 0 dBFS while every parameter roams its whole range.
    The engine limits what each band feeds back to full scale, so a band's echo
    stays near the input's level however long it rings; on top of that come
    the sum of 16 bands, the width (up to +6 dB) and the output gain (up to
    +12 dB). The loudest settings there are (tonal release at full feedback,
    which the editor warns about, width 200 %, output +12 dB, mix 100 %) give
    +34 dBFS for full-scale noise; ten-minute soaks over 30 seeds peak between
    +11 and +23 dBFS. Unstable filters went far beyond (+750 dBFS and then
    non-finite at low sample rates). */
inline constexpr float soakPeakBound = 100.0f;

/** How much the heap in use may grow between the end of the warm-up and the end
    of a soak: it should not grow at all, so this only absorbs the allocator's
    own bookkeeping. */
inline constexpr double soakHeapGrowthLimitBytes = 1024.0 * 1024.0;

/** What a soak runs. */
struct SoakSettings
{
    double sampleRate = 48000.0;
    double seconds = 600.0;       ///< of audio, processed offline
    int preparedBlockSize = 512;  ///< host blocks vary from 1 to three times this
    juce::int64 seed = 1;
    double warmUpSeconds = 10.0;  ///< the heap is measured from here on
    double reportEverySeconds = 30.0;
};

/** What a soak found, so far or in the end. */
struct SoakReport
{
    double secondsDone = 0.0;
    juce::int64 blocks = 0, automationChanges = 0, curveEdits = 0;
    juce::int64 nonFiniteSamples = 0;
    float peak = 0.0f;   ///< largest output magnitude
    double peakAt = 0.0; ///< when it happened, in seconds of audio
    juce::String peakSettings; ///< every parameter's value in that block, "id=value" separated by spaces
    std::array<double, 3> secondsPerMode {}; ///< Soft, Hard, Lineal
    double heapAfterWarmUp = 0.0, heapNow = 0.0; ///< bytes in use (0 where the platform cannot tell)
    double residentAfterWarmUp = 0.0, residentNow = 0.0; ///< resident set in bytes (likewise)

    double heapGrowth() const noexcept { return heapNow - heapAfterWarmUp; }

    /** Finite, below soakPeakBound, heap flat. */
    bool passed() const noexcept
    {
        return nonFiniteSamples == 0 && peak < soakPeakBound && heapGrowth() < soakHeapGrowthLimitBytes;
    }
};

/** Processes a long stretch of varied audio offline through one processor
    while every parameter is automated at random moments, curves and band
    states are edited and every host block has a random length: what a session
    does to the plug-in over hours, compressed. progress (optional) gets the
    report so far every reportEverySeconds of audio. Deterministic for a seed. */
SoakReport runSoak (const SoakSettings& settings, const std::function<void (const SoakReport&)>& progress = {});

} // namespace vantrel::tools
