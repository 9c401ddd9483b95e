# The product's own code, one static library per layer; each links only the
# layers below it:
#   vantrel_dsp        the signal processing parts (splitter, filter banks,
#                      kernels, convolution, delay line); no plug-in, no GUI
#   vantrel_state      parameters, curve set, state tree, host block, undo
#                      history, presets, safe XML; no GUI
#   vantrel_processor  the host-facing processor composing the two
#   vantrel_editor     the editor window on top of the processor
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

add_library(vantrel_dsp STATIC
    source/dsp/AlignedFloats.cpp
    source/dsp/BandDelay.cpp
    source/dsp/BandModulation.cpp
    source/dsp/Ducker.cpp
    source/dsp/EchoStage.cpp
    source/dsp/BandFilterBanks.cpp
    source/dsp/Bands.cpp
    source/dsp/LinearPhaseKernels.cpp
    source/dsp/MultiBandConvolver.cpp
    source/dsp/OutputHighPass.cpp
    source/dsp/OversampledSaturator.cpp
    source/dsp/PartitionSchedule.cpp
    source/dsp/SaturationCurve.cpp
    source/dsp/SpectrumMath.cpp
    source/dsp/Splitter.cpp
    source/dsp/StereoFft.cpp)
target_include_directories(vantrel_dsp PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(vantrel_dsp
    PUBLIC vantrel_juce
    PRIVATE vantrel_warnings PkgConfig::FFTW3F)
set_target_properties(vantrel_dsp PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

if(VANTREL_VECTORIZER_REPORT)
    set_source_files_properties(
        source/dsp/BandFilterBanks.cpp
        source/dsp/SpectrumMath.cpp
        PROPERTIES COMPILE_OPTIONS "-fopt-info-vec-optimized;-fopt-info-vec-missed")
endif()

add_library(vantrel_state STATIC
    source/state/ParameterTable.cpp
    source/state/ValueText.cpp
    source/state/CurveSet.cpp
    source/state/CurveText.cpp
    source/state/PluginState.cpp
    source/state/NumberText.cpp
    source/state/SafeXml.cpp
    source/state/SmallFile.cpp
    source/state/HostStateBlock.cpp
    source/state/UndoHistory.cpp
    source/state/PresetLibrary.cpp)
target_include_directories(vantrel_state PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_link_libraries(vantrel_state
    PUBLIC vantrel_juce
    PRIVATE vantrel_presets vantrel_warnings)
set_target_properties(vantrel_state PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

add_library(vantrel_processor STATIC
    source/processor/VantrelProcessor.cpp
    source/processor/BlockProcessing.cpp
    source/processor/EchoTime.cpp
    source/processor/BandShares.cpp
    source/processor/TempoText.cpp)
target_link_libraries(vantrel_processor
    PUBLIC vantrel_dsp vantrel_state
    PRIVATE vantrel_warnings)
target_compile_definitions(vantrel_processor PUBLIC VANTREL_VERSION="${PROJECT_VERSION}")
set_target_properties(vantrel_processor PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

add_library(vantrel_editor STATIC
    source/editor/Skins.cpp
    source/editor/BandValueText.cpp
    source/editor/BandView.cpp
    source/editor/CurveOperations.cpp
    source/editor/Randomiser.cpp
    source/editor/PanelLookAndFeel.cpp
    source/editor/PanelButtons.cpp
    source/editor/SteppedSlider.cpp
    source/editor/PresetBrowser.cpp
    source/editor/OptionsMenu.cpp
    source/editor/VantrelPanel.cpp
    source/editor/VantrelEditor.cpp)
target_link_libraries(vantrel_editor
    PUBLIC vantrel_processor
    PRIVATE vantrel_warnings)
set_target_properties(vantrel_editor PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
