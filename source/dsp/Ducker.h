#pragma once

namespace vantrel
{

/** Turns the echoes down while the input is loud, as ducking delays do.

    A peak detector follows the input (instant attack, 30 ms release). Above a
    threshold of -40 dBFS every dB of level asks for one dB of reduction, up to
    30 dB, scaled by the amount (0 to 1). The reduction itself moves with a
    10 ms attack and a 60 ms release, sample by sample: a -12 dBFS input pulls
    the echoes down by about 28 dB at full amount, and they are back within
    1 dB about 0.3 s after the input stops.

    prepare() computes the coefficients; process() is real-time safe. */
class Ducker
{
public:
    static constexpr float thresholdDb = -40.0f;
    static constexpr float maxReductionDb = 30.0f;
    static constexpr float detectorReleaseMs = 30.0f;
    static constexpr float attackMs = 10.0f;
    static constexpr float releaseMs = 60.0f;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** True while process() would leave everything as it is: no amount and
        no reduction left to release. */
    bool isIdle (float amount) const noexcept { return amount <= 0.0f && reductionDb <= 0.0f; }

    /** True when no reduction is left and what the detector holds lies below
        the threshold: until a louder input comes, the gain stays exactly 1,
        however long the detector decays. */
    bool isSettled() const noexcept { return reductionDb <= 0.0f && envelope < 0.01f; }

    /** Follows n samples of input and writes the gain for each sample. */
    void process (const float* inputL, const float* inputR, float* gains, int n, float amount) noexcept;

private:
    float detectorRelease = 0.0f, attack = 0.0f, release = 0.0f;
    float envelope = 0.0f, reductionDb = 0.0f;
};

} // namespace vantrel
