#include "state/ParameterTable.h"

namespace vantrel
{

const std::array<ParameterSpec, numParameters>& parameterTable()
{
    using K = ParameterKind;
    static const std::array<ParameterSpec, numParameters> table { {
        { "filter",     "Filter",     K::Choice, 0.0f,   2.0f,     1.0f,  1.0f,  1.0f,   "",   { "Soft", "Hard", "Lineal" } },
        { "scale",      "Scale",      K::Float,  -100.0f, 100.0f,  0.1f,  1.0f,  50.0f,  "%",  {} },
        { "warp",       "Warp",       K::Bool,   0.0f,   1.0f,     1.0f,  1.0f,  0.0f,   "",   {} },
        { "tonal",      "Tonal",      K::Bool,   0.0f,   1.0f,     1.0f,  1.0f,  0.0f,   "",   {} },
        { "release",    "Release",    K::Bool,   0.0f,   1.0f,     1.0f,  1.0f,  0.0f,   "",   {} },
        { "feedback",   "Feedback",   K::Float,  0.0f,   100.0f,   0.1f,  1.0f,  30.0f,  "%",  {} },
        { "smoothing",  "Smoothing",  K::Float,  0.0f,   2000.0f,  1.0f,  0.4f,  100.0f, "ms", {} },
        { "inKey",      "In-key",     K::Bool,   0.0f,   1.0f,     1.0f,  1.0f,  1.0f,   "",   {} },
        { "morph",      "Morph",      K::Float,  0.0f,   100.0f,   0.01f, 1.0f,  0.0f,   "%",  {} },
        { "processing", "Processing", K::Choice, 0.0f,   1.0f,     1.0f,  1.0f,  0.0f,   "",   { "Clean", "Saturate", nullptr } },
        { "hp",         "HP",         K::Float,  10.0f,  10000.0f, 1.0f,  0.25f, 10.0f,  "Hz", {} },
        { "pingPong",   "Ping Pong",  K::Bool,   0.0f,   1.0f,     1.0f,  1.0f,  0.0f,   "",   {} },
        { "width",      "Width",      K::Float,  0.0f,   200.0f,   0.1f,  1.0f,  100.0f, "%",  {} },
        { "mix",        "Mix",        K::Float,  0.0f,   100.0f,   0.1f,  1.0f,  50.0f,  "%",  {} },
        { "output",     "Output",     K::Float,  -24.0f, 12.0f,    0.1f,  1.0f,  0.0f,   "dB", {} },
        { "sync",       "Sync",       K::Choice, 0.0f,   7.0f,     1.0f,  1.0f,  0.0f,   "",
          { "Off", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1" } },
        { "syncFeel",   "Feel",       K::Choice, 0.0f,   2.0f,     1.0f,  1.0f,  0.0f,   "",   { "Straight", "Dotted", "Triplet" } },
        { "duck",       "Duck",       K::Float,  0.0f,   100.0f,   0.1f,  1.0f,  0.0f,   "%",  {} },
    } };
    return table;
}

const ParameterSpec* findParameter (const juce::String& id)
{
    for (auto& spec : parameterTable())
        if (id == spec.id)
            return &spec;
    return nullptr;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto& spec : parameterTable())
    {
        const juce::ParameterID pid { spec.id, 1 };

        switch (spec.kind)
        {
            case ParameterKind::Float:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    pid, spec.name,
                    juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
                    spec.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (spec.label)));
                break;

            case ParameterKind::Bool:
                layout.add (std::make_unique<juce::AudioParameterBool> (pid, spec.name, spec.defaultValue > 0.5f));
                break;

            case ParameterKind::Choice:
            {
                juce::StringArray names;
                for (auto* choice : spec.choices)
                    if (choice != nullptr)
                        names.add (choice);
                layout.add (std::make_unique<juce::AudioParameterChoice> (pid, spec.name, names, (int) spec.defaultValue));
                break;
            }
        }
    }

    return layout;
}

const std::array<const char*, numParameters>& rawParameterOrder()
{
    static const std::array<const char*, numParameters> order { {
        "filter", "scale", "warp", "tonal", "release", "feedback", "smoothing", "inKey",
        "morph", "processing", "hp", "mix", "output", "pingPong", "width", "sync", "syncFeel", "duck" } };
    return order;
}

} // namespace vantrel
