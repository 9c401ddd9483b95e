#pragma once

#include "state/PluginState.h"

#include <functional>
#include <vector>

namespace vantrel
{

/** One row of the combined preset list. */
struct PresetEntry
{
    juce::String name;
    bool factory = false;
    std::function<void()> load;
    juce::String group; ///< a factory preset's group in the menu (see factoryGroupOf); empty for a user preset
};

/** A compiled-in factory preset: its display name and resource identifier. */
struct FactoryPreset
{
    juce::String name;
    const char* resource = nullptr;
};

/** The factory presets and the user presets of one folder, loaded into and
    saved from one plug-in state. The folder is an argument, so tests and tools can
    point it anywhere. Message thread; file access is synchronous. */
class PresetLibrary
{
public:
    /** Extension of preset files. */
    static constexpr const char* fileExtension = ".vtpreset";

    PresetLibrary (PluginState& state, juce::File userFolder);

    /** Where user presets live for this user (only the path; nothing is
        created): the plug-in's folder under the application-data folder. */
    static juce::File defaultUserFolder();

    /** The folder this library reads and writes. */
    const juce::File& getUserFolder() const noexcept { return userFolder; }

    /** The factory presets, sorted naturally by name without regard to case. */
    static const std::vector<FactoryPreset>& factoryPresets();

    /** Factory preset display names in list order. */
    static const juce::StringArray& factoryPresetNames();

    /** A factory preset's document, or an empty string for a bad index. */
    static juce::String factoryPresetText (int index);

    /** Preset files directly in the user folder, in case-blind name order. */
    juce::Array<juce::File> userPresetFiles() const;

    /** The menu's group of a factory preset: the first word of its name when
        at least three factory presets share it (Resonator, Room, Unreal,
        Warm), else "More". */
    static juce::String factoryGroupOf (const juce::String& name);

    /** Factory presets, then user presets, in the preset menu's order: the
        factory groups in the order of their first preset with "More" last,
        each in list order; then the user presets by name. Rescans the folder
        on every call. */
    std::vector<PresetEntry> entries();

    /** True when the entry is the preset the state was loaded from or saved
        as: its name, and its kind (a user preset may share a factory
        preset's name). */
    bool isCurrent (const PresetEntry& entry) const;

    /** Loads factory preset i; false for a bad index or unreadable resource. */
    bool loadFactory (int index);

    /** Loads a preset file; false when it is not a regular file, larger than
        the XML limit, unreadable or not XML. Then, when problem is given, it
        says what is wrong, as a phrase to follow the file's name. */
    bool loadFile (const juce::File& file, juce::String* problem = nullptr);

    /** The user preset file that loadByName reads for this name: none when a
        factory preset has the name or no user preset file does. */
    juce::File userFileNamed (const juce::String& name) const;

    /** The file that save writes for a typed name (trimmed); none for a name
        that breaks the naming rule (see nameProblem). */
    juce::File fileFor (const juce::String& typedName) const;

    /** Loads the preset with exactly this name, factory presets first. False
        when there is none (problem, when given, is left empty) or when it
        cannot be loaded (problem says why, naming the file). */
    bool loadByName (const juce::String& name, juce::String* problem = nullptr);

    /** Loads the previous (-1) or next (+1) entry in the menu's order,
        wrapping around; from a preset that is not listed, +1 goes to the
        first and -1 to the last. */
    void step (int delta);

    /** What a save did. */
    struct SaveResult
    {
        enum Status
        {
            saved,
            nothingToSave, ///< the name was blank
            invalidName,   ///< the name breaks the naming rule (message says how)
            failed
        };
        Status status = nothingToSave;
        juce::File file;      ///< where it was written (when saved)
        juce::String message; ///< the user-facing error (when failed)
    };

    /** Saves the current state under a typed name (trimmed) as a user preset,
        replacing a preset file of the same name (the editor asks first). A
        name that breaks the naming rule is refused and nothing changes;
        otherwise the name is set on the state first and stays even if
        writing fails. The file is the name itself plus the extension. */
    SaveResult save (const juce::String& typedName);

    /** The longest preset name, in characters. */
    static constexpr int maxNameLength = 64;
    /** The longest preset file name (name and extension), in UTF-8 bytes. */
    static constexpr int maxFileNameBytes = 255;

    /** Why a name (already trimmed) cannot name a preset, as a sentence for
        the user, or an empty string when it can. A name is not empty, holds
        at most maxNameLength characters, does not start with a dot, and
        holds none of \ / : * ? " < > | nor control characters (C0, DEL, C1)
        nor bidirectional formatting characters, and makes a file name of at
        most maxFileNameBytes bytes, so the file is called exactly what the
        menu shows on every system. */
    static juce::String nameProblem (const juce::String& name);

    /** Why the user folder's presets cannot be listed (it is a file, a link
        to nothing, or cannot be read), as a phrase naming the folder; empty
        when it can be, or does not exist yet. */
    juce::String userFolderProblem() const;

    /** True when a user preset of exactly this name exists. */
    bool userPresetExists (const juce::String& name) const;

    /** Renames a user preset's file. Refuses (with the reason, as a sentence
        for the user) a new name that breaks the naming rule, one another user
        preset has, and a preset that is not there or cannot be moved. When
        the state is that preset, it takes the new name. Empty on success. */
    juce::String rename (const juce::String& name, const juce::String& typedNewName);

    /** Deletes a user preset's file; the state keeps its sound and name (as
        if changed since). The reason when it cannot, empty on success. */
    juce::String remove (const juce::String& name);

private:
    PluginState& state;
    juce::File userFolder;
};

} // namespace vantrel
