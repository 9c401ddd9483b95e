# libFuzzer targets over the ways outside data reaches the plug-in and the
# renderer: the host state block and preset files through a whole processor,
# state documents through the reader and the normalisation alone (the fast
# one), and audio files through the renderer's decoder. They need clang;
# configure a separate build with CC=clang CXX=clang++ -DVANTREL_FUZZ=ON
# (scripts/sanitizers.sh does).
if(NOT VANTREL_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTREL_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

add_library(vantrel_fuzz_support STATIC tests/fuzz/FuzzProcessor.cpp)
target_include_directories(vantrel_fuzz_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(vantrel_fuzz_support PUBLIC vantrel_processor PRIVATE vantrel_warnings)

function(vantrel_add_fuzzer name)
    add_executable(fuzz_${name} tests/fuzz/${name}Fuzzer.cpp)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARGN} vantrel_warnings)
endfunction()

vantrel_add_fuzzer(StateBlock vantrel_fuzz_support)
vantrel_add_fuzzer(PresetFile vantrel_fuzz_support)
vantrel_add_fuzzer(StateDocument vantrel_state)
vantrel_add_fuzzer(AudioFile vantrel_toolkit)

# Each fuzzer once over its seeds, which keep the hostile inputs of past
# findings, as a test of the sanitizer build.
set(VANTREL_FUZZ_SEEDS "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus")
foreach(run
        "StateDocument;${VANTREL_FUZZ_SEEDS}/preset;${PROJECT_SOURCE_DIR}/resources/presets"
        "PresetFile;${VANTREL_FUZZ_SEEDS}/preset"
        "StateBlock;${VANTREL_FUZZ_SEEDS}/state"
        "AudioFile;${VANTREL_FUZZ_SEEDS}/audio")
    list(POP_FRONT run name)
    add_test(NAME fuzz_${name}_seeds COMMAND fuzz_${name} -runs=0 ${run})
endforeach()
