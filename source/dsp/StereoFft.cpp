#include "dsp/StereoFft.h"

#include "dsp/SimdClones.h"

#include <fftw3.h>

#include <cassert>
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

    // With x = left + i right and X its transform, bin k of left is
    // (X[k] + conj X[n-k]) / 2 and bin k of right is (X[k] - conj X[n-k]) / 2i.
    VANTREL_SIMD_CLONES
    void separate (const float* __restrict re, const float* __restrict im, int n, float* __restrict spectrum) noexcept
    {
        const int half = n / 2;
        float* __restrict leftRe = spectrum;
        float* __restrict leftIm = spectrum + half;
        float* __restrict rightRe = spectrum + 2 * half;
        float* __restrict rightIm = spectrum + 3 * half;

        for (int k = 1; k < half; ++k)
        {
            const int m = n - k;
            leftRe[k] = 0.5f * (re[k] + re[m]);
            leftIm[k] = 0.5f * (im[k] - im[m]);
            rightRe[k] = 0.5f * (im[k] + im[m]);
            rightIm[k] = 0.5f * (re[m] - re[k]);
        }

        leftRe[0] = re[0];
        leftIm[0] = re[half];
        rightRe[0] = im[0];
        rightIm[0] = im[half];
    }

    // The inverse of separate(): X[k] = L[k] + i R[k] over the whole circle,
    // with L[n-k] = conj L[k] and R[n-k] = conj R[k].
    VANTREL_SIMD_CLONES
    void combine (const float* __restrict spectrum, int n, float* __restrict re, float* __restrict im) noexcept
    {
        const int half = n / 2;
        const float* __restrict leftRe = spectrum;
        const float* __restrict leftIm = spectrum + half;
        const float* __restrict rightRe = spectrum + 2 * half;
        const float* __restrict rightIm = spectrum + 3 * half;

        for (int k = 1; k < half; ++k)
        {
            re[k] = leftRe[k] - rightIm[k];
            im[k] = leftIm[k] + rightRe[k];
        }
        for (int m = half + 1; m < n; ++m)
        {
            const int k = n - m;
            re[m] = leftRe[k] + rightIm[k];
            im[m] = rightRe[k] - leftIm[k];
        }

        re[0] = leftRe[0];
        im[0] = rightRe[0];
        re[half] = leftIm[0];
        im[half] = rightIm[0];
    }
} // namespace

StereoFft::StereoFft (int fftSize)
    : size (fftSize),
      fullRe (allocateFloats ((size_t) fftSize)),
      fullIm (allocateFloats ((size_t) fftSize))
{
    assert (size >= 4 && (size & (size - 1)) == 0);

    // Plans are made on scratch buffers with allocateFloats()' alignment and
    // then run on the caller's buffers through FFTW's new-array interface.
    // FFTW_ESTIMATE picks the same algorithm on every run, so renders repeat
    // bit for bit.
    auto left = allocateFloats ((size_t) size);
    auto right = allocateFloats ((size_t) size);

    fftwf_iodim dimension {};
    dimension.n = size;
    dimension.is = 1;
    dimension.os = 1;

    std::lock_guard<std::mutex> guard (plannerLock());
    // The split interface always transforms forward; swapping the real and
    // imaginary arrays on both sides gives the backward transform.
    forwardPlan = fftwf_plan_guru_split_dft (1, &dimension, 0, nullptr, left.get(), right.get(), fullRe.get(),
                                             fullIm.get(), FFTW_ESTIMATE);
    inversePlan = fftwf_plan_guru_split_dft (1, &dimension, 0, nullptr, fullIm.get(), fullRe.get(), right.get(),
                                             left.get(), FFTW_ESTIMATE);

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        if (forwardPlan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
        if (inversePlan != nullptr)
            fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
        throw std::bad_alloc();
    }
}

StereoFft::~StereoFft()
{
    std::lock_guard<std::mutex> guard (plannerLock());
    fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
}

void StereoFft::forward (const float* left, const float* right, float* spectrum) noexcept
{
    // The split transform leaves its input untouched; FFTW's signature is just not const.
    fftwf_execute_split_dft (static_cast<fftwf_plan> (forwardPlan), const_cast<float*> (left), const_cast<float*> (right),
                             fullRe.get(), fullIm.get());
    separate (fullRe.get(), fullIm.get(), size, spectrum);
}

void StereoFft::inverse (const float* spectrum, float* left, float* right) noexcept
{
    combine (spectrum, size, fullRe.get(), fullIm.get());
    fftwf_execute_split_dft (static_cast<fftwf_plan> (inversePlan), fullIm.get(), fullRe.get(), right, left);
}

} // namespace vantrel
