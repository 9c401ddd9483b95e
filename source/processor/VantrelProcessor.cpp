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
const juce::String VantrelProcessor::getProgramName (int) { return {}; }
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

void VantrelProcessor::designHighPass (float cutoff) noexcept
{
    // Second-order Butterworth high-pass by the bilinear transform, written into
    // the coefficient object both channels share (no allocation).
    const float w = std::tan (3.1415927f * cutoff / (float) sampleRate);
    const float norm = 1.0f / (1.0f + 1.4142135f * w + w * w);
    auto* c = hpFilters[0].coefficients->getRawCoefficients();
    c[0] = norm;
    c[1] = -2.0f * norm;
    c[2] = norm;
    c[3] = 2.0f * (w * w - 1.0f) * norm;
    c[4] = (1.0f - 1.4142135f * w + w * w) * norm;
}

void VantrelProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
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

    // A fresh second-order coefficient set shared by both channels; processBlock
    // rewrites it in place when the cutoff moves.
    lastHp = raw (RawParam::hp);
    auto shared = new juce::dsp::IIR::Coefficients<float> (1.0f, -2.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    hpFilters[0].coefficients = shared;
    hpFilters[1].coefficients = shared;
    designHighPass (lastHp);
    hpFilters[0].reset();
    hpFilters[1].reset();

    const int mode = (int) raw (RawParam::filter);
    lastFilterMode = mode;
    splitter.setMode (mode);
    setLatencySamples (currentLatency());
}

} // namespace vantrel
