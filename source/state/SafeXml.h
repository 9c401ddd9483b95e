#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vantrel
{

/** Deepest element nesting accepted from outside data. A state is three levels deep. */
inline constexpr int maxXmlNesting = 64;

/** Parses XML that comes from outside (host state, preset files) without the
    risks of a general parser: a document type declaration (which could define
    self-expanding entities or point at other files) or nesting deeper than
    maxXmlNesting is refused before parsing, since the parser recurses per
    level. Returns the document element, or nullptr for anything refused or
    malformed. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** Parses raw bytes that should be UTF-8 XML; bytes that are not valid UTF-8
    are refused like malformed XML. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlBytes (const void* data, size_t numBytes);

/** Reads a file (at most maxBytes) and parses it with parseUntrustedXmlBytes. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, juce::int64 maxBytes = 4 * 1024 * 1024);

} // namespace vantrel
