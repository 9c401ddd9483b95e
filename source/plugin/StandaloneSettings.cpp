#include "plugin/StandaloneSettings.h"

#include "state/HostStateBlock.h"
#include "state/SafeXml.h"
#include "state/SmallFile.h"

namespace vantrel
{
namespace
{
    // A settings file holds the plug-in state (at most a host block's size, as
    // base64 text), the audio setup and a few numbers.
    constexpr size_t maxSettingsBytes = 2 * maxXmlBytes;

    // The plug-in state as JUCE's standalone window stores it: the block's
    // size in decimal, a dot, and JUCE's base64 of the block. The size is read
    // before anything is decoded, since JUCE allocates whatever it says.
    juce::String stateValueProblem (const juce::String& value)
    {
        const auto sizeText = value.upToFirstOccurrenceOf (".", false, false);
        if (! value.containsChar ('.') || sizeText.isEmpty() || ! sizeText.containsOnly ("0123456789") || sizeText.length() > 9)
            return "holds a plug-in state whose size is not a number";
        const auto size = (size_t) sizeText.getLargeIntValue();
        if (size == 0 || size > maxXmlBytes + 9)
            return "holds a plug-in state of " + juce::String ((juce::int64) size) + " bytes";

        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (value) || block.getSize() != size)
            return "holds a plug-in state that cannot be decoded";
        const auto xml = parseHostStateBlock (block.getData(), (int) block.getSize());
        if (xml == nullptr || ! xml->hasTagName ("PARAMS"))
            return "holds a plug-in state that is not a Vantrel state";
        return {};
    }
} // namespace

juce::String settingsFileProblem (const juce::File& settings)
{
    juce::MemoryBlock data;
    const auto read = readSmallFile (settings, maxSettingsBytes, data);
    if (read.status == SmallFileStatus::missing)
        return {};
    if (! read.ok())
        return read.describe (maxSettingsBytes);

    const auto xml = parseUntrustedXmlBytes (data.getData(), data.getSize());
    if (xml == nullptr)
        return "is not well-formed XML of at most " + juce::String (maxXmlBytes / (1024 * 1024)) + " MiB";
    if (! xml->hasTagName ("PROPERTIES"))
        return "is not a settings file (its document is <" + xml->getTagName() + ">)";

    for (const auto* value : xml->getChildIterator())
        if (value->hasTagName ("VALUE") && value->getStringAttribute ("name") == "filterState")
            if (const auto problem = stateValueProblem (value->getStringAttribute ("val")); problem.isNotEmpty())
                return problem;
    return {};
}

SetAsideSettings setAsideUnusableSettings (const juce::File& settings)
{
    const auto problem = settingsFileProblem (settings);
    if (problem.isEmpty())
        return {};

    auto aside = settings.getSiblingFile (settings.getFileName() + ".unreadable");
    for (int n = 2; aside.exists() && n < 1000; ++n)
        aside = settings.getSiblingFile (settings.getFileName() + ".unreadable-" + juce::String (n));

    if (! settings.moveFileTo (aside))
        return { "Vantrel cannot use its settings file " + settings.getFullPathName() + ", which " + problem
                     + ", nor move it aside; it starts with default settings and will not keep them.",
                 true };
    return { "Vantrel set its settings file aside as " + aside.getFullPathName() + ": it " + problem
                 + ". It starts with default settings.",
             false };
}

} // namespace vantrel
