/*
 * Gives the plug-in one list of presets, built from factory presets compiled in as named resources
 * and from the user's preset files in one folder, and carries out loading, stepping, saving,
 * renaming and deleting. Every load passes through parseUntrustedXml or parseUntrustedXmlFile and
 * then PluginState::loadPreset, which also sets the reference behind the modified mark. A save
 * writes stateWithCurves as XML, and markStateAsUserPreset runs only once the file is in place.
 * isCurrent and step use the state's name and reference source to find the playing preset, so a
 * user file that shares a factory preset's name is still told apart.
 */
#include "state/PresetLibrary.h"

#include "state/SafeXml.h"

#include <BinaryData.h>

#include <algorithm>

namespace vantrel
{

PresetLibrary::PresetLibrary (PluginState& s, juce::File folder)
    : state (s), userFolder (std::move (folder))
{
}

const std::vector<FactoryPreset>& PresetLibrary::factoryPresets()
{
    // Built once on first use, then shared by every instance. A name is the resource's original
    // file name without its last extension. Sorting is natural and case-blind, so "Hit 2" comes
    // before "Hit 10"; stable_sort keeps equal names in resource order.
    static const std::vector<FactoryPreset> presets = []
    {
        std::vector<FactoryPreset> list;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const juce::String fileName (BinaryData::originalFilenames[i]);
            list.push_back ({ fileName.upToLastOccurrenceOf (".", false, false), BinaryData::namedResourceList[i] });
        }

        std::stable_sort (list.begin(), list.end(), [] (const FactoryPreset& a, const FactoryPreset& b)
                          { return a.name.compareNatural (b.name, false) < 0; });
        return list;
    }();
    return presets;
}

juce::String PresetLibrary::factoryPresetText (int index)
{
    const auto& presets = factoryPresets();
    // An index outside the list, or a resource that cannot be found, gives an empty text, which
    // then fails to parse in loadFactory.
    if (index < 0 || index >= (int) presets.size())
        return {};

    int size = 0;
    const char* data = BinaryData::getNamedResource (presets[(size_t) index].resource, size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

juce::Array<juce::File> PresetLibrary::userPresetFiles() const
{
    auto files = userFolder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension);

    // Case-blind order of the full paths, the same on every platform.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0; });
    return files;
}

juce::String PresetLibrary::factoryGroupOf (const juce::String& name)
{
    // When there is no space, the word is the whole name. Example: "Room Hit", "Room Wide" and
    // "Room Small" give the group "Room", but a first word that only two presets share falls into
    // "More".
    const auto word = name.upToFirstOccurrenceOf (" ", false, false);
    int sharing = 0;
    for (const auto& preset : factoryPresets())
        if (preset.name.upToFirstOccurrenceOf (" ", false, false) == word)
            ++sharing;
    return sharing >= 3 ? word : juce::String ("More");
}

std::vector<PresetEntry> PresetLibrary::entries()
{
    std::vector<PresetEntry> list;

    // The groups in the order of their first preset, "More" last.
    const auto& factory = factoryPresets();
    // Groups are collected from the already sorted list, so each group sits where its first preset
    // falls, and its members keep their sorted order.
    juce::StringArray groups;
    for (const auto& preset : factory)
        groups.addIfNotAlreadyThere (factoryGroupOf (preset.name));
    if (groups.contains ("More"))
    {
        groups.removeString ("More");
        groups.add ("More");
    }
    for (const auto& group : groups)
        for (int i = 0; i < (int) factory.size(); ++i)
            if (factoryGroupOf (factory[(size_t) i].name) == group)
                list.push_back ({ factory[(size_t) i].name, true, [this, i] { loadFactory (i); }, group });

    for (const auto& file : userPresetFiles())
        list.push_back ({ file.getFileNameWithoutExtension(), false, [this, file] { loadFile (file); }, {} });

    return list;
}

bool PresetLibrary::isCurrent (const PresetEntry& entry) const
{
    // The source must match as well as the name: a factory entry counts only when the reference is
    // not a user preset's, and a user entry only when it is.
    return entry.name == state.getPresetName() && entry.factory != state.referenceIsUserPreset();
}

bool PresetLibrary::loadFactory (int index)
{
    const auto text = factoryPresetText (index);
    auto xml = parseUntrustedXml (text);
    // On a parse failure the state is left as it was.
    if (xml == nullptr)
        return false;

    state.loadPreset (*xml, factoryPresets()[(size_t) index].name);
    return true;
}

bool PresetLibrary::loadFile (const juce::File& file, juce::String* problem)
{
    // The reader's reason for a failure, if it gives one, goes to the caller through problem.
    auto xml = parseUntrustedXmlFile (file, problem);
    if (xml == nullptr)
        return false;

    state.loadPreset (*xml, file.getFileNameWithoutExtension(), PluginState::PresetSource::user);
    return true;
}

juce::File PresetLibrary::userFileNamed (const juce::String& name) const
{
    // A factory preset's name hides a user file of the same name, so loadByName can never reach
    // that file. The comparison is case-sensitive.
    if (factoryPresetNames().contains (name))
        return {};

    for (const auto& file : userPresetFiles())
        if (file.getFileNameWithoutExtension() == name)
            return file;

    return {};
}

juce::File PresetLibrary::fileFor (const juce::String& typedName) const
{
    const auto name = typedName.trim();
    // An empty File means the name cannot be saved under; callers test for that instead of getting
    // an error text.
    if (nameProblem (name).isNotEmpty())
        return {};
    return userFolder.getChildFile (name + fileExtension);
}

bool PresetLibrary::loadByName (const juce::String& name, juce::String* problem)
{
    if (problem != nullptr)
        problem->clear();

    const auto& factory = factoryPresets();
    // Factory presets are tried first, matched by exact name.
    for (int i = 0; i < (int) factory.size(); ++i)
        if (factory[(size_t) i].name == name)
            return loadFactory (i);

    if (const auto file = userFileNamed (name); file != juce::File())
    {
        juce::String why;
        if (loadFile (file, &why))
            return true;
        if (problem != nullptr)
            *problem = "preset file " + file.getFullPathName() + " " + why;
    }
    return false;
}

void PresetLibrary::step (int delta)
{
    auto list = entries();
    const int n = (int) list.size();
    if (n == 0)
        return;

    // With no entry current, a forward step lands on the first entry and a backward one on the
    // last.
    int target = delta > 0 ? 0 : n - 1;
    for (int k = 0; k < n; ++k)
    {
        if (isCurrent (list[(size_t) k]))
        {
            // Adding n keeps a one-step move non-negative before the modulo. Example: with n = 5,
            // delta = 1 from k = 4 gives (1+5+4)%5 = 0, and delta = -1 from k = 0 gives 4, so both
            // ends wrap.
            target = (delta + n + k) % n;
            break;
        }
    }

    list[(size_t) target].load();
}

namespace
{
    // Control characters: C0, DEL and C1 (U+0085 breaks lines, U+009B starts
    // terminal sequences).
    bool isControlCharacter (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

    // The bidirectional formatting characters, which reorder the text shown
    // around them (U+202E shows a name backwards).
    bool isDirectionControl (juce::juce_wchar c)
    {
        return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    }
} // namespace

juce::String PresetLibrary::nameProblem (const juce::String& name)
{
    // Checks run in a fixed order and only the first problem found is returned; an empty string
    // means the name can be used.
    if (name.isEmpty())
        return "Type a name for the preset.";
    if (name.length() > maxNameLength)
        return "A name holds at most " + juce::String (maxNameLength) + " characters (this one has "
               + juce::String (name.length()) + ").";
    // On macOS and Linux a file whose name starts with a dot is hidden.
    if (name.startsWithChar ('.'))
        return "A name cannot start with a dot.";
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (isControlCharacter (c) || juce::String ("\\/:*?\"<>|").containsChar (c))
            return "A name cannot hold \\ / : * ? \" < > | or control characters.";
        if (isDirectionControl (c))
            return "A name cannot hold characters that change the direction of text.";
    }
    // File systems hold names of at most 255 bytes, which 64 characters
    // outside ASCII can pass.
    const auto fileNameBytes = (int) (name + fileExtension).getNumBytesAsUTF8();
    if (fileNameBytes > maxFileNameBytes)
        return "This name makes a file name of " + juce::String (fileNameBytes) + " bytes, and files can have at most "
               + juce::String (maxFileNameBytes) + ": use fewer characters, or plainer ones.";
    return {};
}

juce::String PresetLibrary::userFolderProblem() const
{
    // An empty result means either a readable folder or none at all. isDirectory comes first
    // because it follows links, so a link to a real folder passes; a link to a file is reported as
    // a file; only a link that leads nowhere reaches the link check.
    const auto path = userFolder.getFullPathName();
    if (userFolder.isDirectory())
        return userFolder.hasReadAccess() ? juce::String() : "the presets folder " + path + " cannot be read (no permission)";
    if (userFolder.existsAsFile())
        return "the presets folder " + path + " is a file, not a folder";
    if (userFolder.isSymbolicLink())
        return "the presets folder " + path + " is a link that leads to no folder";
    return {}; // not made yet: there are no user presets
}

bool PresetLibrary::userPresetExists (const juce::String& name) const
{
    const auto file = fileFor (name);
    // fileFor gives an empty File for a name that is not acceptable, and then this is false.
    return file != juce::File() && file.existsAsFile();
}

PresetLibrary::SaveResult PresetLibrary::save (const juce::String& typedName)
{
    SaveResult result;
    const auto name = typedName.trim();
    // A blank name is returned without any message and without changing the state.
    if (name.isEmpty())
        return result;

    result.message = nameProblem (name);
    if (result.message.isNotEmpty())
    {
        result.status = SaveResult::invalidName;
        return result;
    }

    // The name is set on the live state before the document is made, so the saved file carries it.
    state.setPresetName (name);
    auto document = state.stateWithCurves().createXml();

    const auto file = fileFor (name);
    // From here on, every early return reports failure.
    result.status = SaveResult::failed;

    if (userFolder.existsAsFile())
    {
        result.message = "Could not save: " + userFolder.getFullPathName() + " is a file, where the presets folder should be.";
        return result;
    }
    if (const auto created = userFolder.createDirectory(); created.failed())
    {
        // A file on the way down is what users can mend: name it.
        auto blocker = userFolder.getParentDirectory();
        // Climbs to the nearest ancestor that exists; the root is its own parent, which ends the
        // loop.
        while (! blocker.exists() && blocker != blocker.getParentDirectory())
            blocker = blocker.getParentDirectory();
        result.message = "Could not create the presets folder " + userFolder.getFullPathName()
                         + (blocker.existsAsFile() ? ": " + blocker.getFullPathName() + " is a file, not a folder."
                                                   : " (" + created.getErrorMessage() + ").");
        return result;
    }
    if (file.isDirectory())
    {
        result.message = "Could not save: " + file.getFullPathName() + " is a folder.";
        return result;
    }

    // Written beside the file and moved into place when complete. The stream
    // is closed first: Windows cannot move a file that is still open.
    juce::TemporaryFile temp (file);
    auto status = juce::Result::ok();
    bool opened = false;
    {
        juce::FileOutputStream out (temp.getFile());
        opened = out.openedOk();
        if (opened && document != nullptr)
        {
            document->writeTo (out, juce::XmlElement::TextFormat());
            out.flush();
        }
        // Read while the stream is still open, after the flush, so a failed write is caught.
        status = out.getStatus();
    }
    if (document == nullptr || ! opened || status.failed())
    {
        result.message = "Could not write to " + userFolder.getFullPathName()
                         + (status.failed() ? " (" + status.getErrorMessage() + ")." : juce::String ("."));
        return result;
    }
    if (! temp.overwriteTargetFileWithTemporary())
    {
        result.message = "Could not replace " + file.getFullPathName() + ".";
        return result;
    }

    // Marked only after the file is in place, so the state is never tied to a file that was not
    // written.
    state.markStateAsUserPreset();
    result.status = SaveResult::saved;
    result.file = file;
    return result;
}

const juce::StringArray& PresetLibrary::factoryPresetNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray list;
        for (const auto& preset : factoryPresets())
            list.add (preset.name);
        return list;
    }();
    return names;
}

juce::File PresetLibrary::defaultUserFolder()
{
    // The per-user application data folder of each platform.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Ostrilo")
        .getChildFile ("Vantrel")
        .getChildFile ("Presets");
}

juce::String PresetLibrary::rename (const juce::String& name, const juce::String& typedNewName)
{
    // Only the new name is checked; the old one just has to match an existing file.
    const auto newName = typedNewName.trim();
    if (const auto problem = nameProblem (newName); problem.isNotEmpty())
        return problem;

    const auto from = userFolder.getChildFile (name + fileExtension);
    if (! from.existsAsFile())
        return "There is no user preset named \"" + name + "\".";
    if (newName == name)
        return {};
    const auto to = userFolder.getChildFile (newName + fileExtension);
    // A name that differs only in case is the same file where names ignore case.
    if (to.exists() && ! (newName.equalsIgnoreCase (name) && to == from))
        return "A preset named \"" + newName + "\" exists. Choose another name, or delete that one first.";
    if (! from.moveFileTo (to))
        return "Could not rename " + from.getFullPathName() + ".";

    // Renaming the preset that is playing carries its name along. A state that was unmodified is
    // marked again, so it stays unmodified under its new name.
    if (state.referenceIsUserPreset() && state.getPresetName() == name)
    {
        const bool wasModified = state.isModified();
        state.setPresetName (newName);
        if (! wasModified)
            state.markStateAsUserPreset();
    }
    return {};
}

juce::String PresetLibrary::remove (const juce::String& name)
{
    const auto file = userFolder.getChildFile (name + fileExtension);
    // A name that nameProblem rejects, such as one with a slash, is reported as missing instead of
    // being turned into a path.
    if (nameProblem (name).isNotEmpty() || ! file.existsAsFile())
        return "There is no user preset named \"" + name + "\".";
    if (! file.deleteFile())
        return "Could not delete " + file.getFullPathName() + ".";
    // The sound stays, now saved nowhere: it shows as changed.
    if (state.referenceIsUserPreset() && state.getPresetName() == name)
        state.forgetReference();
    return {};
}

} // namespace vantrel
