# The LV2 bundle's Turtle, as JUCE 7.0.5's helper writes it, misleads hosts and
# fails the LV2 schemas (see Lv2Metadata.py). Each time the helper has written
# it, this step corrects it in place; POST_BUILD commands run in the order they
# were added, and JUCE adds its helper's in juce_add_plugin (cmake/Plugin.cmake).
if(NOT TARGET Vantrel_LV2)
    return()
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VANTREL_LICENSE_URI "http://spdx.org/licenses/GPL-3.0-only")

# Prints the parameter table (id, kind, label) for the correction step, which
# takes the units and value types from it.
add_executable(vantrel-parameter-table tools/lv2/parameter_table_main.cpp)
target_link_libraries(vantrel-parameter-table PRIVATE vantrel_state vantrel_warnings)
add_dependencies(Vantrel_LV2 vantrel-parameter-table)

add_custom_command(TARGET Vantrel_LV2 POST_BUILD
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/Lv2Metadata.py"
            "$<TARGET_FILE_DIR:Vantrel_LV2>" "${PROJECT_VERSION}" "${VANTREL_LICENSE_URI}"
            "$<TARGET_FILE:vantrel-parameter-table>"
    VERBATIM)
set_property(TARGET Vantrel_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/Lv2Metadata.py")
