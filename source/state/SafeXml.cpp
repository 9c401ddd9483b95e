/*
 * Turns bytes from outside into a juce::XmlElement tree in one forward pass. parseUntrustedXmlFile
 * reads the file with readSmallFile. parseUntrustedXmlBytes cuts the text at its first zero byte
 * and checks its size and UTF-8 with isValidUtf8 before XmlReader sees it. XmlReader moves a
 * cursor p toward end, builds an element per start tag, keeps the open elements on a vector
 * instead of recursing, and counts elements and attributes across the whole document so each limit
 * from SafeXml.h is checked as it is reached. Any refusal returns nullptr, and the partly built
 * tree is freed through the root's unique_ptr.
 */
#include "state/SafeXml.h"

#include "state/SmallFile.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace vantrel
{
namespace
{
    // Every step of the reader moves forward through the text, and every search
    // starts where the last one ended, so reading takes time in proportion to
    // the text's length whatever it holds.
    class XmlReader
    {
    public:
        // The text need not end in a zero byte: every read is bounded by end.
        XmlReader (const char* text, size_t numBytes) : p (text), end (text + numBytes) {}

        std::unique_ptr<juce::XmlElement> readDocument()
        {
            static constexpr char byteOrderMark[] = "\xEF\xBB\xBF";
            // A UTF-8 byte order mark is passed over only at the very start, before the prolog.
            if (startsWith (byteOrderMark))
                p += 3;

            if (! skipProlog())
                return nullptr;

            bool isEmpty = false;
            // The root's isEmpty result decides whether there is any content to read; a
            // self-closed root such as <state/> is the whole document.
            std::unique_ptr<juce::XmlElement> root (readStartTag (isEmpty));
            if (root == nullptr)
                return nullptr;
            if (isEmpty)
                return root;

            // The stack of open elements, innermost last, which stands in for recursion; reserving
            // maxXmlNesting entries up front means pushes never reallocate.
            std::vector<juce::XmlElement*> open { root.get() };
            open.reserve ((size_t) maxXmlNesting);

            // The loop ends when the root's close tag pops the last open element.
            while (! open.empty())
            {
                if (p >= end)
                    return nullptr; // the text ends inside an element

                if (*p != '<')
                {
                    // Text between tags is dropped whole, up to the next '<' or the end.
                    skipCharacterData();
                }
                else if (startsWith ("</"))
                {
                    p += 2;
                    // The close tag must name the innermost open element exactly, so <a><b></a> is
                    // refused.
                    if (! readName() || ! nameEquals (*open.back()))
                        return nullptr;
                    skipSpace();
                    if (! take ('>'))
                        return nullptr;
                    open.pop_back();
                }
                else if (startsWith ("<!--"))
                {
                    // The search starts after "<!--", so "<!-->" does not count as a closed
                    // comment.
                    if (! skipPast ("-->", 4))
                        return nullptr;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>", 9))
                        return nullptr;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast ("?>", 2))
                        return nullptr;
                }
                else if (startsWith ("<!"))
                {
                    return nullptr; // declarations belong before the document element, and are refused there too
                }
                else
                {
                    // The root counts as one level, so with 64 elements open a 65th start tag is
                    // refused.
                    if ((int) open.size() >= maxXmlNesting)
                        return nullptr;

                    auto* child = readStartTag (isEmpty);
                    if (child == nullptr)
                        return nullptr;

                    // Owned by its parent from here on, so a later refusal frees it with the root.
                    open.back()->addChildElement (child);
                    if (! isEmpty)
                        open.push_back (child);
                }
            }

            // Whatever follows the root's close tag is never read.
            return root;
        }

    private:
        bool startsWith (const char* literal) const noexcept
        {
            const auto length = std::strlen (literal);
            // Compares only when enough bytes remain, so a literal is never read past end.
            return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
        }

        bool take (char c) noexcept
        {
            if (p < end && *p == c)
            {
                ++p;
                return true;
            }
            return false;
        }

        static bool equalsIgnoringAsciiCase (const char* text, const char* lowerCase, size_t length) noexcept
        {
            for (size_t i = 0; i < length; ++i)
            {
                const char c = text[i];
                // Only ASCII letters are folded; the second argument must already be lower case.
                if ((c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) != lowerCase[i])
                    return false;
            }
            return true;
        }

        static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        // Letters, digits, '_', '-', ':' and '.', as names are written, and any
        // byte of a character outside ASCII.
        static bool isNameByte (char c) noexcept
        {
            // Any byte from 0x80 up counts as part of a name, so a name with non-ASCII characters
            // is read byte by byte and decoded as UTF-8 by lastName.
            const auto u = (unsigned char) c;
            return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
                   || u == ':' || u == '.' || u >= 0x80;
        }

        void skipSpace() noexcept
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        // Moves past the next occurrence of a terminator, searching from `skip`
        // bytes on; false when there is none.
        bool skipPast (const char* terminator, size_t skip) noexcept
        {
            const auto length = std::strlen (terminator);
            // The skip steps over the opening just matched, so the terminator cannot overlap it:
            // "<?>" does not close a processing instruction.
            p += skip;
            for (; (size_t) (end - p) >= length; ++p)
            {
                if (std::memcmp (p, terminator, length) == 0)
                {
                    p += length;
                    return true;
                }
            }
            // On failure the cursor is left at end; every caller then refuses the document.
            p = end;
            return false;
        }

        void skipCharacterData() noexcept
        {
            // memchr finds the next '<' in one scan, keeping text skipping linear.
            const void* next = std::memchr (p, '<', (size_t) (end - p));
            p = next != nullptr ? static_cast<const char*> (next) : end;
        }

        // Whitespace, the XML declaration, comments and processing instructions
        // before the document element. A document type declaration or text is refused.
        bool skipProlog() noexcept
        {
            for (;;)
            {
                skipSpace();
                if (startsWith ("<?"))
                {
                    if (! skipPast ("?>", 2))
                        return false;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->", 4))
                        return false;
                }
                else
                {
                    // Whatever is not a comment or processing instruction ends the prolog: a start
                    // tag is accepted, while text, "<!DOCTYPE" or the end of the text refuses the
                    // document.
                    return startsWith ("<") && ! startsWith ("<!");
                }
            }
        }

        bool readName() noexcept
        {
            // nameStart stays set until the next readName, so lastName and nameEquals refer to the
            // name just read.
            nameStart = p;
            while (p < end && isNameByte (*p))
                ++p;
            return p > nameStart;
        }

        juce::String lastName() const { return juce::String::fromUTF8 (nameStart, (int) (p - nameStart)); }

        bool nameEquals (const juce::XmlElement& element) const
        {
            return element.getTagName() == lastName();
        }

        // A start tag from its '<': the element with its attributes, or nullptr
        // when it is malformed or over a limit. isEmpty tells whether it closed
        // itself ("/>").
        juce::XmlElement* readStartTag (bool& isEmpty)
        {
            ++p; // '<'
            // Every start tag, the root included, counts toward maxXmlElements before its element
            // is made, so the 1025th tag is refused.
            if (! readName() || ++elements > maxXmlElements)
                return nullptr;

            // Held by a unique_ptr until it is returned, so a malformed attribute frees it.
            std::unique_ptr<juce::XmlElement> element (new juce::XmlElement (lastName()));
            int count = 0;

            for (;;)
            {
                // before marks where whitespace began: when none was skipped, an attribute would
                // follow the name or the previous value directly, as in <a b='1'c='2'>, and that
                // is refused.
                const auto* before = p;
                skipSpace();

                if (startsWith ("/>"))
                {
                    p += 2;
                    isEmpty = true;
                    return element.release();
                }
                if (take ('>'))
                {
                    isEmpty = false;
                    return element.release();
                }

                // Attributes are separated from the name and from each other by whitespace.
                if (p == before || ! readName())
                    return nullptr;
                const auto name = lastName();

                skipSpace();
                if (! take ('='))
                    return nullptr;
                skipSpace();

                juce::String value;
                if (! readQuotedValue (value))
                    return nullptr;

                // Limits are counted after the value is read, so repeated and binary-spelled
                // attributes count too, even though they are not stored.
                if (++count > maxXmlAttributesPerElement || ++attributes > maxXmlAttributes)
                    return nullptr;

                // Keeps the first of repeated names: <a x='1' x='2'> gives x = 1.
                if (! isBinaryAttributeName (name) && ! element->hasAttribute (name))
                    element->setAttribute (name, value);
            }
        }

        bool readQuotedValue (juce::String& value)
        {
            // Either quote mark may open a value, and the other kind may appear inside it: "it's"
            // is one value.
            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            const char quote = *p++;
            std::string bytes;

            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    // An '&' that starts no known reference is kept as a literal '&', so "a&b"
                    // reads as "a&b".
                    if (! readReference (bytes))
                        bytes += *p++;
                }
                else
                {
                    bytes += *p++;
                }
            }

            if (! take (quote))
                return false;

            // The raw bytes were already checked as UTF-8 and references are appended as UTF-8, so
            // the whole string decodes as UTF-8.
            value = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
            return true;
        }

        // A character reference at '&', appended as UTF-8: one of the five
        // predefined names (in any case, as they have always been read) or a
        // decimal or hexadecimal code point. False, leaving p alone, for
        // anything else, which then stands for itself.
        bool readReference (std::string& out)
        {
            // The two tables pair up by index: names[i] is replaced by characters[i].
            static constexpr const char* names[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };
            static constexpr char characters[] = { '&', '<', '>', '"', '\'' };

            const auto* start = p + 1;
            for (size_t i = 0; i < std::size (names); ++i)
            {
                const auto length = std::strlen (names[i]);
                // Case-blind, so "&AMP;" reads as '&'.
                if ((size_t) (end - start) >= length && equalsIgnoringAsciiCase (start, names[i], length))
                {
                    out += characters[i];
                    p = start + length;
                    return true;
                }
            }

            if (start >= end || *start != '#')
                return false;

            const auto* q = start + 1;
            // A lower or upper case x after '#' switches to hexadecimal: "&#x41;" and "&#65;" both
            // give 65.
            const bool hex = q < end && (*q == 'x' || *q == 'X');
            if (hex)
                ++q;

            juce::uint32 code = 0;
            int digits = 0;
            for (; q < end && *q != ';'; ++q)
            {
                const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *q)
                                      : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
                // At most eight digits, so even "&#xFFFFFFFF;" fits in 32 bits without overflow.
                if (digit < 0 || ++digits > 8)
                    return false;
                code = code * (hex ? 16u : 10u) + (juce::uint32) digit;
            }

            // Zero, surrogate code points and anything above U+10FFFF are refused, as is a
            // reference with no ';' or no digits; "&#;" then stands for itself.
            const bool isCharacter = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
            if (q >= end || digits == 0 || ! isCharacter)
                return false;

            char utf8[4];
            // A code point up to U+10FFFF needs at most four UTF-8 bytes, which is the size of
            // this buffer.
            const auto length = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor ((juce::juce_wchar) code);
            juce::CharPointer_UTF8 writer (utf8);
            writer.write ((juce::juce_wchar) code);
            out.append (utf8, length);
            // The cursor moves past the ';' that ended the digits.
            p = q + 1;
            return true;
        }

        const char* p;
        const char* const end;
        const char* nameStart = nullptr;
        int elements = 0;
        int attributes = 0;
    };
} // namespace

bool isBinaryAttributeName (const juce::String& name)
{
    return name.startsWith ("base64:");
}

bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    // The well-formed byte sequences of the Unicode standard: no overlong
    // forms, no surrogates, nothing above U+10FFFF, no stray continuation bytes.
    const auto* s = static_cast<const unsigned char*> (data);
    const auto* const end = s + numBytes;
    while (s < end)
    {
        const unsigned c = *s++;
        if (c < 0x80)
            continue;

        int extra = 0;
        // For E0, ED, F0 and F4 the first continuation byte has a narrower range than 80–BF: E0
        // needs A0–BF (no overlong forms), ED needs 80–9F (no surrogates), F0 needs 90–BF and F4
        // needs 80–8F (nothing above U+10FFFF).
        unsigned low = 0x80, high = 0xbf; // the allowed range of the first continuation byte
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1;
        else if (c >= 0xe0 && c <= 0xef)
        {
            extra = 2;
            low = c == 0xe0 ? 0xa0 : 0x80;
            high = c == 0xed ? 0x9f : 0xbf;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            extra = 3;
            low = c == 0xf0 ? 0x90 : 0x80;
            high = c == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        // Checks that all continuation bytes are present and tests the first against its narrowed
        // range.
        if (end - s < extra || *s < low || *s > high)
            return false;
        // The remaining continuation bytes only need the 10xxxxxx form.
        for (int i = 1; i < extra; ++i)
            if ((s[i] & 0xc0) != 0x80)
                return false;
        s += extra;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    // The string's UTF-8 bytes go through the same checks as raw input.
    return parseUntrustedXmlBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlBytes (const void* data, size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);
    if (text == nullptr)
        return nullptr;

    // A zero byte ends the text: ten bytes with a zero at index 6 leave six bytes to read.
    if (const void* zero = std::memchr (text, 0, numBytes))
        numBytes = (size_t) (static_cast<const char*> (zero) - text);

    // An empty text is refused like a malformed one.
    if (numBytes == 0 || numBytes > maxXmlBytes || ! isValidUtf8 (text, numBytes))
        return nullptr;

    return XmlReader (text, numBytes).readDocument();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, juce::String* problem)
{
    juce::MemoryBlock data;
    const auto result = readSmallFile (file, maxXmlBytes, data);
    if (! result.ok())
    {
        if (problem != nullptr)
            *problem = result.describe (maxXmlBytes);
        return nullptr;
    }

    auto xml = parseUntrustedXmlBytes (data.getData(), data.getSize());
    // Every parse refusal gets this one phrase, whatever the cause.
    if (xml == nullptr && problem != nullptr)
        *problem = "is not well-formed UTF-8 XML";
    return xml;
}

} // namespace vantrel
