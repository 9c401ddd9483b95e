# The plug-in in the formats Linux users run: VST3, LV2 and a Standalone app
# (ALSA and JACK).
if(NOT VANTREL_BUILD_PLUGIN)
    return()
endif()

set(VANTREL_LV2_URI "https://ostrilo.example.org/plugins/vantrel")
if(WIN32)
    set(vantrel_formats VST3 Standalone)
else()
    set(vantrel_formats VST3 LV2 Standalone)
endif()

juce_add_plugin(Vantrel
    PRODUCT_NAME "Vantrel"
    COMPANY_NAME "Ostrilo"
    COMPANY_WEBSITE "https://ostrilo.example.org"
    BUNDLE_ID "org.ostrilo.vantrel"
    PLUGIN_MANUFACTURER_CODE Ostr
    PLUGIN_CODE Vtrl
    DESCRIPTION "Multi-band echo"
    FORMATS ${vantrel_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    VST3_CATEGORIES Fx Delay
    LV2URI "${VANTREL_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Vantrel PRIVATE source/plugin/PluginEntry.cpp)

# Debian's JUCE build ignores LV2URI unless the wrapper also sees it here.
target_compile_definitions(Vantrel PUBLIC JucePlugin_LV2URI="${VANTREL_LV2_URI}")

target_link_libraries(Vantrel PUBLIC vantrel_editor PRIVATE vantrel_warnings)

# On Windows: JUCE's own Standalone app, and no LV2 (WindowsTargets.cmake adds
# the version resources). What follows is the Linux build's.
if(WIN32)
    return()
endif()

# The LV2 entry point is our own (source/plugin/Lv2SimpleHosts.cpp): JUCE's
# descriptor, compiled under another name, with what simple hosts leave out
# filled in.
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    APPEND PROPERTY COMPILE_DEFINITIONS lv2_descriptor=juceLv2Descriptor)
target_sources(Vantrel_LV2 PRIVATE source/plugin/Lv2SimpleHosts.cpp)

# Only the formats' entry points are exported. Hidden visibility (set for the
# whole project) covers our code and JUCE's; these lists also keep the weak
# standard-library instantiations and the vector-clone resolvers local.
target_link_options(Vantrel_VST3 PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports/vst3.map")
target_link_options(Vantrel_LV2 PRIVATE "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports/lv2.map")
set_property(TARGET Vantrel_VST3 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/exports/vst3.map")
set_property(TARGET Vantrel_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/exports/lv2.map")

# The Standalone app is our own (source/plugin/StandaloneApp.cpp): JUCE's
# standalone window with the desktop's title bar, so that window managers can
# close it.
# It has its own entry point, which answers --version and --help, and it shows
# the app icon (resources/icon/vantrel.svg, compiled in).
target_compile_definitions(Vantrel_Standalone PRIVATE
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1 JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
target_sources(Vantrel_Standalone PRIVATE source/plugin/StandaloneApp.cpp source/plugin/StandaloneSettings.cpp
    source/plugin/DisplayCheck.cpp)
juce_add_binary_data(vantrel_icon HEADER_NAME VantrelIcon.h NAMESPACE VantrelIcon
    SOURCES "${PROJECT_SOURCE_DIR}/resources/icon/vantrel.svg")
# It checks for an X display before JUCE starts, with Xlib itself.
find_package(X11 REQUIRED)
target_link_libraries(Vantrel_Standalone PRIVATE vantrel_icon vantrel_warnings X11::X11)
