#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace vantrel
{

/** The kind of a host-automatable parameter. */
enum class ParameterKind
{
    Float,
    Bool,
    Choice
};

/** Everything that defines one parameter: the one table the layout, the
    command-line help and the tests are built from. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start;
    float end;
    float interval;
    float skew;
    float defaultValue; ///< in the parameter's own units; a choice's index; 0 or 1 for a switch
    const char* label;
    std::array<const char*, 8> choices; ///< choice names, unused entries null
};

/** Number of parameters. */
inline constexpr int numParameters = 21;

/** The parameters in host order (the order they are created in). New
    parameters are only ever appended, so hosts keep their automation. */
const std::array<ParameterSpec, numParameters>& parameterTable();

/** Finds a parameter by id; nullptr when no parameter has it. */
const ParameterSpec* findParameter (const juce::String& id);

/** Builds the layout for the parameter tree from the table, for the plug-in
    format the processor runs in. Every float's text carries its unit ("45.0 %",
    "120 Hz") and typed text is read with or without it ("120 Hz", "1.5"). Any
    thread, before the parameters are shared. */
juce::AudioProcessorValueTreeState::ParameterLayout
    createParameterLayout (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined);

/** The index of each parameter in the processor's array of raw value pointers.
    This order is not the host order: the last four differ. */
enum class RawParam
{
    filter,
    scale,
    warp,
    tonal,
    release,
    feedback,
    smoothing,
    inKey,
    morph,
    processing,
    hp,
    mix,
    output,
    pingPong,
    width,
    sync,
    syncFeel,
    duck,
    modRate,
    modDepth,
    freeze
};

/** Parameter ids in raw-pointer order, matching RawParam. */
const std::array<const char*, numParameters>& rawParameterOrder();

} // namespace vantrel
