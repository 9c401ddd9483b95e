# Code generation for every target, JUCE included.
#
# The release build runs on any x86-64 processor. The hot loops carry their
# own AVX2 and AVX-512 clones, picked at load time (see SimdClones.h), so a
# portable build still uses the wider units where they exist.
# -DVANTREL_WIDE_SIMD=ON compiles everything for x86-64-v3 (AVX2, FMA) instead.
#
# Floating-point contraction (fusing a * b + c into one instruction) is off:
# it would make results depend on the instruction set, and the vectorised
# filters must give the same bits as their one-sample-at-a-time form.
# No fast-math: the filters rely on IEEE ordering.
option(VANTREL_WIDE_SIMD "Compile for x86-64-v3 (AVX2, FMA) instead of baseline x86-64" OFF)
option(VANTREL_VECTORIZER_REPORT "Print the vectoriser's report for the DSP loops" OFF)

add_compile_options(-ffp-contract=off)

if(VANTREL_WIDE_SIMD)
    add_compile_options(-march=x86-64-v3)
endif()

# FFTW, single precision, for the linear-phase split (the Windows build brings
# its own, see Windows.cmake).
if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
endif()
