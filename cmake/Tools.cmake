# Command-line tools: the offline renderer, the soak run, the benchmark and the
# test-signal generator. They link the same engine the plug-in runs.
add_library(vantrel_toolkit STATIC
    tools/common/AudioFiles.cpp
    tools/common/StagedOutputFile.cpp
    tools/common/WavFileOutput.cpp
    tools/common/DrumLoop.cpp
    tools/common/FileIdentity.cpp
    tools/common/ParameterText.cpp
    tools/render/RenderOptions.cpp
    tools/render/RenderFiles.cpp
    tools/render/Renderer.cpp
    tools/soak/Soak.cpp)
target_include_directories(vantrel_toolkit PUBLIC "${PROJECT_SOURCE_DIR}/tools")
target_link_libraries(vantrel_toolkit PUBLIC vantrel_processor PRIVATE vantrel_warnings)

add_executable(vantrel-render tools/render/main.cpp)
target_link_libraries(vantrel-render PRIVATE vantrel_toolkit vantrel_warnings)

# The Windows build ships the renderer only; it reads its UTF-16 command
# line with shell32's CommandLineToArgvW.
if(WIN32)
    target_link_libraries(vantrel-render PRIVATE shell32)
    return()
endif()

# The long-run check: ten minutes of randomly automated audio, offline.
add_executable(vantrel-soak tools/soak/main.cpp)
target_link_libraries(vantrel-soak PRIVATE vantrel_toolkit vantrel_warnings)

add_executable(vantrel-testsignal tools/common/testsignal_main.cpp)
target_link_libraries(vantrel-testsignal PRIVATE vantrel_toolkit vantrel_warnings)

# The benchmark measures the engine against the first, straightforward
# implementations of the splitter and the echo stage, which live with the tests.
add_library(vantrel_reference STATIC
    tests/reference/ConvolutionLinealSplit.cpp
    tests/reference/ScalarBandDelay.cpp
    tests/reference/ScalarEchoStage.cpp
    tests/reference/ScalarFilterSplits.cpp)
target_include_directories(vantrel_reference PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(vantrel_reference PUBLIC vantrel_dsp PRIVATE vantrel_warnings)

add_executable(vantrel-bench tools/bench/main.cpp)
target_link_libraries(vantrel-bench PRIVATE vantrel_toolkit vantrel_reference vantrel_warnings)

# The editor tools: a snapshot painter and the editor's cost benchmark. They
# build the real editor for a processor without a host.
add_library(vantrel_editor_scene STATIC tools/snapshot/EditorScene.cpp)
target_link_libraries(vantrel_editor_scene PUBLIC vantrel_toolkit vantrel_editor PRIVATE vantrel_warnings)

add_executable(vantrel-snapshot tools/snapshot/snapshot_main.cpp)
target_link_libraries(vantrel-snapshot PRIVATE vantrel_editor_scene vantrel_warnings)

find_package(X11 REQUIRED)
add_executable(vantrel-editor-bench tools/snapshot/bench_main.cpp)
target_link_libraries(vantrel-editor-bench PRIVATE vantrel_editor_scene X11::X11 vantrel_warnings)
