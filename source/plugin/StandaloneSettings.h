#pragma once

#include <juce_core/juce_core.h>

namespace vantrel
{

/** Why the Standalone app cannot use its settings file, as a phrase ("holds a
    plug-in state that is not one"), or an empty string when it can (or when
    there is none). The file is read as untrusted: bounded in size, parsed by
    the safe XML reader, and the plug-in state in it checked by the same
    reader as a host's state block, so that no value in it can crash the app
    when JUCE's standalone window reads it. */
juce::String settingsFileProblem (const juce::File& settings);

/** What became of a settings file that could not be used. */
struct SetAsideSettings
{
    juce::String message; ///< one line for the user; empty when the file was usable
    bool stillThere = false; ///< it could not be moved, so it must not be read
};

/** When the settings file cannot be used, moves it aside (beside it, with the
    suffix ".unreadable", numbered when that is taken) so that the app starts
    with defaults, and says what was set aside where and why. */
SetAsideSettings setAsideUnusableSettings (const juce::File& settings);

} // namespace vantrel
