# The Windows build's additions to the targets (see Windows.cmake).

# JUCE gives the Standalone app a version resource of its own; the plug-in
# DLL and the renderer get ours.
if(TARGET Vantrel_VST3)
    vantrel_add_version_resource(Vantrel_VST3 VFT_DLL "Vantrel multi-band echo (VST3)" "Vantrel.vst3")
endif()
vantrel_add_version_resource(vantrel-render VFT_APP "Vantrel offline renderer" "vantrel-render.exe")

# The test host the Wine checks load the VST3 with (tests/windows): JUCE's
# VST3 hosting, and none of Vantrel's own code.
add_executable(vantrel-vst3-check tests/windows/Vst3Check.cpp)
target_link_libraries(vantrel-vst3-check PRIVATE vantrel_juce vantrel_warnings version)
