#pragma once

namespace vantrel
{

/** A value that moves to a new target in a straight line over a given number
    of samples instead of jumping, so an automated gain or feedback does not
    step at block boundaries. Held still, it returns its value unchanged, so
    the arithmetic of a still parameter is exactly that of a constant.
    Real-time safe; one owner thread. */
class LinearRamp
{
public:
    /** Jumps to a value: no ramp. */
    void reset (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    /** Starts a ramp from the current value to a new target over the given
        number of samples (at once when it is 0 or less). The same target
        again changes nothing. */
    void setTarget (float value, int samples) noexcept
    {
        if (value == target)
            return;
        target = value;
        if (samples <= 0)
        {
            reset (value);
            return;
        }
        step = (target - current) / (float) samples;
        remaining = samples;
    }

    bool isRamping() const noexcept { return remaining > 0; }
    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }

    /** Moves n samples along the ramp, as n calls of next() would. */
    void skip (int n) noexcept
    {
        if (n >= remaining)
            reset (target);
        else
            for (int i = 0; i < n; ++i)
                next();
    }

    /** The next sample's value: one step along the ramp, landing exactly on the target. */
    float next() noexcept
    {
        if (remaining > 0)
        {
            current += step;
            if (--remaining == 0)
                current = target;
        }
        return current;
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0;
};

} // namespace vantrel
