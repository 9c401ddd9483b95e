#pragma once

namespace vantrel
{

/** The second-order Butterworth high-pass on the summed echoes, for both
    channels: the bilinear transform of s^2 / (s^2 + sqrt(2) s + 1) with the
    cutoff prewarped, run in topology-preserving state-variable form.

    The response is that of the direct-form design, but the states are the
    filter's own band-pass and low-pass signals, so the cutoff can jump (as
    automation makes it do, from 10 kHz down to 10 Hz in one block) without
    releasing the loud transient that a direct form's states would: there,
    states built up for one cutoff feed a recursion tuned for another. */
class OutputHighPass
{
public:
    /** Sets the cutoff in Hz, limited below the Nyquist frequency (where the
        design would turn unstable); keeps the states. Allocation-free. */
    void setCutoff (double cutoffHz, double sampleRate) noexcept;

    /** Silences both channels' states. */
    void reset() noexcept;

    /** Filters n samples of each channel in place. */
    void process (float* left, float* right, int n) noexcept;

private:
    double g = 0.0, gPlusK = 0.0, a1 = 1.0;
    double s1[2] {}, s2[2] {};
};

} // namespace vantrel
