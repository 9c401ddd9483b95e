// Reads arbitrary bytes as a state document and brings the tree to the form
// the live state takes, without a processor: the fast way over the reader and
// the normalisation. Whatever is accepted must save within a few kilobytes,
// read back and normalise to exactly the same tree and text.

#include "state/ParameterTable.h"
#include "state/PluginState.h"
#include "state/SafeXml.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// The parameters alone, for their ranges and steps; never prepared or played.
struct ParameterHost final : juce::AudioProcessor
{
    const juce::String getName() const override { return "fuzz"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState parameters { *this, nullptr, "PARAMS", vantrel::createParameterLayout() };
    vantrel::CurveSet curves;
};

// JUCE set up once with the parameters. Never destroyed: shutting JUCE down at
// exit would run after statics it uses are gone.
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    ParameterHost host;
};

// Far above any real state (about 4 KB with curves and a long name), far below the read limit.
constexpr int maxSavedBytes = 64 * 1024;

[[noreturn]] void fail (const char* what, const juce::String& first, const juce::String& second)
{
    std::fprintf (stderr, "%s:\n%s\n%s\n", what, first.toRawUTF8(), second.toRawUTF8());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& host = (new Harness())->host;

    const auto xml = vantrel::parseUntrustedXmlBytes (data, size);
    if (xml == nullptr)
        return 0;

    auto tree = vantrel::stateTreeFromXml (*xml);
    if (! tree.hasType ("PARAMS"))
        return 0;

    const auto curvesNode = tree.getChildWithName ("CURVES");
    vantrel::normaliseStateTree (tree, host.parameters);
    if (curvesNode.isValid())
        vantrel::applyCurveLists (curvesNode, host.curves);

    // The saved form of the tree, as a preset file writes it.
    const auto saved = tree.toXmlString();
    if (saved.getNumBytesAsUTF8() > (size_t) maxSavedBytes)
        fail ("a normalised state saves too large", juce::String (saved.getNumBytesAsUTF8()) + " bytes", {});

    const auto reread = vantrel::parseUntrustedXml (saved);
    if (reread == nullptr)
        fail ("a saved state is refused by the reader", saved, {});

    auto again = vantrel::stateTreeFromXml (*reread);
    vantrel::normaliseStateTree (again, host.parameters);
    if (! again.isEquivalentTo (tree) || again.toXmlString() != saved)
        fail ("a saved state does not read back as itself", saved, again.toXmlString());
    return 0;
}
