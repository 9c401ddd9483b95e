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

int VantrelProcessor::programNamedByState() const
{
    const auto name = pluginState.getPresetName();
    if (name == initProgramName)
        return 0;
    const int factory = PresetLibrary::factoryPresetNames().indexOf (name);
    return factory >= 0 ? 1 + factory : noProgram;
}

int VantrelProcessor::getCurrentProgram()
{
    // A host loads a program only when it differs from this answer (JUCE's
    // VST3 controller does), so the answer is a program only while the state
    // is exactly that program as loaded: once edited, or when it is a user's
    // preset or a sound of its own, no program is current and any choice
    // loads.
    if (pluginState.referenceIsUserPreset() || pluginState.isModified())
        return noProgram;
    return programNamedByState();
}

void VantrelProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    if (wrapperType == wrapperType_VST3 && isSecondDeliveryOfOneChoice (index))
        return;
    // A host may send the program it remembers while it restores a session,
    // before it plays again; the restored state, edited or not, is the truth
    // then.
    if (index == restoredProgram.load())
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

bool VantrelProcessor::isSecondDeliveryOfOneChoice (int index) noexcept
{
    // A VST3 host's program choice reaches the plug-in twice: at once through
    // its controller, on the message thread, and again with the next audio
    // block, on another. The second is only an echo of the first; loading the
    // program again there would overwrite any edit the host made in between.
    // A delivery is an echo when the one before it chose the same program
    // by the other way, a moment ago. Any other choice is loaded, whatever
    // the state is called: choosing a program again after editing it, or
    // choosing "Init" over a restored session, puts that program back.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    const auto now = juce::Time::getMillisecondCounter();
    const int delivery = index * 2 + (onMessageThread ? 1 : 0);
    const int otherWay = index * 2 + (onMessageThread ? 0 : 1);
    const int previous = lastProgramDelivery.exchange (delivery);
    const auto previousAt = lastProgramDeliveredAt.exchange (now);
    if (previous != otherWay || now - previousAt > programEchoWindowMs)
        return false;
    // An echo is answered once: a third delivery is a new choice.
    lastProgramDelivery.store (-1);
    return true;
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
    restoredProgram.store (programNamedByState());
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
