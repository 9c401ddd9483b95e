// Host state blocks that are damaged, foreign or hostile are ignored and leave
// the plug-in exactly as it was.

#include "processor/VantrelProcessor.h"
#include "state/PluginState.h"
#include "state/SafeXml.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace vantrel
{
namespace
{
constexpr juce::uint32 magic = 0x21324356;

// Writes value as four bytes, least significant first, starting at offset; there is no bounds
// check, so the block must hold at least offset + 4 bytes. Example: 0x00000102 at offset 4 puts
// bytes 02 01 00 00 at positions 4 to 7.
void putLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    // Byte i is the value shifted right by 8 * i bits and cut to its low eight bits, which gives
    // little-endian order.
    for (size_t i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (block.getData())[offset + i] = (juce::uint8) (value >> (8 * i));
}

// Reads bytes 4 to 7 as a little-endian 32-bit number, the text length that follows the magic
// word; the block must hold at least eight bytes.
juce::uint32 lengthField (const juce::MemoryBlock& block)
{
    return juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
}

// Magic number, the text's length, the text and a zero byte.
juce::MemoryBlock blockWithText (const std::string& text)
{
    // Eight header bytes, the text and one trailing byte; the true argument zero-fills the block
    // and copyFrom writes only text.size() bytes from offset 8, so the last byte stays zero.
    // Example: "abc" gives a 12-byte block whose length field is 3.
    juce::MemoryBlock block (8 + text.size() + 1, true);
    putLittleEndian (block, 0, magic);
    // The length counts the text only, not the trailing zero, the same layout the host block
    // format test in PluginStateTest checks.
    putLittleEndian (block, 4, (juce::uint32) text.size());
    block.copyFrom (text.data(), 8, text.size());
    return block;
}

// A complete, valid block of a state that differs from the one under test.
juce::MemoryBlock validBlock()
{
    // A separate processor with values unlike those of prepareNonDefault, so a test can tell a
    // block that was applied from one that was ignored.
    VantrelProcessor other;
    test::setParameter (other, "scale", 12.3f);
    test::setParameter (other, "mix", 91.0f);
    other.curves.set (1, CurveKind::Delay, 4, 0.77f);
    other.curves.setBandState (0, BandState::Locked);
    other.state().setPresetName ("From Host");
    other.editorWidth = 640;
    juce::MemoryBlock block;
    // The block comes from the processor's own save, so header, length and XML are genuine and
    // each case below damages exactly one part of it.
    other.getStateInformation (block);
    return block;
}

// Copies the first size bytes of block into a new block; size must not exceed the block's size.
juce::MemoryBlock firstBytes (const juce::MemoryBlock& block, size_t size)
{
    return { block.getData(), size };
}

// A PARAMS root holding depth nested <a> elements, all opened and then all closed; depth 2 gives
// ...<PARAMS presetName="Deep"><a><a></a></a></PARAMS>.
std::string nestedDocument (int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS presetName=\"Deep\">";
    // Each level adds seven characters, three for "<a>" and four for "</a>", and 16 more leave
    // room for the ten-character closing PARAMS tag.
    text.reserve (text.size() + (size_t) depth * 7 + 16);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</PARAMS>";
}

std::string entityExpansionDocument()
{
    // lol0 is plain text and each later entity is ten references to the one before it, so
    // resolving lol9 would take 10^9 copies of lol0's text; a parser that does not refuse the
    // document type has to expand that in presetName.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE PARAMS [\n <!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level)
    {
        text += " <!ENTITY lol" + std::to_string (level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&lol" + std::to_string (level - 1) + ";";
        text += "\">\n";
    }
    // The PARAM entry setting mix to 3 would show in the state comparison if any part of this
    // document were applied.
    return text + "]>\n<PARAMS presetName=\"&lol9;\"><PARAM id=\"mix\" value=\"3.0\"/></PARAMS>";
}

// Joins times copies of text; times of zero or less gives an empty string.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Deep nesting that a scan counting "<" and "</" would not see: each "</x </y>"
// is one close tag (up to the first '>') but two for the count.
std::string skewedCloseTagsDocument()
{
    // Each repeat holds four '<' of which two start "</", so a count sees it balanced, while a
    // real parser opens two <a> and closes one; after 100000 repeats the nesting is 100000 levels
    // deep.
    return "<PARAMS>" + repeated ("<a><a></x </y>", 100000) + "</PARAMS>";
}

// Deep nesting behind a comment inside a tag: the comment's quote would make a
// quote-aware scan skip everything up to the next quote.
std::string quotedCommentDocument()
{
    // One <a> with the comment plus 100000 more are opened and 100001 closed, so the document
    // balances; the quote inside the comment pairs with the first quote of c="x", so a quote-aware
    // scan skips every inner open tag.
    return "<PARAMS><a <!-- \" --> >" + repeated ("<a>", 100000) + "<b c=\"x\"/>" + repeated ("</a>", 100001) + "</PARAMS>";
}

// A valid state with a junk attribute that makes it larger than any real state.
std::string oversizedDocument()
{
    // Five mebibytes of 'x' (5,242,880 bytes) in an unknown attribute, with a valid PARAM after
    // it, so size is the only thing that can make this document fail.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS junk=\"" + std::string (5 * 1024 * 1024, 'x')
           + "\"><PARAM id=\"mix\" value=\"3.0\"/></PARAMS>";
}

juce::MemoryBlock randomBytesAfterMagic (int seed)
{
    // A fixed seed makes the random bytes the same on every run, so a failing case can be
    // repeated.
    juce::Random random (seed);
    juce::MemoryBlock block (4096);
    random.fillBitsRandomly (block.getData(), block.getSize());
    // The header is written after the fill so that the magic word is right and the length field
    // says 4096 - 8 = 4088, exactly the bytes that follow; only the content is random.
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
    // mixLocked and editorWidth travel in the host block but not in the state tree, so the test
    // checks them separately from the XML comparison.
    processor.mixLocked = true;
    processor.editorWidth = 1234;
}

// One damaged input: make builds a fresh block for each test run, and pass chooses how pointer and
// size reach setStateInformation.
struct BadBlockCase
{
    const char* behaviour;
    std::function<juce::MemoryBlock()> make;
    // asIs hands over the block's data and size, asNullPointer a null pointer with the real size,
    // and withSizeZero the real data with a size of 0, so each of the two is tried alone.
    enum Pass
    {
        asIs,
        asNullPointer,
        withSizeZero
    } pass = asIs;
    bool foreignRoot = false; // readable XML of another type: its host settings and the reference are still taken
};

// Google Test calls this to print the parameter in failure output, so a failure shows the
// behaviour text instead of raw bytes.
void PrintTo (const BadBlockCase& c, std::ostream* os) { *os << c.behaviour; }

class BadHostBlock : public testing::TestWithParam<BadBlockCase>
{
};

TEST_P (BadHostBlock, LeavesTheStateExactlyAsItWas)
{
    const auto& c = GetParam();
    // The block is made before the processor so that validBlock's own processor is gone before the
    // one under test exists.
    const auto block = c.make();

    VantrelProcessor processor;
    prepareNonDefault (processor);
    // The whole state tree with its curves, as XML text, is the reference that every case must
    // leave unchanged.
    const auto before = processor.state().stateWithCurves().toXmlString();

    // Only the pointer or only the size is damaged; the other argument stays the real one from the
    // block.
    processor.setStateInformation (c.pass == BadBlockCase::asNullPointer ? nullptr : block.getData(),
                                   c.pass == BadBlockCase::withSizeZero ? 0 : (int) block.getSize());

    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), before);
    if (! c.foreignRoot)
    {
        // prepareNonDefault moved the state away from its reference, so the mark stays set only if
        // no reference was taken from the rejected block.
        EXPECT_TRUE (processor.state().isModified()); // no new reference state either
        EXPECT_TRUE (processor.mixLocked.load());
        EXPECT_EQ (processor.editorWidth, 1234);
    }
    else
    {
        // 500 is the editorWidth attribute of the STATE document in the foreign-root case; the
        // tree comparison above still shows that its mix of 3 and its CURVES were not applied.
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
                           // Half of the length field's value after the header: the XML stops in
                           // the middle while the field still claims the full text, so no complete
                           // document is there.
                           return firstBytes (block, 8 + lengthField (block) / 2);
                       } },
        BadBlockCase { "a length field that ends the text in the middle of the XML", []
                       {
                           auto block = validBlock();
                           // The data stays whole but the field now ends the text halfway, so only
                           // the first half of the XML is read.
                           putLittleEndian (block, 4, lengthField (block) / 2);
                           return block;
                       } },
        BadBlockCase { "a wrong magic number", []
                       {
                           auto block = validBlock();
                           // Flipping every bit of the first byte damages only the magic word; the
                           // length and text stay valid.
                           static_cast<juce::uint8*> (block.getData())[0] ^= 0xff;
                           return block;
                       } },
        BadBlockCase { "a length of zero", []
                       {
                           auto block = validBlock();
                           // A length of zero leaves no text to read although valid XML follows
                           // the header.
                           putLittleEndian (block, 4, 0);
                           return block;
                       } },
        BadBlockCase { "text that is not XML", [] { return blockWithText ("this is not a state, just words & <angles"); } },
        BadBlockCase { "a root that is not PARAMS", []
                       {
                           // A readable document whose root is STATE; the case is marked
                           // foreignRoot because its host settings are taken while its PARAM and
                           // CURVES are not.
                           return blockWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <STATE mixLocked=\"0\" editorWidth=\"500\" presetName=\"Foreign\">"
                                                 "<PARAM id=\"mix\" value=\"3.0\"/><CURVES b0c0=\"1 1 1\" state=\"2 2 2\"/></STATE>");
                       },
                       BadBlockCase::asIs, true },
        BadBlockCase { "XML nested one hundred thousand levels deep", [] { return blockWithText (nestedDocument (100000)); } },
        BadBlockCase { "a document type that defines self-expanding entities", [] { return blockWithText (entityExpansionDocument()); } },
        BadBlockCase { "deep nesting behind close tags that hold a second close tag", [] { return blockWithText (skewedCloseTagsDocument()); } },
        BadBlockCase { "deep nesting behind a comment with a quote inside a tag", [] { return blockWithText (quotedCommentDocument()); } },
        BadBlockCase { "deep nesting behind close tags inside unknown entity references",
                       [] { return blockWithText ("<PARAMS>" + repeated ("<a>&x</a>;", 100000) + "</PARAMS>"); } },
        BadBlockCase { "an attribute without a quoted value", [] { return blockWithText ("<PARAMS><CURVES b=<CURVES></"); } },
        BadBlockCase { "a close tag that does not match its element", [] { return blockWithText ("<PARAMS><PARAM id=\"mix\" value=\"3\"></PARAMS>"); } },
        BadBlockCase { "more elements than any state holds", [] { return blockWithText ("<PARAMS>" + repeated ("<a/>", 2000) + "</PARAMS>"); } },
        BadBlockCase { "text larger than the size limit", [] { return blockWithText (oversizedDocument()); } },
        BadBlockCase { "random bytes after a valid magic number", [] { return randomBytesAfterMagic (20240611); } },
        BadBlockCase { "an element name in overlong UTF-8", [] { return blockWithText ("<PARAMS><\xC0\xB2/></PARAMS>"); } },
        BadBlockCase { "an attribute name in overlong UTF-8", [] { return blockWithText ("<PARAMS \xE0\x80\xAF=\"1\"/>"); } },
        BadBlockCase { "a preset name holding a UTF-8 surrogate", [] { return blockWithText ("<PARAMS presetName=\"\xED\xA0\x80\"/>"); } }),
    [] (const testing::TestParamInfo<BadBlockCase>& testInfo)
    {
        // Test names may hold only letters, digits and underscores, so spaces become underscores
        // and everything else is dropped; "a root that is not PARAMS" becomes
        // a_root_that_is_not_PARAMS and "self-expanding" becomes selfexpanding.
        return juce::String (testInfo.param.behaviour).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_").toStdString();
    });

TEST (HostData, LengthFieldBeyondTheDataIsCutToWhatIsThereAndACompleteDocumentIsAccepted)
{
    const auto intact = validBlock();
    VantrelProcessor expected;
    // What a correct load of the intact block gives, the reference for the stretched block below.
    expected.setStateInformation (intact.getData(), (int) intact.getSize());

    auto block = intact;
    // The field now claims 1000 bytes more than follow; the complete text and its zero byte are
    // still there, and the load is expected to use them.
    putLittleEndian (block, 4, lengthField (block) + 1000);

    VantrelProcessor processor;
    prepareNonDefault (processor);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.state().stateWithCurves().toXmlString(), expected.state().stateWithCurves().toXmlString());
    EXPECT_EQ (processor.state().getPresetName(), "From Host");
    EXPECT_EQ (processor.editorWidth, 640);
    // validBlock's processor never set the lock, so the loaded false replaces prepareNonDefault's
    // true and shows that the host settings were taken.
    EXPECT_FALSE (processor.mixLocked.load());
    EXPECT_TRUE (processor.state().isModified()) << "the saved state differed from its preset";
}

//==============================================================================
// Documents that are accepted although no plug-in writes them. Whatever is
// accepted plays as loaded and saves as it plays: the saved state, restored
// into another processor, plays the same and saves to the same bytes.

struct Sound
{
    // parameters follow rawParameterOrder, curves hold each slot's Delay bands then its Pan bands,
    // and bandStates one int per band; Level and Decay are not compared.
    std::vector<float> parameters, curves;
    std::vector<int> bandStates;
    // Exact float comparison: a value that changes in its last bit between load and reload makes
    // two sounds differ.
    bool operator== (const Sound& other) const
    {
        return parameters == other.parameters && curves == other.curves && bandStates == other.bandStates;
    }
};

Sound soundOf (const VantrelProcessor& processor)
{
    Sound sound;
    // Reads every parameter's played value in a fixed order, so two Sounds compare index by index.
    for (const auto* id : rawParameterOrder())
        sound.parameters.push_back (processor.parameters.getRawParameterValue (id)->load());
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (auto kind : { CurveKind::Delay, CurveKind::Pan })
            for (int band = 0; band < CurveSet::numBands; ++band)
                sound.curves.push_back (processor.curves.get (slot, kind, band));
    for (int band = 0; band < CurveSet::numBands; ++band)
        sound.bandStates.push_back ((int) processor.curves.getBandState (band));
    return sound;
}

float playing (const VantrelProcessor& processor, const char* id)
{
    // The atomic value as the processor plays it right now, in the parameter's own units, such as
    // 40 for mix.
    return processor.parameters.getRawParameterValue (id)->load();
}

// Every parameter appears once in a saved block, with the value it plays.
void expectSavedValuesArePlaying (const VantrelProcessor& processor, const juce::MemoryBlock& block)
{
    // getXmlFromBinary reads the header written by getStateInformation; a null result means the
    // saved block could not be read back.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    // ASSERT in a helper returns only from the helper, so the calling test goes on with its other
    // checks.
    ASSERT_NE (xml, nullptr);
    for (const auto* id : rawParameterOrder())
    {
        int entries = 0;
        // Every child is searched, CURVES included, so a second entry with the same id is counted
        // and fails the check of exactly one.
        for (const auto* child : xml->getChildIterator())
        {
            if (child->getStringAttribute ("id") == id)
            {
                ++entries;
                // The saved text read as a float must equal the value played; a value saved as
                // written, such as 250 for a feedback that plays 100, fails here.
                EXPECT_EQ ((float) child->getDoubleAttribute ("value"), playing (processor, id)) << id;
            }
        }
        EXPECT_EQ (entries, 1) << id;
    }
}

// A saved state is a few kilobytes whatever it was loaded from: far below the
// reader's limit, so every save loads again.
constexpr size_t savedStateBound = 16 * 1024;

struct OddDocumentCase
{
    const char* behaviour;
    std::string text;
    // Checks the values played after loading text; some cases pass an empty check and rely only on
    // the round trip.
    std::function<void (const VantrelProcessor&)> check;
};

void PrintTo (const OddDocumentCase& c, std::ostream* os) { *os << c.behaviour; }

class OddButAcceptedDocument : public testing::TestWithParam<OddDocumentCase>
{
};

TEST_P (OddButAcceptedDocument, PlaysAsLoadedAndSavesAsItPlays)
{
    const auto& c = GetParam();

    // As a host state block.
    {
        VantrelProcessor loaded;
        // prepareNonDefault sets feedback to 72.5, so the 30 the first case expects shows the load
        // replaced it although that document names no parameter.
        prepareNonDefault (loaded);
        const auto block = blockWithText (c.text);
        loaded.setStateInformation (block.getData(), (int) block.getSize());
        c.check (loaded);

        juce::MemoryBlock saved;
        loaded.getStateInformation (saved);
        // The saved block must carry every parameter once with the value it plays, whatever odd
        // spelling the document used.
        expectSavedValuesArePlaying (loaded, saved);
        EXPECT_LT (saved.getSize(), savedStateBound) << "host block";
        VantrelProcessor reloaded;
        // A fresh processor reloads the saved block, so nothing left over from prepareNonDefault
        // can make the sounds match.
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (soundOf (reloaded) == soundOf (loaded)) << "host block";

        juce::MemoryBlock savedAgain;
        reloaded.getStateInformation (savedAgain);
        // Byte equality shows the first save is stable: a state saved after loading the odd
        // document reloads and saves unchanged.
        EXPECT_EQ (savedAgain, saved) << "host block";
    }

    // As a preset document.
    {
        VantrelProcessor loaded;
        prepareNonDefault (loaded);
        // The preset path reads the bare XML text, without the host header, through
        // parseUntrustedXml; ASSERT here ends the whole test if it returns null.
        auto xml = parseUntrustedXml (c.text);
        ASSERT_NE (xml, nullptr);
        // The preset is loaded under the name passed, not one from the document.
        loaded.state().loadPreset (*xml, "Odd");
        c.check (loaded);

        const auto saved = loaded.state().stateWithCurves().toXmlString();
        EXPECT_LT (saved.getNumBytesAsUTF8(), savedStateBound) << "preset";
        VantrelProcessor reloaded;
        reloaded.state().loadPreset (*parseUntrustedXml (saved), "Odd");
        EXPECT_TRUE (soundOf (reloaded) == soundOf (loaded)) << "preset";
        // The preset route compares the XML text of the state tree, as the host route compared
        // bytes.
        EXPECT_EQ (reloaded.state().stateWithCurves().toXmlString(), saved) << "preset";
    }
}

INSTANTIATE_TEST_SUITE_P (HostData, OddButAcceptedDocument,
    testing::Values (
        OddDocumentCase { "a processing instruction followed by text", "<PARAMS><?x?>y</PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (playing (p, "feedback"), 30.0f); } },
        OddDocumentCase { "an attribute given twice counts with its first value",
                          "<PARAMS><PARAM id=\"mix\" value=\"10\" value=\"90\"/></PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (playing (p, "mix"), 10.0f); } },
        OddDocumentCase { "a property in plain and binary spelling counts once",
                          "<PARAMS presetName=\"A\" base64:presetName=\"Qg==\"/>",
                          [] (const VantrelProcessor&) {} },
        OddDocumentCase { "a parameter given twice counts with its last entry",
                          "<PARAMS><PARAM id=\"mix\" value=\"10\"/><PARAM id=\"mix\" value=\"90\"/></PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (playing (p, "mix"), 90.0f); } },
        OddDocumentCase { "of two CURVES elements the first is applied",
                          "<PARAMS><CURVES b0c0=\"1 1 1\"/><CURVES b0c0=\"0.25 0.25\"/></PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (p.curves.get (0, CurveKind::Delay, 1), 1.0f); } },
        OddDocumentCase { "infinite values are limited to their ranges",
                          "<PARAMS><PARAM id=\"mix\" value=\"-inf\"/><PARAM id=\"output\" value=\"inf\"/><PARAM id=\"hp\" value=\"-inf\"/>"
                          "<CURVES b1c0=\"-inf inf\"/></PARAMS>",
                          [] (const VantrelProcessor& p)
                          {
                              // -inf goes to the bottom of each range and inf to the top: mix 0,
                              // output 12, and the two curve items 0 and 1.
                              EXPECT_EQ (playing (p, "mix"), 0.0f);
                              EXPECT_EQ (playing (p, "output"), 12.0f);
                              EXPECT_EQ (p.curves.get (1, CurveKind::Delay, 0), 0.0f);
                              EXPECT_EQ (p.curves.get (1, CurveKind::Delay, 1), 1.0f);
                          } },
        OddDocumentCase { "values outside the range or between steps play as the parameter takes them",
                          "<PARAMS><PARAM id=\"feedback\" value=\"250\"/><PARAM id=\"scale\" value=\"33.333\"/>"
                          "<PARAM id=\"filter\" value=\"1.7\"/><PARAM id=\"pingPong\" value=\"0.3\"/>"
                          "<PARAM id=\"smoothing\" value=\"nan\"/></PARAMS>",
                          [] (const VantrelProcessor& p)
                          {
                              // feedback 250 plays as 100, and a nan for smoothing plays as 100.
                              EXPECT_EQ (playing (p, "feedback"), 100.0f);
                              EXPECT_EQ (playing (p, "smoothing"), 100.0f);
                          } },
        OddDocumentCase { "junk children and entries without a usable value",
                          "<PARAMS>text<JUNK a=\"1\"><PARAM id=\"mix\" value=\"5\"/><CURVES b0c0=\"1\"/></JUNK>"
                          "<FOO id=\"feedback\" value=\"12\"/><PARAM id=\"width\"/><PARAM id=\"hp\" value=\"abc\"/></PARAMS>",
                          [] (const VantrelProcessor& p)
                          {
                              // mix 5 sits inside JUNK and is not read, so mix plays 50; width
                              // plays 100 although prepareNonDefault set it to 20, so an entry
                              // with no value counts as missing; hp with "abc" plays 10.
                              EXPECT_EQ (playing (p, "mix"), 50.0f);
                              EXPECT_EQ (playing (p, "width"), 100.0f);
                              EXPECT_EQ (playing (p, "hp"), 10.0f);
                          } },
        OddDocumentCase { "an element that carries a parameter's id leaves the parameter its entry",
                          "<PARAMS><PARAM id=\"hp\" value=\"60\"/><CURVES id=\"hp\"/>"
                          "<PARAM id=\"feedback\" value=\"12\"/><FOO id=\"feedback\" value=\"99\"/></PARAMS>",
                          [] (const VantrelProcessor& p)
                          {
                              // CURVES and FOO carry the ids hp and feedback, but only the PARAM
                              // entries count: hp plays 60 and feedback 12, not 99.
                              EXPECT_EQ (playing (p, "hp"), 60.0f);
                              EXPECT_EQ (playing (p, "feedback"), 12.0f);
                          } },
        OddDocumentCase { "binary attributes declaring a negative or a huge size are not decoded",
                          "<PARAMS base64:presetName=\"99999999999.AAAA\"><A base64:x=\"-5.AAAA\"/>"
                          "<PARAM id=\"mix\" value=\"20\" base64:y=\"2000000000.AAAA\"/></PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (playing (p, "mix"), 20.0f); } },
        OddDocumentCase { "a binary attribute whose decoded size would save over the read limit",
                          "<PARAMS><A base64:x=\"5000000.AAAA\"/></PARAMS>", [] (const VantrelProcessor&) {} },
        OddDocumentCase { "unknown attributes and elements are dropped, however large they would save",
                          "<PARAMS junk=\"" + std::string (900 * 1024, '\n') + "\"><PARAM id=\"mix\" value=\"30\" note=\"&lt;&lt;\"/>"
                          "<EXTRA><DEEPER a=\"&amp;&amp;&amp;\"/></EXTRA></PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (playing (p, "mix"), 30.0f); } },
        OddDocumentCase { "a value written with a long run of digits saves as the value it plays",
                          "<PARAMS><PARAM id=\"mix\" value=\"40." + std::string (100000, '0') + "\"/></PARAMS>",
                          [] (const VantrelProcessor& p) { EXPECT_EQ (playing (p, "mix"), 40.0f); } },
        OddDocumentCase { "exponents too long for the framework's number reader read as infinite or zero",
                          "<PARAMS><PARAM id=\"feedback\" value=\"5e9999999999\"/><PARAM id=\"mix\" value=\"7e-66666666666\"/>"
                          "<PARAM id=\"output\" value=\"3e+0000000000000000001\"/>"
                          "<CURVES b0c0=\"1e66666666666 0.5e-99999999999\" state=\"2e9999999999\"/></PARAMS>",
                          [] (const VantrelProcessor& p)
                          {
                              // 5e9999999999 reads as infinite, so feedback plays its top of 100,
                              // and 7e-66666666666 reads as zero for mix.
                              EXPECT_EQ (playing (p, "feedback"), 100.0f);
                              EXPECT_EQ (playing (p, "mix"), 0.0f);
                              // output reaches its top of 12 whether its value reads as 30 or as
                              // infinite.
                              EXPECT_EQ (playing (p, "output"), 12.0f);
                              EXPECT_EQ (p.curves.get (0, CurveKind::Delay, 0), 1.0f);
                              EXPECT_EQ (p.curves.get (0, CurveKind::Delay, 1), 0.0f);
                              // A state item that reads as infinite ends as Locked, the band state
                              // at the top of the 0 to 2 range.
                              EXPECT_EQ (p.curves.getBandState (0), BandState::Locked);
                          } },
        OddDocumentCase { "a preset name over the length limit is cut to it",
                          "<PARAMS presetName=\"" + std::string (100000, '&') + "amp;\"/>",
                          [] (const VantrelProcessor& p) { EXPECT_LE (p.state().getPresetName().length(), maxPresetNameLength); } }),
    [] (const testing::TestParamInfo<OddDocumentCase>& testInfo)
    {
        return juce::String (testInfo.param.behaviour).replaceCharacter (' ', '_').retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_").toStdString();
    });

// Whole numbers too long for an int are limited to its range, never wrapped
// or overflowed: the editor width as stored (the window limits it when it
// opens), the mix lock and the band states.
TEST (HostData, WholeNumbersBeyondTheIntRangeAreLimited)
{
    // One editorWidth attribute text and the int it must load as.
    struct Case
    {
        const char* width;
        int expectedWidth;
    };
    // -2147483648 is exactly the smallest int; 99999999999 is above the largest and loads as it;
    // the 23-digit negative number loads as the smallest.
    for (const auto& c : { Case { "-2147483648", std::numeric_limits<int>::min() },
                           Case { "99999999999", std::numeric_limits<int>::max() },
                           Case { "-99999999999999999999999", std::numeric_limits<int>::min() },
                           Case { "640", 640 } })
    {
        VantrelProcessor processor;
        // mixLocked holds the smallest 64-bit value, not zero, so the lock is expected on; the
        // state list needs the smallest value to read as Normal, a huge one as Locked and 1.7 as
        // Bypass.
        const auto block = blockWithText (std::string ("<PARAMS mixLocked=\"-9223372036854775808\" editorWidth=\"") + c.width
                                          + "\"><CURVES state=\"-9223372036854775808 99999999999999999999 1.7\"/></PARAMS>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor.editorWidth.load(), c.expectedWidth) << c.width;
        EXPECT_TRUE (processor.mixLocked.load());
        EXPECT_EQ (processor.curves.getBandState (0), BandState::Normal);
        EXPECT_EQ (processor.curves.getBandState (1), BandState::Locked);
        EXPECT_EQ (processor.curves.getBandState (2), BandState::Bypass);
    }
}

// Only the first 16 items of a curve list are used, and a list of 100,000
// items (a 400 KB state) is read no further than that.
TEST (HostData, VeryLongCurveListsApplyTheirFirstSixteenItems)
{
    std::string items;
    // The first 16 items are 0.00 to 0.09 and then 0.00 to 0.05, from i % 10, and every later item
    // is 0.9, which would show if read.
    for (int i = 0; i < 100000; ++i)
        items += (i < 16 ? "0.0" + std::to_string (i % 10) : std::string ("0.9")) + " ";
    // Drops the space after the last item.
    items.pop_back();

    VantrelProcessor processor;
    // b3c2 is slot 3's Pan list, and the state list is 100000 copies of 2, so every band should
    // end Locked.
    const auto block = blockWithText ("<PARAMS><CURVES b3c2=\"" + items + "\" state=\"" + repeated ("2 ", 100000) + "\"/></PARAMS>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    for (int band = 0; band < CurveSet::numBands; ++band)
    {
        // Band 12 expects (float) (0.01 * 2) = 0.02, the float the text "0.02" reads as.
        EXPECT_EQ (processor.curves.get (3, CurveKind::Pan, band), (float) (0.01 * (band % 10))) << band;
        EXPECT_EQ (processor.curves.getBandState (band), BandState::Locked);
    }
}

// The reader takes only well-formed UTF-8: text that it accepted once but the
// writer could not reproduce made every later save unloadable.
TEST (HostData, OnlyWellFormedUtf8IsValid)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    for (const auto& c : { Case { "plain ASCII", true },
                           Case { "\xC3\x9C \xE2\x98\x83 \xF0\x9F\x8E\xB5", true },  // two, three and four bytes
                           Case { "\xEF\xBF\xBF \xF4\x8F\xBF\xBF", true },            // U+FFFF and U+10FFFF
                           Case { "\xC0\xB2", false },                                  // overlong '2'
                           Case { "\xC1\xBF", false },                                  // overlong, two bytes
                           Case { "\xE0\x80\xAF", false },                              // overlong '/'
                           Case { "\xF0\x80\x80\xAF", false },                          // overlong, four bytes
                           Case { "\xED\xA0\x80", false },                              // a surrogate
                           Case { "\xF4\x90\x80\x80", false },                          // above U+10FFFF
                           Case { "\xF5\x80\x80\x80", false },
                           Case { "\x80", false },                                      // a stray continuation byte
                           Case { "\xE2\x82", false },                                  // cut short
                           Case { "\xE2\x28\xA1", false } })                            // a broken continuation
    {
        // On failure the message shows the input as hex; none of the cases holds a zero byte, so
        // strlen gives their full length.
        EXPECT_EQ (isValidUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));
    }
}

// A name that reaches the state from outside the reader (a file name, a typed
// name) as a string that is not whole characters is saved as valid text, so
// the state it is saved in loads again.
TEST (HostData, PresetNameFromBrokenTextSavesAsAStateThatLoads)
{
    VantrelProcessor source;
    // Two invalid byte runs, each existing comment's overlong kind, reach the name through
    // fromUTF8 rather than through the reader.
    source.state().setPresetName (juce::String::fromUTF8 ("A\xC0\xB2" "B\xE0\x80\xAF"));

    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    VantrelProcessor restored;
    // mix starts at 3 in the restored processor, so the equal mix checked below shows the saved
    // block was applied and not refused.
    test::setParameter (restored, "mix", 3.0f);
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    // The name must come back equal to the source's own string, so the saved text stays readable.
    EXPECT_EQ (restored.state().getPresetName(), source.state().getPresetName());
    EXPECT_EQ (playing (restored, "mix"), playing (source, "mix"));
}

} // namespace
} // namespace vantrel
