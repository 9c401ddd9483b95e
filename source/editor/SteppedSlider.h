#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vantrel
{

/** A slider whose mouse wheel moves in round steps of its unit (0.5 dB, 5 %,
    10 ms) instead of a share of its range: each notch goes to the next
    multiple of the step above or below, so values stay round. Without a step
    the wheel works as JUCE's slider does. */
class SteppedSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    /** The wheel step at a value, moving up or down; none by default. */
    std::function<double (double value, bool up)> wheelStep;

    /** The value one wheel notch moves to from value: the next multiple of the step that way. */
    static double nextStep (double value, double step, bool up) noexcept;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};

/** The wheel step of a knob's parameter, as a function of value and direction;
    empty for parameters the wheel moves as JUCE does. */
std::function<double (double value, bool up)> wheelStepFor (const juce::String& parameterId);

} // namespace vantrel
