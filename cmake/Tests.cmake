# Test binaries, one per layer, each a ctest entry. Editor tests (later) run
# under Xvfb.
if(NOT VANTREL_BUILD_TESTS)
    return()
endif()

enable_testing()
find_package(GTest REQUIRED)

add_library(vantrel_test_support STATIC
    tests/support/TestMain.cpp
    tests/support/AllocationCounter.cpp
    tests/support/Signals.cpp)
target_include_directories(vantrel_test_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(vantrel_test_support PUBLIC vantrel_toolkit vantrel_reference GTest::gtest)

function(vantrel_add_test_binary name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE vantrel_test_support vantrel_warnings)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

vantrel_add_test_binary(engine_tests
    tests/engine/ParameterSetTest.cpp
    tests/engine/ProcessorShellTest.cpp
    tests/engine/CurveSetTest.cpp
    tests/engine/SplitterTest.cpp
    tests/engine/SplitterEquivalenceTest.cpp
    tests/engine/BandDelayTest.cpp
    tests/engine/BlockProcessingTest.cpp
    tests/engine/RealtimeSafetyTest.cpp)

vantrel_add_test_binary(state_tests
    tests/state/PluginStateTest.cpp
    tests/state/HostDataRobustnessTest.cpp
    tests/state/UndoHistoryTest.cpp
    tests/state/PresetLibraryTest.cpp
    tests/state/FactoryPresetSoundTest.cpp)

vantrel_add_test_binary(tool_tests
    tests/tools/RendererTest.cpp)
target_compile_definitions(tool_tests PRIVATE
    VANTREL_RENDER_EXE="$<TARGET_FILE:vantrel-render>")
add_dependencies(tool_tests vantrel-render)

if(TARGET Vantrel)
    vantrel_add_test_binary(plugin_tests tests/plugin/PluginLoadTest.cpp)
    target_link_libraries(plugin_tests PRIVATE vantrel_editor)
    target_compile_definitions(plugin_tests PRIVATE
        VANTREL_VST3_BINARY_DIR="$<TARGET_FILE_DIR:Vantrel_VST3>"
        VANTREL_LV2_BUNDLE="$<TARGET_FILE_DIR:Vantrel_LV2>")
    add_dependencies(plugin_tests Vantrel_VST3 Vantrel_LV2)
endif()
