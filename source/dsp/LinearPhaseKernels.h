#pragma once

#include <array>
#include <vector>

namespace vantrel
{

/** Kernel length for a sample rate: 8192 up to 50 kHz, 16384 up to 100 kHz,
    32768 above. */
int linearPhaseKernelLength (double sampleRate) noexcept;

/** Magnitude of band b's crossover response at frequency f (Hz). The 16 band
    magnitudes add up to exactly 1 at every frequency. */
double linearPhaseBandMagnitude (int band, double frequency) noexcept;

/** Designs the 16 linear-phase band kernels for a rate: zero-phase responses
    from raised-cosine crossovers on a log-frequency axis, shifted to the kernel
    centre, Hann-windowed and normalised so that their centre taps add up to 1.
    The bands therefore sum to a pure delay of half the kernel length.
    Allocates: preparation time only. */
std::array<std::vector<float>, 16> designLinearPhaseKernels (double sampleRate);

} // namespace vantrel
