#include "dsp/RealFft.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>
#include <new>

namespace vantrel
{
namespace
{
    // FFTW's planner keeps global state; only fftwf_execute* may run concurrently.
    std::mutex& plannerLock()
    {
        static std::mutex lock;
        return lock;
    }
} // namespace

void AlignedFloatsDeleter::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

AlignedFloats allocateFloats (size_t count)
{
    auto* p = fftwf_alloc_real (count > 0 ? count : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset (p, 0, (count > 0 ? count : 1) * sizeof (float));
    return AlignedFloats (p);
}

RealFft::RealFft (int fftSize) : size (fftSize)
{
    // Plans are made on scratch buffers with allocateFloats()' alignment and
    // then run on the caller's buffers through FFTW's new-array interface.
    // FFTW_ESTIMATE picks the same algorithm on every run, so renders repeat
    // bit for bit.
    auto in = allocateFloats ((size_t) size + 2);
    auto out = allocateFloats ((size_t) size + 2);

    std::lock_guard<std::mutex> guard (plannerLock());
    forwardPlan = fftwf_plan_dft_r2c_1d (size, in.get(), reinterpret_cast<fftwf_complex*> (out.get()), FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, reinterpret_cast<fftwf_complex*> (out.get()), in.get(), FFTW_ESTIMATE);

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        if (forwardPlan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
        if (inversePlan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
        throw std::bad_alloc();
    }
}

RealFft::~RealFft()
{
    std::lock_guard<std::mutex> guard (plannerLock());
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    if (inversePlan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
}

void RealFft::forward (const float* input, float* spectrum) const noexcept
{
    // r2c leaves its input untouched; FFTW's signature is just not const.
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (input),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealFft::inverse (float* spectrum, float* output) const noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (spectrum), output);
}

} // namespace vantrel
