# Test binaries, one per layer, each a ctest entry. Tests that need a display
# run under Xvfb, which the test script starts.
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

# Linked into the binaries that open editors, windows or plug-ins: a scratch
# home folder and non-fatal X errors (see the source file).
find_package(X11 REQUIRED)
add_library(vantrel_desktop_test_environment OBJECT
    tests/support/DesktopTestEnvironment.cpp
    tests/support/DesktopDriver.cpp)
target_link_libraries(vantrel_desktop_test_environment PUBLIC vantrel_juce X11::X11 PRIVATE vantrel_warnings)
target_include_directories(vantrel_desktop_test_environment PRIVATE "${PROJECT_SOURCE_DIR}/tests")

vantrel_add_test_binary(dsp_tests
    tests/dsp/SplitterTest.cpp
    tests/dsp/SplitterEquivalenceTest.cpp
    tests/dsp/BandDelayTest.cpp
    tests/dsp/EchoStageEquivalenceTest.cpp
    tests/dsp/OutputHighPassTest.cpp
    tests/dsp/StereoFftTest.cpp
    tests/dsp/SaturationTest.cpp
    tests/dsp/ModulatedEchoTest.cpp
    tests/dsp/FreezeTest.cpp)

vantrel_add_test_binary(processor_tests
    tests/processor/ParameterSetTest.cpp
    tests/processor/ProcessorShellTest.cpp
    tests/processor/HostProgramsTest.cpp
    tests/processor/BlockProcessingTest.cpp
    tests/processor/RealtimeSafetyTest.cpp
    tests/processor/HostileAudioTest.cpp
    tests/processor/ThreadsTest.cpp
    tests/processor/MusicalTimeTest.cpp
    tests/processor/FreshStartTest.cpp
    tests/processor/RestingTest.cpp
    tests/processor/BandLevelAndDecayTest.cpp
    tests/processor/SwitchClickTest.cpp)

vantrel_add_test_binary(state_tests
    tests/state/CurveSetTest.cpp
    tests/state/PluginStateTest.cpp
    tests/state/HostDataRobustnessTest.cpp
    tests/state/UndoHistoryTest.cpp
    tests/state/CompareStatesTest.cpp
    tests/state/PresetLibraryTest.cpp
    tests/state/FactoryPresetSoundTest.cpp
    tests/state/SmallFileTest.cpp)

vantrel_add_test_binary(tool_tests
    tests/tools/RendererTest.cpp
    tests/tools/SoakTest.cpp
    tests/tools/AudioFileTest.cpp
    tests/tools/RenderOutputTest.cpp)
target_compile_definitions(tool_tests PRIVATE
    VANTREL_RENDER_EXE="$<TARGET_FILE:vantrel-render>"
    VANTREL_RENDER_MANUAL="${PROJECT_SOURCE_DIR}/resources/linux/vantrel-render.1.in")
add_dependencies(tool_tests vantrel-render)

if(TARGET Vantrel)
    vantrel_add_test_binary(plugin_tests
        tests/plugin/PluginLoadTest.cpp
        tests/plugin/HostedPluginTest.cpp
        tests/plugin/StandaloneCloseTest.cpp
        tests/plugin/StandaloneSettingsTest.cpp
        tests/plugin/StandaloneWindowTest.cpp
        tests/plugin/AppWindows.cpp)
    target_link_libraries(plugin_tests PRIVATE vantrel_editor vantrel_desktop_test_environment)
    target_compile_definitions(plugin_tests PRIVATE
        VANTREL_VST3_BINARY_DIR="$<TARGET_FILE_DIR:Vantrel_VST3>"
        VANTREL_LV2_BUNDLE="$<TARGET_FILE_DIR:Vantrel_LV2>"
        VANTREL_STANDALONE_APP="$<TARGET_FILE:Vantrel_Standalone>"
        VANTREL_RENDER_EXE="$<TARGET_FILE:vantrel-render>")
    add_dependencies(plugin_tests Vantrel_VST3 Vantrel_LV2 Vantrel_Standalone vantrel-render)

    add_test(NAME vst3_exports COMMAND "${PROJECT_SOURCE_DIR}/tests/plugin/check_exports.sh"
        "$<TARGET_FILE:Vantrel_VST3>" GetPluginFactory ModuleEntry ModuleExit)
    add_test(NAME lv2_exports COMMAND "${PROJECT_SOURCE_DIR}/tests/plugin/check_exports.sh"
        "$<TARGET_FILE:Vantrel_LV2>" lv2_descriptor lv2ui_descriptor)
    add_test(NAME lv2_metadata COMMAND "${PROJECT_SOURCE_DIR}/tests/plugin/check_lv2_metadata.sh"
        "$<TARGET_FILE_DIR:Vantrel_LV2>")

    # The LV2 bundle in jalv on a JACK server of its own (dummy backend): the
    # echoes of a click must land where vantrel-render puts them.
    add_test(NAME lv2_in_jalv COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/host/jalv_echo_test.py"
        "$<TARGET_FILE_DIR:Vantrel_LV2>" "$<TARGET_FILE:vantrel-render>" "${PROJECT_SOURCE_DIR}/scripts/setup.sh")
    set_tests_properties(lv2_in_jalv PROPERTIES TIMEOUT 300)
    # The same with a preset chosen in jalv from the bundle's list.
    add_test(NAME lv2_preset_in_jalv COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/host/jalv_echo_test.py"
        "$<TARGET_FILE_DIR:Vantrel_LV2>" "$<TARGET_FILE:vantrel-render>" "${PROJECT_SOURCE_DIR}/scripts/setup.sh"
        --preset "Room Spring")
    set_tests_properties(lv2_preset_in_jalv PROPERTIES TIMEOUT 300)
    # The LV2 bundle in lilv's lv2apply, which gives no features and leaves
    # the atom ports unconnected: it must play what vantrel-render plays.
    add_test(NAME lv2_in_lv2apply COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tests/host/lv2apply_test.py"
        "$<TARGET_FILE_DIR:Vantrel_LV2>" "$<TARGET_FILE:vantrel-render>")
    set_tests_properties(lv2_in_lv2apply PROPERTIES TIMEOUT 300)
endif()

# The editor, built and driven without a host: real components, synthesised
# mouse and key events, pictures painted into images.
file(GLOB VANTREL_EDITOR_TESTS CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/editor/*.cpp")
if(VANTREL_EDITOR_TESTS)
    vantrel_add_test_binary(editor_tests ${VANTREL_EDITOR_TESTS})
    target_link_libraries(editor_tests PRIVATE vantrel_editor vantrel_desktop_test_environment)
    # Its window tests wait on the window manager (focus, mapping) with real X
    # input; they run alone, so a parallel run's load does not starve them.
    set_tests_properties(editor_tests PROPERTIES RUN_SERIAL TRUE)
endif()
