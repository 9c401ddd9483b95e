#include "state/SafeXml.h"

#include <limits>

namespace vantrel
{
namespace
{
    // A conservative structural scan: counts element nesting and spots
    // declarations. It may refuse odd but valid documents; it never lets a
    // deep or entity-bearing one through.
    bool looksSafe (const juce::String& text)
    {
        auto p = text.getCharPointer();
        int depth = 0;

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;
            const auto c = *p;

            if (c == '?') // processing instruction or declaration
            {
                const int end = p.indexOf (juce::CharPointer_ASCII ("?>"));
                if (end < 0)
                    return false;
                p += end + 2;
            }
            else if (c == '!')
            {
                if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("!--"), 3) == 0)
                {
                    const int end = p.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (end < 0)
                        return false;
                    p += end + 3;
                }
                else if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
                {
                    const int end = p.indexOf (juce::CharPointer_ASCII ("]]>"));
                    if (end < 0)
                        return false;
                    p += end + 3;
                }
                else
                {
                    return false; // DOCTYPE, ENTITY and other declarations
                }
            }
            else if (c == '/')
            {
                --depth;
            }
            else
            {
                if (++depth > maxXmlNesting)
                    return false;

                // Skip to the end of the tag, honouring quoted attribute values.
                juce::juce_wchar quote = 0, previous = 0;
                while (! p.isEmpty())
                {
                    const auto ch = *p;
                    if (quote != 0)
                    {
                        if (ch == quote)
                            quote = 0;
                    }
                    else if (ch == '"' || ch == '\'')
                    {
                        quote = ch;
                    }
                    else if (ch == '>')
                    {
                        if (previous == '/')
                            --depth;
                        break;
                    }
                    previous = ch;
                    ++p;
                }
            }
        }

        return true;
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.isEmpty() || ! looksSafe (text))
        return nullptr;

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlBytes (const void* data, size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);
    if (text == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return nullptr;

    return parseUntrustedXml (juce::String::fromUTF8 (text, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return nullptr;

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;

    return parseUntrustedXmlBytes (data.getData(), data.getSize());
}

} // namespace vantrel
