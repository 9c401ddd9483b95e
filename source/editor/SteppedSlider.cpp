/*
 * Moves a slider by round steps on each mouse wheel notch. The step is chosen per value and
 * direction. nextStep snaps the value to the next multiple of that step. wheelStepFor builds the
 * step function for a parameter id. It is fixed for most knobs and tiered by value for smoothing,
 * hp and modRate.
 */
#include "editor/SteppedSlider.h"

#include <cmath>
#include <vector>

namespace vantrel
{

double SteppedSlider::nextStep (double value, double step, bool up) noexcept
{
    // A value just off a multiple (float storage) counts as on it.
    const double position = value / step;
    const double nearest = std::round (position);
    // With value 12 and step 5, position is 2.4: up floors to 2 and returns 15, down ceils to 3
    // and returns 10; 15.0001 counts as 3, so it goes to 20 or 10.
    const double base =
        std::abs (position - nearest) < 1.0e-3 ? nearest : (up ? std::floor (position) : std::ceil (position));
    return (base + (up ? 1.0 : -1.0)) * step;
}

void SteppedSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The larger axis wins; a horizontal delta is negated and a reversed wheel flips the sign.
    const float amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY)
                         * (wheel.isReversed ? -1.0f : 1.0f);
    // Without a step the JUCE behaviour applies; with one, a disabled slider, inertial momentum
    // events and zero movement are ignored entirely.
    if (wheelStep == nullptr || ! isEnabled() || ! isScrollWheelEnabled() || wheel.isInertial || amount == 0.0f)
    {
        if (wheelStep == nullptr)
            juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    const bool up = amount > 0.0f;
    const double value = getValue();
    const double next = nextStep (value, wheelStep (value, up), up);
    // Clamped to the slider's range and sent synchronously, so listeners see the new value before
    // this returns.
    setValue (juce::jlimit (getMinimum(), getMaximum(), next), juce::sendNotificationSync);
}

std::function<double (double, bool)> wheelStepFor (const juce::String& id)
{
    // Steps that grow with the value where the knob spans decades; moving down
    // from a boundary takes the finer step below it.
    const auto tiered = [] (std::initializer_list<std::pair<double, double>> tiers, double last)
    {
        std::vector<std::pair<double, double>> table (tiers);
        return [table, last] (double value, bool up)
        {
            // Takes the step of the first tier above the value. Smoothing at 100 moving up fails
            // 100 < 100 and takes 50, so it goes to 150; moving down it meets 100 <= 100, takes 10
            // and goes to 90.
            for (const auto& [below, step] : table)
                if (up ? value < below - 1.0e-6 : value <= below + 1.0e-6)
                    return step;
            return last;
        };
    };

    if (id == "output")
        return [] (double, bool) { return 0.5; };
    if (id == "smoothing")
        return tiered ({ { 100.0, 10.0 }, { 500.0, 50.0 } }, 100.0);
    if (id == "hp")
        return tiered ({ { 100.0, 5.0 }, { 1000.0, 50.0 } }, 500.0);
    if (id == "modRate")
        return tiered ({ { 1.0, 0.05 } }, 0.5);
    if (id == "scale" || id == "feedback" || id == "morph" || id == "width" || id == "mix" || id == "duck"
        || id == "modDepth")
        return [] (double, bool) { return 5.0; };
    // An empty function means the slider keeps JUCE's own wheel handling.
    return {};
}

} // namespace vantrel
