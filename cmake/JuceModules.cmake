# The JUCE modules are compiled once, into one static library. Every other
# target links it and inherits its compile definitions and include paths, so
# the plug-in, the tools and the tests all see the same JUCE configuration.
add_library(vantrel_juce STATIC)

# LV2 hosting (for the tests) needs lilv, which the Windows build does not have.
if(WIN32)
    set(vantrel_host_lv2 0)
    set(vantrel_image_libraries vantrel_windows_image_libraries)
else()
    set(vantrel_host_lv2 1)
    set(vantrel_image_libraries juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

target_link_libraries(vantrel_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_dsp
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE decodes images with the system's libpng and libjpeg.
        ${vantrel_image_libraries})

target_compile_definitions(vantrel_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_JACK_CLIENT_NAME="Vantrel"
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=${vantrel_host_lv2}
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_MODAL_LOOPS_PERMITTED=1
    INTERFACE
        $<TARGET_PROPERTY:vantrel_juce,COMPILE_DEFINITIONS>)

target_include_directories(vantrel_juce
    INTERFACE
        $<TARGET_PROPERTY:vantrel_juce,INCLUDE_DIRECTORIES>)

set_target_properties(vantrel_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
