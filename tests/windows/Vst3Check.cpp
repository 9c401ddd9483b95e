// vantrel-vst3-check: loads the Windows build of Vantrel.vst3 through JUCE's
// VST3 hosting, as a Windows host does, and checks what a host sees: the
// name, buses, parameters, programs, latency per Filter mode, a state round
// trip, renders against the Linux renderer's, the editor window and the DLL's
// version resource. Prints one line per check; exits 1 if any failed.
//
// usage: vantrel-vst3-check BUNDLE INPUT.wav [PROGRAM=REFERENCE.wav ...]
//   each PROGRAM is rendered from INPUT at 44.1 kHz in blocks of 512 and
//   compared with REFERENCE, which vantrel-render wrote with --preset PROGRAM
//   (none for Init), --block 512 --tail 0 --no-latency-compensation --float.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <windows.h>

#include <cmath>
#include <iostream>

namespace
{
// What the plug-in declares: its own parameters (the VST3 wrapper adds Bypass
// and Program after them), Init and the factory presets as programs, the
// editor's size, and each Filter mode's latency at 44.1 kHz.
constexpr int ownParameters = 21;
constexpr int programs = 48;
constexpr int editorWidth = 960, editorHeight = 600;
// Each entry chooses a Filter mode and gives the latency expected after it. The order makes Lineal
// come once after Soft and once after Hard, so its latency is checked on entry from both
// zero-latency modes.
const struct
{
    const char* mode;
    int latency;
} latencies[]{{"Soft", 0}, {"Lineal", 4096}, {"Hard", 0}, {"Lineal", 4096}};

constexpr double rate = 44100.0;
constexpr int blockSize = 512;
// This is the largest absolute per-sample difference a render may show against its reference and
// still pass.
constexpr float tolerance = 1.0e-6f;

// report increments this counter for each failed check, and main's exit status is 1 whenever it is
// above zero.
int failures = 0;

// Each check prints a single line whether it passes or fails, so the output lists every check that
// ran.
void report (bool passed, const juce::String& check, const juce::String& detail)
{
    std::cout << (passed ? "ok    " : "FAIL  ") << check << ": " << detail << std::endl;
    if (! passed)
        ++failures;
}

// Holds the VST3 format and the one description found by the scan in main. Each load makes a new,
// independent instance at the check's rate and block size, so the checks do not share plug-in
// state.
struct Host
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, blockSize, error);
        if (instance == nullptr)
            report (false, "load", error);
        return instance;
    }
};

// Compares each parameter's name, cut to 64 characters, for exact equality. It returns the first
// match, or null when no name matches.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

/** Sets a choice parameter to the entry shown as text, as host automation does. */
bool choose (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
{
    auto* p = parameterNamed (instance, name);
    if (p == nullptr)
        return false;
    // The choice is found by asking the parameter for the text at each normalised step. With 3
    // steps the values tried are 0, 0.5 and 1.
    const int steps = p->getNumSteps();
    for (int i = 0; i < steps; ++i)
    {
        const auto value = (float) i / (float) (steps - 1);
        if (p->getText (value, 64) == text)
        {
            p->setValueNotifyingHost (value);
            return true;
        }
    }
    // The result is false when the parameter is missing or no step shows the text. Callers fold
    // that into their pass or fail.
    return false;
}

/** Processes a buffer in host-sized blocks, letting messages through after. */
void process (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be short. For 22050 frames that gives 43 blocks of 512 and a final
        // block of 34.
        const int length = std::min (blockSize, buffer.getNumSamples() - start);
        // The view points into the buffer's own channels from start onward, so the plug-in writes
        // its output in place.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        instance.processBlock (view, midi);
    }
    // The latency check reads getLatencySamples right after this call, so any notification the
    // plug-in posts must have been dispatched by then.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// Fills both channels with uniform values in [-0.25, 0.25). The same seed always gives the same
// signal, which the state check needs for its bit-exact comparison.
juce::AudioBuffer<float> noise (int samples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);
    return buffer;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    // The reader is told to delete the stream it is given, so ownership passes to it here.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return false;
    // The buffer takes the file's channel count and length. Callers check for two channels and
    // enough frames themselves.
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
}

/** The largest difference over the first `samples` of both channels. */
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int samples)
{
    // Only channels 0 and 1 are read, so both buffers need two channels and at least `samples`
    // frames.
    float most = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < samples; ++i)
            most = std::max (most, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return most;
}

juce::String versionResourceString (const juce::File& binary, const wchar_t* key)
{
    const auto path = binary.getFullPathName();
    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    if (size == 0)
        return {};
    juce::HeapBlock<char> data (size);
    if (! GetFileVersionInfoW (path.toWideCharPointer(), 0, size, data.get()))
        return {};
    wchar_t* value = nullptr;
    UINT length = 0;
    // Only the string table under this fixed language and code page block is queried. A binary
    // whose version strings sit under another block yields an empty string, and the version check
    // fails.
    const auto query = juce::String ("\\StringFileInfo\\040904B0\\") + key;
    if (! VerQueryValueW (data.get(), query.toWideCharPointer(), (void**) &value, &length) || value == nullptr)
        return {};
    return juce::String (value);
}

void checkRender (Host& host, const juce::AudioBuffer<float>& input, const juce::String& program, const juce::File& reference)
{
    const auto check = "render '" + program + "'";
    juce::AudioBuffer<float> expected;
    // The reference may be longer than the input, because only the input's length is compared. It
    // may not be shorter.
    if (! readWav (reference, expected) || expected.getNumChannels() != 2 || expected.getNumSamples() < input.getNumSamples())
    {
        report (false, check, "cannot read the reference " + reference.getFullPathName());
        return;
    }
    auto instance = host.load();
    if (instance == nullptr)
        return;
    int index = 0;
    // Programs are matched by exact name, and the first match wins.
    while (index < instance->getNumPrograms() && instance->getProgramName (index) != program)
        ++index;
    if (index == instance->getNumPrograms())
    {
        report (false, check, "no such program");
        return;
    }
    instance->setCurrentProgram (index);
    // The message loop runs before prepareToPlay so that what the program change posts is handled
    // before rendering starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    instance->prepareToPlay (rate, blockSize);
    // The render works on a copy, which keeps the input intact for the next program argument.
    auto hosted = input;
    process (*instance, hosted);
    const auto difference = maxDifference (hosted, expected, input.getNumSamples());
    report (difference <= tolerance, check,
            "program " + juce::String (index) + ", max difference from the Linux renderer "
                + juce::String (difference, 9) + " over " + juce::String (input.getNumSamples()) + " frames");
}
} // namespace

int main (int argc, char* argv[])
{
    // The GUI initialiser provides the message manager that the dispatch loops and the editor
    // window below rely on.
    juce::ScopedJuceInitialiser_GUI gui;
    if (argc < 3)
    {
        std::cerr << "usage: vantrel-vst3-check BUNDLE INPUT.wav [PROGRAM=REFERENCE.wav ...]" << std::endl;
        // A usage error exits with 2, which keeps it apart from the 1 that means a check failed.
        return 2;
    }
    const juce::File bundle (juce::String::fromUTF8 (argv[1]));

    // Found as a host finds plug-ins in the VST3 folder: by searching it.
    // (JUCE 7.0.5's Windows scanner takes the DLL inside the bundle, which it
    // reaches by descending into the bundle folder.)
    Host host;
    // The bundle folder is searched recursively, so the scanner reaches the DLL inside the bundle.
    const auto found = host.format.searchPathsForPlugins (juce::FileSearchPath (bundle.getFullPathName()), true, false);
    juce::OwnedArray<juce::PluginDescription> types;
    for (const auto& identifier : found)
        host.format.findAllTypesForFile (types, identifier);
    report (types.size() == 1, "scan",
            juce::String (types.size()) + " plug-in(s) in " + bundle.getFullPathName()
                + (types.size() == 1 ? ": " + types[0]->name + " by " + types[0]->manufacturerName + ", " + types[0]->category : juce::String()));
    // Anything other than exactly one plug-in leaves no single description to load, so the run
    // stops here.
    if (types.size() != 1)
        return 1;
    host.description = *types[0];

    // The DLL is expected under Contents/x86_64-win, with the same file name as the bundle.
    const auto binary = bundle.getChildFile ("Contents/x86_64-win/" + bundle.getFileName());
    const auto product = versionResourceString (binary, L"ProductName");
    const auto version = versionResourceString (binary, L"ProductVersion");
    // The ProductVersion string in the resource must equal the version the scanned description
    // reports.
    report (product == "Vantrel" && version == host.description.version, "version resource",
            "product '" + product + "', version '" + version + "' (the plug-in reports '" + host.description.version + "')");

    auto instance = host.load();
    if (instance == nullptr)
        return 1;

    report (instance->getName() == "Vantrel", "name", instance->getName());

    // The plug-in must have exactly one input bus and one output bus, each with two channels.
    const bool stereo = instance->getBusCount (true) == 1 && instance->getBusCount (false) == 1
                        && instance->getMainBusNumInputChannels() == 2 && instance->getMainBusNumOutputChannels() == 2;
    report (stereo, "buses",
            juce::String (instance->getBusCount (true)) + " in (" + juce::String (instance->getMainBusNumInputChannels())
                + " ch), " + juce::String (instance->getBusCount (false)) + " out ("
                + juce::String (instance->getMainBusNumOutputChannels()) + " ch)");

    const auto& parameters = instance->getParameters();
    const int count = parameters.size();
    // The count is checked first so that the two last indices exist before they are read.
    const bool wrapperLast = count >= 2 && parameters[count - 2]->getName (64) == "Bypass"
                             && parameters[count - 1]->getName (64) == "Program";
    report (count == ownParameters + 2 && wrapperLast, "parameters",
            juce::String (wrapperLast ? count - 2 : count) + " and the wrapper's Bypass and Program (expected "
                + juce::String (ownParameters) + ")");

    report (instance->getNumPrograms() == programs && instance->getProgramName (0) == "Init", "programs",
            juce::String (instance->getNumPrograms()) + ", the first '" + instance->getProgramName (0) + "' (expected "
                + juce::String (programs) + ")");

    // Latency: each mode reaches the plug-in with the next block, the new
    // latency the host after it.
    {
        // The instance is prepared once, and each step then feeds it a single silent block after
        // changing the mode.
        instance->prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> silence (2, blockSize);
        juce::StringArray seen;
        bool matched = true;
        for (const auto& step : latencies)
        {
            silence.clear();
            const bool chosen = choose (*instance, "Filter", step.mode);
            process (*instance, silence);
            const int latency = instance->getLatencySamples();
            seen.add (juce::String (step.mode) + " " + juce::String (latency));
            // A mode whose text was not found fails the check even when the latency happens to
            // match.
            matched = matched && chosen && latency == step.latency;
        }
        report (matched, "latency", seen.joinIntoString (", ") + " samples at 44.1 kHz");
    }

    // State: an instance restored from another one's state holds the same
    // values and plays the same bits; a fresh one does not.
    {
        // Three separate instances are loaded. The fresh one keeps its defaults, so a passing
        // state check shows the saved state really changes the sound.
        auto original = host.load();
        auto restored = host.load();
        auto fresh = host.load();
        if (original != nullptr && restored != nullptr && fresh != nullptr)
        {
            for (auto* p : {original.get(), restored.get(), fresh.get()})
                p->prepareToPlay (rate, blockSize);
            choose (*original, "Filter", "Soft");
            // These values are normalised 0..1, not the parameters' own units. A name that is not
            // found is silently skipped.
            const std::pair<const char*, float> edits[]{{"Feedback", 0.62f}, {"Morph", 0.41f}, {"Width", 0.7f}, {"Mix", 0.7f}};
            for (const auto& [name, value] : edits)
                if (auto* p = parameterNamed (*original, name))
                    p->setValueNotifyingHost (value);
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            process (*original, silence);

            juce::MemoryBlock state;
            original->getStateInformation (state);
            // The restore is followed by a dispatch loop, so values applied asynchronously land
            // before they are compared.
            restored->setStateInformation (state.getData(), (int) state.getSize());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            int sameValues = 0;
            // Only the plug-in's own parameters are compared, by index and by exact float
            // equality. The bound on count guards against a plug-in with fewer parameters.
            for (int i = 0; i < ownParameters && i < count; ++i)
                sameValues += restored->getParameters()[i]->getValue() == original->getParameters()[i]->getValue() ? 1 : 0;

            // A block first, which brings the restored values to the engine;
            // then each starts playback afresh.
            const auto input = noise ((int) rate / 2, 7);
            std::vector<juce::AudioBuffer<float>> outputs;
            // Every instance goes through the same order: one silent block, then prepareToPlay to
            // restart, then the same half second of noise. Only their state differs.
            for (auto* p : {original.get(), restored.get(), fresh.get()})
            {
                silence.clear();
                process (*p, silence);
                p->prepareToPlay (rate, blockSize);
                outputs.push_back (input);
                process (*p, outputs.back());
            }
            const auto restoredDifference = maxDifference (outputs[0], outputs[1], input.getNumSamples());
            const auto freshDifference = maxDifference (outputs[0], outputs[2], input.getNumSamples());
            // The restored instance must match bit for bit, and the fresh one must differ by more
            // than zero.
            report (sameValues == ownParameters && restoredDifference == 0.0f && freshDifference > 0.0f, "state round trip",
                    juce::String (state.getSize()) + " bytes, " + juce::String (sameValues) + " of "
                        + juce::String (ownParameters) + " values alike, restored plays "
                        + (restoredDifference == 0.0f ? juce::String ("the same bits") : "differently (" + juce::String (restoredDifference) + ")")
                        + ", a fresh instance differs by " + juce::String (freshDifference, 4));
        }
    }

    // Renders against the Linux renderer's.
    juce::AudioBuffer<float> input;
    // A missing or non-stereo input skips every render check and records a single failure.
    if (! readWav (juce::File (juce::String::fromUTF8 (argv[2])), input) || input.getNumChannels() != 2)
        report (false, "input", "cannot read " + juce::String::fromUTF8 (argv[2]));
    else
        for (int i = 3; i < argc; ++i)
        {
            const auto pair = juce::String::fromUTF8 (argv[i]);
            // Each argument is split at its first '=' into a program name and a reference path.
            // For example, Init=init.wav renders Init and compares it against init.wav.
            checkRender (host, input, pair.upToFirstOccurrenceOf ("=", false, false),
                         juce::File (pair.fromFirstOccurrenceOf ("=", false, false)));
        }

    // The editor in a window of its own.
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            report (false, "editor", "none");
        else
        {
            // The editor gets a desktop window of its own with a title bar, so it has a peer with
            // no host window to hold it.
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            // Half a second of message dispatch gives the window time to be created and shown
            // before its peer and size are checked.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
            const bool shown = editor->getPeer() != nullptr && editor->isShowing();
            report (shown && editor->getWidth() == editorWidth && editor->getHeight() == editorHeight, "editor",
                    juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight())
                        + (shown ? ", in a window" : ", not shown"));
            // The editor is hidden and messages are dispatched before it is destroyed, and more
            // are dispatched after, so the window is torn down through the message loop in order.
            editor->setVisible (false);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            editor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }

    // The main instance is released before the summary is printed, while the JUCE initialiser is
    // still alive.
    instance.reset();
    std::cout << (failures == 0 ? "all checks passed" : juce::String (failures) + " check(s) failed") << std::endl;
    // The exit status is 0 when every check passed and 1 otherwise. Usage errors return 2 earlier.
    return failures == 0 ? 0 : 1;
}
