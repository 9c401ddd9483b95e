#pragma once

#include "processor/VantrelProcessor.h"

namespace vantrel::tools
{

/** One "id=value" setting, parsed into the parameter's own units. */
struct ParameterSetting
{
    const ParameterSpec* spec = nullptr;
    float value = 0.0f;   ///< own units: %, ms, Hz, dB, a choice index, 0 or 1
    juce::String warning; ///< set when the value was clamped into range
};

/** Parses "id=value": numbers in the parameter's units, choice names or
    indices ("filter=Lineal", "filter=2"), switches as on/off, true/false, 1/0.
    Out-of-range numbers are clamped with a warning. On error returns false
    with a one-line message (an unknown id lists the valid ones). */
bool parseParameterSetting (const juce::String& text, ParameterSetting& result, juce::String& error);

/** Sets a parsed value on the processor as the host would. */
void applyParameterSetting (VantrelProcessor& processor, const ParameterSetting& setting);

/** A help table of the parameters: id, range or choices, default, unit. */
juce::String describeParameters();

} // namespace vantrel::tools
