#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vantrel
{

/** The tempo a text gives, as typed or as kept in a settings file: the number
    the whole text spells (read strictly, see parseNumber) when it is from
    VantrelProcessor::minTempo to maxTempo; nothing for anything else, NaN and
    infinities included. */
std::optional<double> tempoFromText (const juce::String& text);

/** The tempo kept in a settings file, or 120 BPM when what is kept is not a
    tempo (missing, damaged, out of range). */
double savedTempo (const juce::String& storedText);

} // namespace vantrel
