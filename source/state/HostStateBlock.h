#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vantrel
{

/** Magic number at the start of a host state block (little-endian). */
inline constexpr juce::uint32 hostStateMagic = 0x21324356;

/** Reads the XML out of a host state block: magic number, 32-bit length,
    UTF-8 text, zero byte. A block that is too short, has another magic number,
    a length of 0, text longer than maxXmlBytes (real states are a few
    kilobytes), or text that is not valid UTF-8 or not safe, well-formed XML
    gives nullptr. */
std::unique_ptr<juce::XmlElement> parseHostStateBlock (const void* data, int sizeInBytes);

} // namespace vantrel
