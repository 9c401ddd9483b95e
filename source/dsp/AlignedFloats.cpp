#include "dsp/AlignedFloats.h"

#include <fftw3.h>

#include <cstring>
#include <new>

namespace vantrel
{

void AlignedFloatsDeleter::operator() (float* p) const noexcept
{
    fftwf_free (p);
}

AlignedFloats allocateFloats (size_t count)
{
    // FFTW's allocator gives the alignment its SIMD code expects.
    const size_t size = count > 0 ? count : 1;
    auto* p = fftwf_alloc_real (size);
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset (p, 0, size * sizeof (float));
    return AlignedFloats (p);
}

} // namespace vantrel
