/*
 * Turns command-line "id=value" text into a ParameterSetting using parameterTable, applies it to
 * the processor, and builds a help table. Parsing looks up the spec by id and then reads the value
 * by the spec's kind: Bool as words, Choice as a name or whole index, Float as a number.
 * Out-of-range numbers are clamped and a warning is recorded. applyParameterSetting relies on a
 * spec set by a successful parse.
 */
#include "common/ParameterText.h"

#include "state/NumberText.h"

#include <algorithm>
#include <vector>

namespace vantrel::tools
{
namespace
{
    juce::String choiceList (const ParameterSpec& spec)
    {
        juce::StringArray names;
        // Null entries in choices are skipped, so they never show up as empty names.
        for (auto* c : spec.choices)
            if (c != nullptr)
                names.add (c);
        return names.joinIntoString ("|");
    }

    juce::String parameterIdList()
    {
        juce::StringArray ids;
        for (auto& spec : parameterTable())
            ids.add (spec.id);
        return ids.joinIntoString (", ");
    }
} // namespace

bool parseParameterSetting (const juce::String& text, ParameterSetting& result, juce::String& error)
{
    const int equals = text.indexOfChar ('=');
    // Catches both a missing '=' (index -1) and an empty id such as "=5".
    if (equals <= 0)
    {
        error = "expected id=value, got '" + text + "'";
        return false;
    }

    const auto id = text.substring (0, equals).trim();
    const auto valueText = text.substring (equals + 1).trim();
    const auto* spec = findParameter (id);
    if (spec == nullptr)
    {
        error = "unknown parameter '" + id + "'; valid ids: " + parameterIdList();
        return false;
    }

    // Cleared so that a warning or value left from an earlier parse does not carry over.
    result = {};
    result.spec = spec;

    if (spec->kind == ParameterKind::Bool)
    {
        const auto v = valueText.toLowerCase();
        if (v == "on" || v == "true" || v == "yes" || v == "1")
            result.value = 1.0f;
        else if (v == "off" || v == "false" || v == "no" || v == "0")
            result.value = 0.0f;
        else
        {
            error = "cannot read '" + valueText + "' for " + id + " (use on or off)";
            return false;
        }
        return true;
    }

    if (spec->kind == ParameterKind::Choice)
    {
        for (int i = 0; i < (int) spec->choices.size(); ++i)
        {
            // Names match case-insensitively and the first match wins; the value stored is the
            // name's position in choices.
            if (spec->choices[(size_t) i] != nullptr && valueText.equalsIgnoreCase (spec->choices[(size_t) i]))
            {
                result.value = (float) i;
                return true;
            }
        }

        const auto number = parseNumber (valueText);
        double index = number.value_or (0.0);
        // A fractional index such as "1.5" is refused rather than rounded.
        if (! number.has_value() || index != std::floor (index))
        {
            error = "cannot read '" + valueText + "' for " + id + " (use " + choiceList (*spec) + " or their index)";
            return false;
        }
        // For example "filter=9" with an end of 2 is clamped to index 2, with a warning that names
        // choice 2.
        const double clampedIndex = juce::jlimit ((double) spec->start, (double) spec->end, index);
        if (clampedIndex != index)
            result.warning = id + "=" + valueText + " is outside 0.." + juce::String ((int) spec->end) + "; using "
                             + spec->choices[(size_t) clampedIndex];
        index = clampedIndex;
        result.value = (float) index;
        return true;
    }

    const auto parsed = parseNumber (valueText);
    if (! parsed.has_value())
    {
        error = "cannot read '" + valueText + "' as a number for " + id;
        return false;
    }
    const double number = *parsed;

    // For example, a range of 0..100 and the text "150" give 100 and the warning "…is outside
    // 0..100; using 100".
    const double clamped = juce::jlimit ((double) spec->start, (double) spec->end, number);
    if (clamped != number)
        result.warning = id + "=" + valueText + " is outside " + juce::String (spec->start) + ".."
                         + juce::String (spec->end) + "; using " + juce::String (clamped);
    result.value = (float) clamped;
    return true;
}

void applyParameterSetting (VantrelProcessor& processor, const ParameterSetting& setting)
{
    // convertTo0to1 maps the value from its own units into the normalised range the host uses. An
    // id the processor lacks is silently ignored.
    if (auto* parameter = processor.parameters.getParameter (setting.spec->id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}

juce::String describeParameters()
{
    struct Line
    {
        juce::String id, range, defaultText;
    };
    std::vector<Line> lines;
    int idWidth = 0, rangeWidth = 0;
    // First pass: builds each line and tracks the widest id and range; the second pass pads every
    // line to those widths.
    for (auto& spec : parameterTable())
    {
        Line line { spec.id, {}, {} };
        switch (spec.kind)
        {
            case ParameterKind::Float:
                line.range = juce::String (spec.start) + " .. " + juce::String (spec.end) + " " + spec.label;
                line.defaultText = juce::String (spec.defaultValue);
                break;
            case ParameterKind::Bool:
                line.range = "on|off";
                // A Bool default above 0.5 is shown as on.
                line.defaultText = spec.defaultValue > 0.5f ? "on" : "off";
                break;
            case ParameterKind::Choice:
                line.range = choiceList (spec);
                line.defaultText = spec.choices[(size_t) spec.defaultValue];
                break;
        }
        // Trimmed so that an empty label leaves no trailing space.
        line.range = line.range.trim();
        idWidth = std::max (idWidth, line.id.length());
        rangeWidth = std::max (rangeWidth, line.range.length());
        lines.push_back (line);
    }

    // Columns as wide as their longest entry, two spaces apart.
    juce::String text;
    // With a widest id of 6 characters, every id is padded to 8, so the columns line up two spaces
    // apart.
    for (const auto& line : lines)
        text << "  " << line.id.paddedRight (' ', idWidth + 2) << line.range.paddedRight (' ', rangeWidth + 2) << "default "
             << line.defaultText << "\n";
    return text;
}

} // namespace vantrel::tools
