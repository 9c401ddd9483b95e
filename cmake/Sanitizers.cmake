# Optional sanitizer builds: -DVANTREL_SANITIZE=address (address + undefined)
# or -DVANTREL_SANITIZE=thread. They apply to every target, JUCE included.
set(VANTREL_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' or 'thread'")

if(VANTREL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(VANTREL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VANTREL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VANTREL_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The instruction-set clones of the hot loops are picked by resolvers that the
# loader runs before a sanitizer's runtime is ready; sanitizer builds use the
# baseline code only.
if(NOT VANTREL_SANITIZE STREQUAL "")
    add_compile_definitions(VANTREL_NO_SIMD_CLONES)
endif()

# Fuzzing builds (clang) instrument every target for coverage; the fuzz
# targets themselves are defined in Fuzzing.cmake.
option(VANTREL_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(VANTREL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
