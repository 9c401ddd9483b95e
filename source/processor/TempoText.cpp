/*
 * Reads a tempo from text, accepting only numbers within the processor's tempo range. Saved
 * settings fall back to 120 BPM.
 */
#include "processor/TempoText.h"

#include "processor/VantrelProcessor.h"
#include "state/NumberText.h"

namespace vantrel
{

std::optional<double> tempoFromText (const juce::String& text)
{
    const auto bpm = parseNumber (text);
    // A NaN fails both comparisons, so it is rejected too.
    if (bpm.has_value() && *bpm >= VantrelProcessor::minTempo && *bpm <= VantrelProcessor::maxTempo)
        return bpm;
    return std::nullopt;
}

double savedTempo (const juce::String& storedText)
{
    constexpr double defaultTempo = 120.0;
    return tempoFromText (storedText).value_or (defaultTempo);
}

} // namespace vantrel
