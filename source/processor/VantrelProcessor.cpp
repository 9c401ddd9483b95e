#include "processor/VantrelProcessor.h"

namespace vantrel
{

VantrelProcessor::VantrelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMS"), createParameterLayout())
{
    for (auto& peak : inputPeaks)
        peak.store (0.0f);
    inputPeakIndex.store (0);

    curves.setInitialContents();

    const auto& order = rawParameterOrder();
    for (size_t i = 0; i < order.size(); ++i)
    {
        rawValues[i] = parameters.getRawParameterValue (order[i]);
        jassert (rawValues[i] != nullptr);
    }

    pluginState.markStateAsReference();
}

VantrelProcessor::~VantrelProcessor() = default;

const juce::String VantrelProcessor::getName() const { return "Vantrel"; }
void VantrelProcessor::releaseResources() {}
double VantrelProcessor::getTailLengthSeconds() const { return 10.0; }
bool VantrelProcessor::acceptsMidi() const { return false; }
bool VantrelProcessor::producesMidi() const { return false; }
bool VantrelProcessor::hasEditor() const { return true; }

namespace
{
    std::atomic<VantrelProcessor::EditorFactory> editorFactory { nullptr };
}

void VantrelProcessor::setEditorFactory (EditorFactory factory) noexcept { editorFactory.store (factory); }

juce::AudioProcessorEditor* VantrelProcessor::createEditor()
{
    auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}
int VantrelProcessor::getNumPrograms() { return 1; }
int VantrelProcessor::getCurrentProgram() { return 0; }
void VantrelProcessor::setCurrentProgram (int) {}
// Hosts and conformance tools expect every program to have a name.
const juce::String VantrelProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void VantrelProcessor::changeProgramName (int, const juce::String&) {}

void VantrelProcessor::getStateInformation (juce::MemoryBlock& destData) { pluginState.writeHostBlock (destData); }
void VantrelProcessor::setStateInformation (const void* data, int sizeInBytes) { pluginState.readHostBlock (data, sizeInBytes); }

bool VantrelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

int VantrelProcessor::currentLatency() const noexcept
{
    return splitter.mode == linealMode ? splitter.latency : 0;
}

void VantrelProcessor::applyFilterMode (int newMode) noexcept
{
    splitter.setMode (newMode);
    setLatencySamples (currentLatency());
    lastFilterMode = newMode;
}

void VantrelProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // A host may offer any number; the engine's buffers and filters are only
    // defined over the supported range, so it is built within that and stays
    // silent when the host's rate lies outside it.
    silentForRate = ! isSupportedSampleRate (newSampleRate);
    sampleRate = silentForRate ? (newSampleRate > maxSampleRate ? maxSampleRate : minSampleRate) : newSampleRate;
    blockSize = maximumBlockSize >= 2 ? maximumBlockSize : 1;

    splitter.prepareFilters (sampleRate);
    splitter.loadKernels (sampleRate, blockSize);

    for (auto& line : bandDelays)
        line.prepare (sampleRate, blockSize);
    dryDelay.prepare (sampleRate, blockSize);

    for (auto& buffer : bandBuffers)
        buffer.setSize (2, blockSize);
    wetBuffer.setSize (2, blockSize);
    bypassBuffer.setSize (2, blockSize);
    dryBuffer.setSize (2, blockSize);

    lastHp = raw (RawParam::hp);
    highPass.setCutoff (lastHp, sampleRate);
    highPass.reset();

    const int mode = (int) raw (RawParam::filter);
    lastFilterMode = mode;
    splitter.setMode (mode);
    setLatencySamples (currentLatency());
}

} // namespace vantrel
