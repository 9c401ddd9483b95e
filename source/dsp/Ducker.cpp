/*
 * Computes a per-sample ducking gain from the louder input channel: a peak envelope sets a wanted
 * reduction in dB, which a one-pole smoother with attack and release coefficients follows. prepare
 * must run first.
 */
#include "dsp/Ducker.h"

#include <algorithm>
#include <cmath>

namespace vantrel
{
namespace
{
    // One-pole coefficient that covers 1 - 1/e of a step in the given time.
    float coefficient (float milliseconds, double sampleRate) noexcept
    {
        // At 10 ms and 48 kHz this gives exp(-1000/480000), about 0.99792.
        return (float) std::exp (-1000.0 / ((double) milliseconds * sampleRate));
    }
} // namespace

void Ducker::prepare (double sampleRate) noexcept
{
    detectorRelease = coefficient (detectorReleaseMs, sampleRate);
    attack = coefficient (attackMs, sampleRate);
    release = coefficient (releaseMs, sampleRate);
    reset();
}

void Ducker::reset() noexcept
{
    envelope = 0.0f;
    reductionDb = 0.0f;
}

void Ducker::process (const float* inputL, const float* inputR, float* gains, int n, float amount) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float level = std::max (std::abs (inputL[i]), std::abs (inputR[i]));
        envelope = level > envelope ? level : envelope * detectorRelease;

        // An envelope of 0.25 (about -12 dBFS) gives over of about 28 dB.
        const float over = envelope > 0.0f ? 20.0f * std::log10 (envelope) - thresholdDb : 0.0f;
        const float wanted = amount * std::clamp (over, 0.0f, maxReductionDb);

        const float c = wanted > reductionDb ? attack : release;
        reductionDb = wanted + c * (reductionDb - wanted);
        // Snapping tiny leftovers to exactly 0 lets isIdle and isSettled turn true once a release
        // ends.
        if (reductionDb < 1.0e-4f)
            reductionDb = 0.0f;

        gains[i] = std::pow (10.0f, -0.05f * reductionDb);
    }
}

} // namespace vantrel
