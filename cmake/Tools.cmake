# Command-line tools: the offline renderer, the benchmark and the test-signal
# generator. They link the same engine the plug-in runs.
add_library(vantrel_toolkit STATIC
    tools/common/AudioFiles.cpp
    tools/common/DrumLoop.cpp
    tools/common/ParameterText.cpp
    tools/render/RenderOptions.cpp
    tools/render/Renderer.cpp)
target_include_directories(vantrel_toolkit PUBLIC "${PROJECT_SOURCE_DIR}/tools")
target_link_libraries(vantrel_toolkit PUBLIC vantrel_engine PRIVATE vantrel_warnings)

add_executable(vantrel-render tools/render/main.cpp)
target_link_libraries(vantrel-render PRIVATE vantrel_toolkit vantrel_warnings)

add_executable(vantrel-testsignal tools/common/testsignal_main.cpp)
target_link_libraries(vantrel-testsignal PRIVATE vantrel_toolkit vantrel_warnings)

add_executable(vantrel-bench tools/bench/main.cpp)
target_link_libraries(vantrel-bench PRIVATE vantrel_toolkit vantrel_warnings)
