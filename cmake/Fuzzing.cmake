# libFuzzer targets over the two ways outside data reaches the plug-in: the
# host state block and preset files. They need clang; configure a separate
# build with CC=clang CXX=clang++ -DVANTREL_FUZZ=ON (scripts/fuzz.sh does).
if(NOT VANTREL_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTREL_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

add_library(vantrel_fuzz_support STATIC tests/fuzz/FuzzProcessor.cpp)
target_include_directories(vantrel_fuzz_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(vantrel_fuzz_support PUBLIC vantrel_processor PRIVATE vantrel_warnings)

foreach(name StateBlock PresetFile)
    add_executable(fuzz_${name} tests/fuzz/${name}Fuzzer.cpp)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE vantrel_fuzz_support vantrel_warnings)
endforeach()
