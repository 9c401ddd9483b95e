#pragma once

#include <cstddef>
#include <memory>

namespace vantrel
{

/** Frees memory from allocateFloats(). */
struct AlignedFloatsDeleter
{
    void operator() (float* p) const noexcept;
};

/** A zeroed float array aligned for the SIMD code of the transforms. */
using AlignedFloats = std::unique_ptr<float[], AlignedFloatsDeleter>;

/** Allocates `count` zeroed, SIMD-aligned floats. Never call from the audio thread. */
AlignedFloats allocateFloats (size_t count);

/** Real-to-complex and complex-to-real transforms of one power-of-two size, in
    single precision, backed by FFTW.

    A spectrum holds size/2 + 1 bins as interleaved (re, im) pairs. The
    transforms are unnormalised: inverse (forward (x)) = size x. Construction
    and destruction plan under a process-wide lock (FFTW's planner is not
    thread-safe); forward() and inverse() are real-time safe, but every buffer
    passed to them must come from allocateFloats(), because the plans are made
    for its alignment. */
class RealFft
{
public:
    explicit RealFft (int size);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    /** size real samples in, size + 2 floats (interleaved bins) out. */
    void forward (const float* input, float* spectrum) const noexcept;

    /** size + 2 floats in (overwritten as scratch), size real samples out. */
    void inverse (float* spectrum, float* output) const noexcept;

private:
    int size = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};

} // namespace vantrel
