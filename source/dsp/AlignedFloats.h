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

} // namespace vantrel
