/*
 * Holds the one parameter table as a function-local static and derives everything else from it:
 * lookup by id, the parameter layout and the raw-pointer id order. createParameterLayout walks the
 * table in order, so each parameter's host index is its table index. Float parameters get text
 * functions that add and strip the unit through the helpers in ValueText. rawParameterOrder lists
 * the same 21 ids in a second order whose positions are the RawParam values.
 */
#include "state/ParameterTable.h"

#include "state/ValueText.h"

#include <cmath>

namespace vantrel
{

const std::array<ParameterSpec, numParameters>& parameterTable()
{
    using K = ParameterKind;
    // Built once, on the first call (thread-safe under C++11 static initialisation), so every
    // returned reference and every pointer from findParameter stays valid for the whole program. A
    // choice's default is an index: filter's 1.0 selects "Hard".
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
        { "modRate",    "Mod rate",   K::Float,  0.05f,  10.0f,    0.01f, 0.3f,  0.5f,   "Hz", {} },
        { "modDepth",   "Mod depth",  K::Float,  0.0f,   100.0f,   0.1f,  1.0f,  0.0f,   "%",  {} },
        { "freeze",     "Freeze",     K::Bool,   0.0f,   1.0f,     1.0f,  1.0f,  0.0f,   "",   {} },
    } };
    return table;
}

const ParameterSpec* findParameter (const juce::String& id)
{
    // A linear search over 21 entries that stops at the first id that matches exactly, with case
    // counted.
    for (auto& spec : parameterTable())
        if (id == spec.id)
            return &spec;
    return nullptr;
}

namespace
{
    // As many decimals as the parameter's step has: 0.1 shows one, 1 none.
    int decimalsOfStep (float interval)
    {
        int decimals = 0;
        // Scales the step by ten until it is within 1e-4 of a whole number. For 0.01f: 0.01 gives
        // one decimal, 0.1 gives two, and 1.0 stops the loop, so 2. A step of 1 gives 0. The cap
        // of 7 ends the loop for steps that never come out whole.
        for (double step = interval; decimals < 7 && std::abs (step - std::round (step)) > 1.0e-4; step *= 10.0)
            ++decimals;
        return decimals;
    }

    juce::AudioParameterFloatAttributes floatAttributes (const ParameterSpec& spec)
    {
        const juce::String unit (spec.label);
        const int decimals = decimalsOfStep (spec.interval);
        // Audio frequencies read as everywhere in the editor: "120 Hz", "2.5 kHz";
        // slow rates keep their decimals ("0.50 Hz").
        const bool audioFrequency = unit == "Hz" && spec.end >= 1000.0f;
        return juce::AudioParameterFloatAttributes()
            .withLabel (unit)
            .withStringFromValueFunction ([unit, decimals, audioFrequency] (float value, int maximumLength)
                                          {
                                              const auto text = audioFrequency ? frequencyText (value)
                                                                               : valueWithUnit (juce::String (value, decimals), unit);
                                              // A maximumLength of 0 or less means the host set no
                                              // limit, so the text stays whole.
                                              return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                                          })
            .withValueFromStringFunction ([unit] (const juce::String& text)
                                          {
                                              // Text that is no number reads as the framework reads it.
                                              return (float) parseValueWithUnit (text, unit).value_or (text.getFloatValue());
                                          });
    }

    /** A choice that a VST3 host would take for an on/off switch when it has
        two entries: JUCE 7's VST3 wrapper gives every discrete parameter
        stepCount = steps - 1, and a VST3 host shows stepCount 1 as a toggle
        (the wrapper cannot set the format's "list" flag). Such a choice tells
        the VST3 wrapper it is continuous, so hosts show its named value
        ("Clean", "Saturate") instead of a bare switch; its values still land
        on its entries. */
    class TwoChoiceForVst3 final : public juce::AudioParameterChoice
    {
    public:
        using juce::AudioParameterChoice::AudioParameterChoice;
        bool isDiscrete() const override { return false; }
    };
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (juce::AudioProcessor::WrapperType wrapper)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (auto& spec : parameterTable())
    {
        // Every parameter uses version hint 1.
        const juce::ParameterID pid { spec.id, 1 };

        switch (spec.kind)
        {
            case ParameterKind::Float:
                // The skew makes the control uneven: smoothing's 0.4 gives more of the control's
                // travel to short times than to long ones. The interval snaps values to multiples
                // of the step.
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    pid, spec.name,
                    juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
                    spec.defaultValue, floatAttributes (spec)));
                break;

            case ParameterKind::Bool:
                // Any default above 0.5 starts the switch on, so inKey starts on and the other
                // switches start off.
                layout.add (std::make_unique<juce::AudioParameterBool> (pid, spec.name, spec.defaultValue > 0.5f));
                break;

            case ParameterKind::Choice:
            {
                juce::StringArray names;
                // Null slots are skipped, so the count of names is the count of real choices.
                // processing gives 2, filter 3 and sync 8.
                for (auto* choice : spec.choices)
                    if (choice != nullptr)
                        names.add (choice);
                // Only processing has exactly two names, so it is the only parameter that can
                // become TwoChoiceForVst3. That happens only when the processor runs in the VST3
                // wrapper; the default wrapper type is Undefined. The default index is the spec
                // value truncated to int.
                if (names.size() == 2 && wrapper == juce::AudioProcessor::wrapperType_VST3)
                    layout.add (std::make_unique<TwoChoiceForVst3> (pid, spec.name, names, (int) spec.defaultValue));
                else
                    layout.add (std::make_unique<juce::AudioParameterChoice> (pid, spec.name, names, (int) spec.defaultValue));
                break;
            }
        }
    }

    return layout;
}

const std::array<const char*, numParameters>& rawParameterOrder()
{
    // Position i holds the id for RawParam value i. Against the table, mix and output come before
    // pingPong and width here.
    static const std::array<const char*, numParameters> order { {
        "filter", "scale", "warp", "tonal", "release", "feedback", "smoothing", "inKey",
        "morph", "processing", "hp", "mix", "output", "pingPong", "width", "sync", "syncFeel", "duck",
        "modRate", "modDepth", "freeze" } };
    return order;
}

} // namespace vantrel
