/*
 * Checks the parameter set a VantrelProcessor gives its host against the table below: order, IDs,
 * names, labels, ranges, defaults, parameter type and choice lists. Further tests pin the skew of
 * the smoothing, hp and modRate ranges by converting normalised positions to plain values. A last
 * test checks that the engine's raw-value order matches rawParameterOrder and the RawParam
 * indices; that order swaps pingPong and width behind mix and output.
 */
#include "processor/VantrelProcessor.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace
{
    // One row per host parameter; start, end, interval and defaultValue are in plain units, not
    // normalised.
    struct Expected
    {
        const char* id;
        const char* name;
        const char* kind; // "float", "bool" or "choice"
        float start, end, interval, defaultValue;
        const char* label;
        // Entry count for a choice parameter, 0 for the other kinds.
        int numChoices;
    };

    // What the host must see, in host order.
    const Expected expected[] = {
        { "filter", "Filter", "choice", 0, 2, 1, 1, "", 3 },
        { "scale", "Scale", "float", -100, 100, 0.1f, 50, "%", 0 },
        { "warp", "Warp", "bool", 0, 1, 1, 0, "", 0 },
        { "tonal", "Tonal", "bool", 0, 1, 1, 0, "", 0 },
        { "release", "Release", "bool", 0, 1, 1, 0, "", 0 },
        { "feedback", "Feedback", "float", 0, 100, 0.1f, 30, "%", 0 },
        { "smoothing", "Smoothing", "float", 0, 2000, 1, 100, "ms", 0 },
        { "inKey", "In-key", "bool", 0, 1, 1, 1, "", 0 },
        { "morph", "Morph", "float", 0, 100, 0.01f, 0, "%", 0 },
        { "processing", "Processing", "choice", 0, 1, 1, 0, "", 2 },
        { "hp", "HP", "float", 10, 10000, 1, 10, "Hz", 0 },
        { "pingPong", "Ping Pong", "bool", 0, 1, 1, 0, "", 0 },
        { "width", "Width", "float", 0, 200, 0.1f, 100, "%", 0 },
        { "mix", "Mix", "float", 0, 100, 0.1f, 50, "%", 0 },
        { "output", "Output", "float", -24, 12, 0.1f, 0, "dB", 0 },
        // Added after the first fifteen, so existing automation keeps its parameters.
        { "sync", "Sync", "choice", 0, 7, 1, 0, "", 8 },
        { "syncFeel", "Feel", "choice", 0, 2, 1, 0, "", 3 },
        { "duck", "Duck", "float", 0, 100, 0.1f, 0, "%", 0 },
        { "modRate", "Mod rate", "float", 0.05f, 10, 0.01f, 0.5f, "Hz", 0 },
        { "modDepth", "Mod depth", "float", 0, 100, 0.1f, 0, "%", 0 },
        { "freeze", "Freeze", "bool", 0, 1, 1, 0, "", 0 },
    };
} // namespace

TEST (ParameterSet, HostSeesTheParametersInLayoutOrderWithTheirRangesAndDefaults)
{
    VantrelProcessor processor;
    const auto& params = processor.getParameters();
    // A count mismatch ends the test here, so the loop below never indexes past the parameter
    // list.
    ASSERT_EQ (params.size(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        // ASSERT_NE ends the whole test, not just this iteration, if a parameter is not ranged.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, e.id);
        // 100 is the maximum length, longer than any name here, so names come back whole.
        EXPECT_EQ (p->getName (100), e.name);
        // Every parameter, the six later ones included, carries version hint 1.
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getLabel(), e.label);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        // getDefaultValue is normalised 0..1, so it is converted back to plain units before
        // comparing with the table.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // On a fresh processor the state's raw atomic must already hold the plain default.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (e.id)->load(), e.defaultValue);

        const juce::String kind (e.kind);
        if (kind == "float")
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
        else if (kind == "bool")
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
        else
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices.size(), e.numChoices);
        }
    }

    // Indices 0, 9, 15 and 16 are the four choice rows of the table; their texts are checked in
    // index order.
    auto* filter = dynamic_cast<juce::AudioParameterChoice*> (params[0]);
    EXPECT_EQ (filter->choices, juce::StringArray ({ "Soft", "Hard", "Lineal" }));
    auto* processing = dynamic_cast<juce::AudioParameterChoice*> (params[9]);
    EXPECT_EQ (processing->choices, juce::StringArray ({ "Clean", "Saturate" }));
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (params[15]);
    EXPECT_EQ (sync->choices, juce::StringArray ({ "Off", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1" }));
    auto* feel = dynamic_cast<juce::AudioParameterChoice*> (params[16]);
    EXPECT_EQ (feel->choices, juce::StringArray ({ "Straight", "Dotted", "Triplet" }));
}

// A skewed range puts the plain value at 0.5 far below the arithmetic midpoint: smoothing lands
// near 354 ms rather than 1000, and hp near 634 Hz rather than about 5005.
TEST (ParameterSet, SmoothingAndHpAreSkewedSoTheirMidpointsSitLow)
{
    VantrelProcessor processor;
    const auto& smoothing = processor.parameters.getParameterRange ("smoothing");
    const auto& hp = processor.parameters.getParameterRange ("hp");
    EXPECT_NEAR (smoothing.convertFrom0to1 (0.5f), 354.0f, 0.5f); // 0.5^(1/0.4) x 2000, snapped to 1 ms
    EXPECT_NEAR (hp.convertFrom0to1 (0.5f), 634.0f, 0.5f);        // 10 + 0.5^4 x 9990, snapped to 1 Hz
    EXPECT_FLOAT_EQ (smoothing.skew, 0.4f);
    EXPECT_FLOAT_EQ (hp.skew, 0.25f);
}

TEST (ParameterSet, ModRateIsSkewedSoItsLowerHalfHoldsTheSlowRates)
{
    VantrelProcessor processor;
    const auto& rate = processor.parameters.getParameterRange ("modRate");
    EXPECT_NEAR (rate.convertFrom0to1 (0.5f), 1.04f, 0.005f); // 0.05 + 0.5^(1/0.3) x 9.95, snapped to 0.01 Hz
    // 0.25^(1/0.3) is about 0.0099, times 9.95 about 0.098, plus 0.05 gives 0.148, snapped to 0.15
    // Hz.
    EXPECT_NEAR (rate.convertFrom0to1 (0.25f), 0.15f, 0.005f);
}

// Engine order matches host order except at indices 11 to 14, where mix and output come before
// pingPong and width.
TEST (ParameterSet, RawValuePointersFollowTheEngineOrder)
{
    const char* order[] = { "filter", "scale", "warp", "tonal", "release", "feedback", "smoothing", "inKey", "morph",
                            "processing", "hp", "mix", "output", "pingPong", "width", "sync", "syncFeel", "duck",
                            "modRate", "modDepth", "freeze" };
    const auto& raw = rawParameterOrder();
    for (int i = 0; i < (int) std::size (order); ++i)
        EXPECT_STREQ (raw[(size_t) i], order[i]);
    EXPECT_EQ ((int) RawParam::pingPong, 13);
    EXPECT_EQ ((int) RawParam::width, 14);
}
