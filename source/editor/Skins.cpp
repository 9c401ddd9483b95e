#include "editor/Skins.h"

#include "state/PresetLibrary.h"
#include "state/SmallFile.h"

#include <cstdlib>

namespace vantrel
{

const juce::StringArray Skin::names { "Yellow", "Cyan", "White", "Red", "Green", "Purple" };

juce::Colour Skin::accentOf (int index)
{
    static const juce::Colour accents[] = {
        juce::Colour (0xFFF2A541), juce::Colour (0xFF3FD0E0), juce::Colour (0xFFE6E8EE),
        juce::Colour (0xFFEF4B4B), juce::Colour (0xFF8FE34B), juce::Colour (0xFFB565FF),
    };
    return accents[juce::jlimit (0, (int) std::size (accents) - 1, index)];
}

juce::File skinFile()
{
    return PresetLibrary::defaultUserFolder().getParentDirectory().getChildFile ("skin");
}

int parseSkinText (const juce::String& text)
{
    // atoi's reading: white space, an optional sign, then digits. Long digit runs
    // saturate instead of overflowing.
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;
    while (p.isDigit())
    {
        value = std::min<juce::int64> (value * 10 + (p.getAndAdvance() - '0'), 1000000);
    }

    return juce::jlimit (0, Skin::names.size() - 1, (int) (negative ? -value : value));
}

int& skinIndex()
{
    // The file holds one small number. Anything that is not a small regular
    // file (a pipe, a device, a huge file) reads as no skin file at all.
    static int index = []
    {
        constexpr size_t maxSkinFileBytes = 4096;
        juce::MemoryBlock data;
        if (! readSmallFile (skinFile(), maxSkinFileBytes, data).ok())
            return 0;
        return parseSkinText (juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize()));
    }();
    return index;
}

void chooseSkin (int k)
{
    skinIndex() = juce::jlimit (0, Skin::names.size() - 1, k);
    const auto file = skinFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::String (skinIndex()), false, false, nullptr);
}

} // namespace vantrel
