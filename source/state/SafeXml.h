#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vantrel
{

/** Limits on XML that comes from outside. A state is three levels deep, has
    17 elements and about 50 attributes and is a few kilobytes long; the limits
    leave room for hand-edited presets and unknown additions, and keep every
    later step (value trees, copies, comparisons, saves) cheap. */
inline constexpr int maxXmlNesting = 64;
inline constexpr int maxXmlElements = 1024;
inline constexpr int maxXmlAttributes = 4096;           ///< in the whole document
inline constexpr int maxXmlAttributesPerElement = 256;
inline constexpr size_t maxXmlBytes = 4 * 1024 * 1024; ///< host state text and preset files

/** Reads XML that comes from outside (host state, preset files).

    This is a reader of its own, not a general parser: it works in one pass
    with an explicit element stack (no recursion), checks each limit above as
    it goes and refuses what it cannot read exactly. Elements, attributes with
    the five predefined and numeric character references, comments, processing
    instructions, CDATA and character data are read; character data is left
    out, as a state has none. A document type declaration is refused (it could
    define self-expanding entities or point at other files), as is anything
    that is not well-formed: a close tag that does not match its element, an
    attribute without a quoted value, a document that ends inside an element.
    When an element repeats an attribute, the first value counts (which is the
    one the plug-in used when it played the document), so the element read has
    each attribute once. Attributes in the binary spelling ("base64:name") are
    left out: a value tree would decode them into a block of whatever size
    they declare, and nothing in a state is binary. Anything after the document
    element is ignored.

    Returns the document element, or nullptr for anything refused. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** Parses raw bytes that should be UTF-8 XML; the text ends at the first zero
    byte. Bytes that are not well-formed UTF-8 (isValidUtf8), or more than
    maxXmlBytes, are refused like malformed XML. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlBytes (const void* data, size_t numBytes);

/** Reads a regular file of at most maxXmlBytes (see readSmallFile) and parses
    it with parseUntrustedXmlBytes. When it is refused and problem is given,
    problem says why, as a phrase to follow the file's name ("is larger than
    4 MiB", "is not well-formed UTF-8 XML"). */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, juce::String* problem = nullptr);

/** True for bytes that are well-formed UTF-8 by the Unicode standard: no
    overlong forms, surrogates, code points above U+10FFFF or stray bytes. */
bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

/** True for an attribute name in a value tree's binary spelling, "base64:name". */
bool isBinaryAttributeName (const juce::String& name);

} // namespace vantrel
