#pragma once

// Hot loops are compiled several times, for the baseline x86-64 instruction set
// and for AVX2 and AVX-512, and the loader picks the widest the processor has.
// The release build itself stays portable. The clones run the same IEEE
// operations in the same order (floating-point contraction is off project-wide),
// so every clone gives bit-identical results.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(VANTREL_NO_SIMD_CLONES)
 #define VANTREL_SIMD_CLONES __attribute__ ((target_clones ("default", "avx2", "avx512f")))
#else
 #define VANTREL_SIMD_CLONES
#endif
