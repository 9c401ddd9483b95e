# The Windows build: cross-compiled with MinGW-w64 (cmake/toolchains/
# mingw-w64-x86_64.cmake) against Debian's JUCE, by scripts/windows.sh. It
# makes the VST3, the Standalone app, the renderer and a VST3 test host;
# LV2 and the Linux test suite are Linux-only.
#
# FFTW, libpng and libjpeg come as static libraries from
# VANTREL_WINDOWS_DEPS (scripts/windows.sh builds them from Debian's source
# packages); zlib from Debian's MinGW package (libz-mingw-w64-dev).
set(VANTREL_WINDOWS_DEPS "" CACHE PATH "Prefix of the static Windows builds of FFTW, libpng and libjpeg")
if(NOT IS_DIRECTORY "${VANTREL_WINDOWS_DEPS}/lib")
    message(FATAL_ERROR "VANTREL_WINDOWS_DEPS must name the prefix scripts/windows.sh builds the libraries into")
endif()

enable_language(RC)

# The Linux test suite needs GoogleTest and an X display; the Windows checks
# run the built binaries under Wine instead (tests/windows).
set(VANTREL_BUILD_TESTS OFF)

# GCC's target clones need ifunc, which only ELF has: this build runs the
# portable code paths (the same IEEE operations in the same order).
add_compile_definitions(VANTREL_NO_SIMD_CLONES)

# JUCE's amalgamated module sources exceed the section count of a plain COFF
# object file.
add_compile_options(-Wa,-mbig-obj)

function(vantrel_find_static variable header library)
    find_path(${variable}_INCLUDE_DIR "${header}" PATHS "${VANTREL_WINDOWS_DEPS}/include"
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_library(${variable}_LIBRARY NAMES ${library} PATHS "${VANTREL_WINDOWS_DEPS}/lib"
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endfunction()

vantrel_find_static(VANTREL_FFTW3F fftw3.h libfftw3f.a)
vantrel_find_static(VANTREL_PNG png.h "libpng16.a;libpng.a")
vantrel_find_static(VANTREL_JPEG jpeglib.h libjpeg.a)
find_library(VANTREL_ZLIB_LIBRARY NAMES libz.a REQUIRED)

# The same name the Linux build's pkg-config lookup gives FFTW.
add_library(PkgConfig::FFTW3F INTERFACE IMPORTED)
target_include_directories(PkgConfig::FFTW3F INTERFACE "${VANTREL_FFTW3F_INCLUDE_DIR}")
target_link_libraries(PkgConfig::FFTW3F INTERFACE "${VANTREL_FFTW3F_LIBRARY}")

# Debian's JUCE decodes images with libpng and libjpeg and inflates with
# zlib, on every platform.
add_library(vantrel_windows_image_libraries INTERFACE)
# cmake/windows/include wraps jpeglib.h for JUCE's loader (see there).
target_include_directories(vantrel_windows_image_libraries INTERFACE
    "${PROJECT_SOURCE_DIR}/cmake/windows/include" "${VANTREL_PNG_INCLUDE_DIR}" "${VANTREL_JPEG_INCLUDE_DIR}")
target_link_libraries(vantrel_windows_image_libraries INTERFACE
    "${VANTREL_PNG_LIBRARY}" "${VANTREL_JPEG_LIBRARY}" "${VANTREL_ZLIB_LIBRARY}")

# A version resource (what Explorer's Details tab and hosts' plug-in lists
# show) from the project's version.
function(vantrel_add_version_resource target file_type description file_name)
    set(VANTREL_FILE_TYPE "${file_type}")
    set(VANTREL_FILE_DESCRIPTION "${description}")
    set(VANTREL_ORIGINAL_FILENAME "${file_name}")
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/VersionInfo.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
endfunction()
