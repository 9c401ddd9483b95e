# Warning flags for the project's own code (JUCE's sources are compiled with
# JUCE's recommended set only, so their warnings do not drown ours).
add_library(vantrel_warnings INTERFACE)
target_link_libraries(vantrel_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(vantrel_warnings INTERFACE -Wall -Wextra -Wshadow)
