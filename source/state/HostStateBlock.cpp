#include "state/HostStateBlock.h"

#include "state/SafeXml.h"

namespace vantrel
{

std::unique_ptr<juce::XmlElement> parseHostStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != hostStateMagic)
        return nullptr;

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length == 0)
        return nullptr;

    // A stored length larger than the block is cut to what is there.
    const int available = sizeInBytes - 8;
    const int textLength = length > (juce::uint32) available ? available : (int) length;
    return parseUntrustedXmlBytes (static_cast<const char*> (data) + 8, (size_t) textLength);
}

} // namespace vantrel
