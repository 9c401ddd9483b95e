#include "processor/VantrelProcessor.h"

#include <vector>

namespace vantrel
{

VantrelProcessor::VantrelProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMS"), createParameterLayout (wrapperType))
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
    defaultDocument = pluginState.stateWithCurves().createXml();
    noteParameterValues();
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
namespace
{
    // A fresh instance's name, as the editor and the state call it.
    const juce::String initProgramName ("Init");
}

int VantrelProcessor::getNumPrograms() { return 1 + PresetLibrary::factoryPresetNames().size(); }

int VantrelProcessor::getCurrentProgram()
{
    // A host that sends the program it remembers after restoring a state must
    // not load it over the state: a state named after a factory preset, edited
    // or not, already is that program.
    return 1 + PresetLibrary::factoryPresetNames().indexOf (pluginState.getPresetName());
}

void VantrelProcessor::setCurrentProgram (int index)
{
    // A VST3 host's program change reaches the plug-in twice: at once through
    // its controller, on the host's thread, and again with the next audio
    // block. The second is only an echo of the first; loading the program
    // again there would overwrite any edit the host made in between.
    if (wrapperType == wrapperType_VST3 && index == getCurrentProgram() && ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const auto& parameterList = getParameters();
    std::vector<float> before;
    for (auto* parameter : parameterList)
        before.push_back (parameter->getValue());

    // A VST3 host delivers a program change with the next block, together with
    // any edit it made after choosing the program, and applies the edits
    // first. An edit that came with the program (a value that moved since the
    // last block) is kept over the program's value.
    const bool withTheBlock = wrapperType == wrapperType_VST3 && ! juce::MessageManager::existsAndIsCurrentThread();
    std::vector<int> editedWithIt;
    if (withTheBlock)
        for (int i = 0; i < parameterList.size() && i < numParameters; ++i)
            if (before[(size_t) i] != valuesAfterLastBlock[(size_t) i].load())
                editedWithIt.push_back (i);

    if (index == 0 && defaultDocument != nullptr)
        pluginState.loadPreset (*defaultDocument, initProgramName);
    else if (index > 0)
        presetLibrary.loadFactory (index - 1);
    for (const int i : editedWithIt)
        parameterList[i]->setValueNotifyingHost (before[(size_t) i]);
    noteParameterValues();
    announceValuesToLv2Host();

    // JUCE's VST3 wrapper passes a value change to the host's view (an edit)
    // only when it hears it on the plug-in's message thread; from any other
    // thread it reaches the host's controller alone, so the host would keep
    // showing the old values. A program chosen by the host usually comes from
    // another thread: the parameters it changed are told again on the message
    // thread, with the value each holds by then (an edit the host made after
    // the program change stays).
    if (wrapperType != wrapperType_VST3 || juce::MessageManager::existsAndIsCurrentThread())
        return;
    std::vector<int> changed;
    for (int i = 0; i < parameterList.size(); ++i)
        if (parameterList[i]->getValue() != before[(size_t) i])
            changed.push_back (i);
    if (! changed.empty())
        juce::MessageManager::callAsync ([processor = juce::WeakReference<VantrelProcessor> (this), changed]
                                         {
                                             if (auto* p = processor.get())
                                                 for (const int i : changed)
                                                     if (auto* parameter = p->getParameters()[i])
                                                         parameter->sendValueChangedMessageToListeners (parameter->getValue());
                                         });
}

void VantrelProcessor::announceValuesToLv2Host()
{
    // JUCE's LV2 wrapper sends a parameter's value to the host (a patch:Set
    // on the notify port, in the next run) only when it hears the parameter
    // change. A value that never changed, such as every value right after
    // instantiation or one a restored state shares with the state before it,
    // would stay unknown to the host, which then shows 0. So the wrapper
    // hears every value once more. Other formats' wrappers take such a
    // notification as a user edit, so they never get one.
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// Hosts and conformance tools expect every program to have a name.
const juce::String VantrelProcessor::getProgramName (int index)
{
    if (index == 0)
        return initProgramName;
    return index > 0 ? PresetLibrary::factoryPresetNames()[index - 1] : juce::String();
}
void VantrelProcessor::changeProgramName (int, const juce::String&) {}

void VantrelProcessor::getStateInformation (juce::MemoryBlock& destData) { pluginState.writeHostBlock (destData); }
void VantrelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    pluginState.readHostBlock (data, sizeInBytes);
    noteParameterValues();
    announceValuesToLv2Host();
}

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

void VantrelProcessor::applyFilterMode (int newMode, int fadeLength) noexcept
{
    splitter.switchTo (newMode, fadeLength);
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
    splitter.prepareSwitching (blockSize);

    for (auto& buffer : bandBuffers)
        buffer.setSize (2, blockSize);
    dryBuffer.setSize (2, blockSize);

    const int mode = (int) raw (RawParam::filter);
    lastFilterMode = mode;
    splitter.setMode (mode);
    setLatencySamples (currentLatency());

    // The echo stage starts silent at the current settings, with no ramps
    // running; preparing again forgets what played before, so a bounce after
    // playback renders what a fresh instance renders.
    echoes.prepare (sampleRate, blockSize, currentEchoSettings (0, currentTempo()));
    echoCapacity.store ((double) echoes.longestEcho() / sampleRate);
    startOverFromSilence();
    prepared = true;

    noteParameterValues();
    announceValuesToLv2Host();
}

void VantrelProcessor::reset()
{
    const juce::ScopedLock betweenBlocks (getCallbackLock());
    if (! prepared)
        return;

    echoes.reset (currentEchoSettings (0, currentTempo()));
    startOverFromSilence();
}

void VantrelProcessor::startOverFromSilence() noexcept
{
    splitter.reset();
    rampsStarted = false;
    quietSamples = 0;
    resting = false;
}

void VantrelProcessor::noteParameterValues() noexcept
{
    const auto& parameterList = getParameters();
    for (int i = 0; i < parameterList.size() && i < numParameters; ++i)
        valuesAfterLastBlock[(size_t) i].store (parameterList[i]->getValue());
}

} // namespace vantrel
