#pragma once

#include "dsp/AlignedFloats.h"

namespace vantrel
{

/** Transforms a pair of real signals (left and right) of one power-of-two size
    through a single complex transform, in single precision, backed by FFTW:
    left goes in as the real part and right as the imaginary part, and the two
    spectra are separated by their symmetry. One complex transform costs less
    than two real ones, and it reads and writes the channels in place of
    interleaved pairs.

    A stereo spectrum is [left re | left im | right re | right im], each part
    size/2 floats. Slot 0 holds the two bins that are purely real, DC in the
    real part and Nyquist in the imaginary part; slot i holds bin i. Every part
    is a multiple of 16 floats long for sizes of 32 and more, so the loops over
    a spectrum need no remainder.

    The transforms are unnormalised: inverse (forward (x)) = size x.
    Construction and destruction plan under a process-wide lock (FFTW's planner
    is not thread-safe); forward() and inverse() are real-time safe, but the
    time-domain buffers passed to them must come from allocateFloats(), because
    the plans are made for its alignment. */
class StereoFft
{
public:
    explicit StereoFft (int size);
    ~StereoFft();

    StereoFft (const StereoFft&) = delete;
    StereoFft& operator= (const StereoFft&) = delete;

    /** Floats in one stereo spectrum: 2 x size. */
    int spectrumSize() const noexcept { return 2 * size; }

    /** size samples of left and of right in, one stereo spectrum out. */
    void forward (const float* left, const float* right, float* spectrum) noexcept;

    /** One stereo spectrum in, size samples of left and of right out. */
    void inverse (const float* spectrum, float* left, float* right) noexcept;

private:
    int size = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;

    // The full complex spectrum, real and imaginary parts.
    AlignedFloats fullRe, fullIm;
};

} // namespace vantrel
