// Host state blocks that are damaged, foreign or hostile are ignored and leave
// the plug-in exactly as it was.

#include "processor/VantrelProcessor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantrel
{
namespace
{
constexpr juce::uint32 magic = 0x21324356;

void putLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (block.getData())[offset + i] = (juce::uint8) (value >> (8 * i));
}

juce::uint32 lengthField (const juce::MemoryBlock& block)
{
    return juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
}

// Magic number, the text's length, the text and a zero byte.
juce::MemoryBlock blockWithText (const std::string& text)
{
    juce::MemoryBlock block (8 + text.size() + 1, true);
    putLittleEndian (block, 0, magic);
    putLittleEndian (block, 4, (juce::uint32) text.size());
    block.copyFrom (text.data(), 8, text.size());
    return block;
}

// A complete, valid block of a state that differs from the one under test.
juce::MemoryBlock validBlock()
{
    VantrelProcessor other;
    test::setParameter (other, "scale", 12.3f);
    test::setParameter (other, "mix", 91.0f);
    other.curves.set (1, CurveKind::Delay, 4, 0.77f);
    other.curves.setBandState (0, BandState::Locked);
    other.state().setPresetName ("From Host");
    other.editorWidth = 640;
    juce::MemoryBlock block;
    other.getStateInformation (block);
    return block;
}

juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t size)
{
    return { block.getData(), size };
}

std::string nestedDocument (int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS presetName=\"Deep\">";
    text.reserve (text.size() + (size_t) depth * 7 + 16);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</PARAMS>";
}

std::string entityExpansionDocument()
{
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE PARAMS [\n <!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level)
    {
        text += " <!ENTITY lol" + std::to_string (level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&lol" + std::to_string (level - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n<PARAMS presetName=\"&lol9;\"><PARAM id=\"mix\" value=\"3.0\"/></PARAMS>";
}

juce::MemoryBlock randomBytesAfterMagic (int seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block (4096);
    random.fillBitsRandomly (block.getData(), block.getSize());
    putLittleEndian (block, 0, magic);
    putLittleEndian (block, 4, (juce::uint32) block.getSize() - 8);
    return block;
}

// The processor under test, away from its defaults so that a reset would show.
void prepareNonDefault (VantrelProcessor& processor)
{
    test::setParameter (processor, "feedback", 72.5f);
    test::setParameter (processor, "width", 20.0f);
    test::setParameter (processor, "filter", 0.0f);
    processor.curves.set (6, CurveKind::Pan, 3, 0.25f);
    processor.curves.setBandState (9, BandState::Bypass);
    processor.state().setPresetName ("Before");
    processor.mixLocked = true;
    processor.editorWidth = 1234;
}

struct BadBlockCase
{
    const char* behaviour;
    std::function<juce::MemoryBlock()> make;
    enum Pass
    {
        asIs,
        asNullPointer,
        withSizeZero
    } pass = asIs;
    bool foreignRoot = false; // readable XML of another type: its host settings and the reference are still taken
};

void PrintTo (const BadBlockCase& c, std::ostream* os) { *os << c.behaviour; }

class BadHostBlock : public testing::TestWithParam<BadBlockCase>
{
};

TEST_P (BadHostBlock, LeavesTheStateExactlyAsItWas)
{
    const auto& c = GetParam();
    const auto block = c.make();

    VantrelProcessor processor;
    prepareNonDefault (processor);
    const auto before = processor.state().stateWithCurves().toXmlString();

    processor.setStateInformation (c.pass == BadBlockCase::asNullPointer ? nullptr : block.getData(),
                                   c.pass == BadBlockCase::withSizeZero ? 0 : (int) block.getSize());

    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), before);
    if (! c.foreignRoot)
    {
        EXPECT_TRUE (processor.state().isModified()); // no new reference state either
        EXPECT_TRUE (processor.mixLocked.load());
        EXPECT_EQ (processor.editorWidth, 1234);
    }
    else
    {
        EXPECT_EQ (processor.editorWidth, 500);
    }
}

INSTANTIATE_TEST_SUITE_P (HostData, BadHostBlock,
    testing::Values (
        BadBlockCase { "a null pointer", [] { return validBlock(); }, BadBlockCase::asNullPointer },
        BadBlockCase { "a size of zero", [] { return validBlock(); }, BadBlockCase::withSizeZero },
        BadBlockCase { "only the eight header bytes", [] { return firstBytes (validBlock(), 8); } },
        BadBlockCase { "a block cut in the middle of the XML", []
                       {
                           const auto block = validBlock();
                           return firstBytes (block, 8 + lengthField (block) / 2);
                       } },
        BadBlockCase { "a length field that ends the text in the middle of the XML", []
                       {
                           auto block = validBlock();
                           putLittleEndian (block, 4, lengthField (block) / 2);
                           return block;
                       } },
        BadBlockCase { "a wrong magic number", []
                       {
                           auto block = validBlock();
                           static_cast<juce::uint8*> (block.getData())[0] ^= 0xff;
                           return block;
                       } },
        BadBlockCase { "a length of zero", []
                       {
                           auto block = validBlock();
                           putLittleEndian (block, 4, 0);
                           return block;
                       } },
        BadBlockCase { "text that is not XML", [] { return blockWithText ("this is not a state, just words & <angles"); } },
        BadBlockCase { "a root that is not PARAMS", []
                       {
                           return blockWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE mixLocked=\"0\" editorWidth=\"500\" presetName=\"Foreign\">"
                                                 "<PARAM id=\"mix\" value=\"3.0\"/><CURVES b0c0=\"1 1 1\" state=\"2 2 2\"/></STATE>");
                       },
                       BadBlockCase::asIs, true },
        BadBlockCase { "XML nested one hundred thousand levels deep", [] { return blockWithText (nestedDocument (100000)); } },
        BadBlockCase { "a document type that defines self-expanding entities", [] { return blockWithText (entityExpansionDocument()); } },
        BadBlockCase { "random bytes after a valid magic number", [] { return randomBytesAfterMagic (20240611); } }),
    [] (const testing::TestParamInfo<BadBlockCase>& testInfo)
    {
        return juce::String (testInfo.param.behaviour).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_").toStdString();
    });

TEST (HostData, LengthFieldBeyondTheDataIsCutToWhatIsThereAndACompleteDocumentIsAccepted)
{
    const auto intact = validBlock();
    VantrelProcessor expected;
    expected.setStateInformation (intact.getData(), (int) intact.getSize());

    auto block = intact;
    putLittleEndian (block, 4, lengthField (block) + 1000);

    VantrelProcessor processor;
    prepareNonDefault (processor);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), expected.state().stateWithCurves().toXmlString());
    EXPECT_EQ (processor.state().getPresetName(), "From Host");
    EXPECT_EQ (processor.editorWidth, 640);
    EXPECT_FALSE (processor.mixLocked.load());
    EXPECT_FALSE (processor.state().isModified());
}

} // namespace
} // namespace vantrel
