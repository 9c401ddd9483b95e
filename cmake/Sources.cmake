# The product's own code, in two layers:
#   vantrel_engine  engine, state and presets; no GUI code, usable headless
#   vantrel_editor  the editor window on top of it
# The plug-in, the command-line tools and the tests all link these, so the
# tests exercise exactly the code that ships.

file(GLOB VANTREL_FACTORY_PRESETS CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/presets/*.vtpreset")
list(SORT VANTREL_FACTORY_PRESETS)

juce_add_binary_data(vantrel_presets
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${VANTREL_FACTORY_PRESETS})
set_target_properties(vantrel_presets PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

add_library(vantrel_engine STATIC
    source/engine/BandDelay.cpp
    source/engine/BandFilterBanks.cpp
    source/engine/Bands.cpp
    source/engine/CurveSet.cpp
    source/engine/LinearPhaseKernels.cpp
    source/engine/MultiBandConvolver.cpp
    source/engine/PartitionSchedule.cpp
    source/engine/RealFft.cpp
    source/engine/SpectrumMath.cpp
    source/engine/Splitter.cpp
    source/engine/VantrelProcessor.cpp
    source/engine/BlockProcessing.cpp
    source/state/ParameterTable.cpp
    source/state/CurveText.cpp
    source/state/PluginState.cpp
    source/state/SafeXml.cpp
    source/state/HostStateBlock.cpp
    source/state/UndoHistory.cpp
    source/state/PresetLibrary.cpp)

target_include_directories(vantrel_engine PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(vantrel_engine
    PUBLIC vantrel_juce
    PRIVATE vantrel_presets vantrel_warnings PkgConfig::FFTW3F)
target_compile_definitions(vantrel_engine PUBLIC VANTREL_VERSION="${PROJECT_VERSION}")
set_target_properties(vantrel_engine PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

if(VANTREL_VECTORIZER_REPORT)
    set_source_files_properties(
        source/engine/BandFilterBanks.cpp
        source/engine/SpectrumMath.cpp
        PROPERTIES COMPILE_OPTIONS "-fopt-info-vec-optimized;-fopt-info-vec-missed")
endif()

add_library(vantrel_editor STATIC
    source/editor/VantrelEditor.cpp)
target_link_libraries(vantrel_editor
    PUBLIC vantrel_engine
    PRIVATE vantrel_warnings)
set_target_properties(vantrel_editor PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
