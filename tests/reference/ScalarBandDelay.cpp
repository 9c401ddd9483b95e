/*
 * A stereo delay line that processes one sample at a time, with reads at fractional, moving
 * positions. prepare sizes power-of-two rings so that every position wraps with mask, and
 * setTarget names the delay to move to. Each process call first settles a fresh line. It then
 * takes processSteady when nothing moves, the delay is a whole number of samples and no extra
 * routing is set; otherwise it takes processMoving. processMoving steps the delay with moveDelay
 * (a glide or a cross-fade), reads cubic or linear taps, writes input plus clamped feedback, and
 * blends ping-pong. The public pointers readOffsets, feedbackScale and unadvancedLeft/Right are
 * read at every sample, so while set they must cover n samples.
 */
#include "reference/ScalarBandDelay.h"

#include <algorithm>
#include <cmath>

namespace vantrel::reference
{

void ScalarBandDelay::prepare (double sampleRate, int /*blockSize*/, int minimumLength)
{
    // Rates beyond any real one are held to maxSampleRate, so the ring size
    // always fits an int (NaN counts as no rate at all).
    const double rate = sampleRate > 0.0 ? std::min (sampleRate, maxSampleRate) : 0.0;
    // Example: at 48000 Hz this needs 52808 samples, rounded up to 65536, so mask is 65535 and
    // maxDelay is 65531. With no rate, the line gets 8 samples or minimumLength.
    const int needed = std::max ((int) (rate * 1.1) + 8, minimumLength);
    int length = 1;
    while (length < needed)
        length <<= 1;

    // Because length is a power of two, i & mask wraps any index, negative ones included, into the
    // ring.
    mask = length - 1;
    buffers.assign (2, std::vector<float> ((size_t) length, 0.0f));

    writePos = 0;
    glideCounter = 0;
    currentDelay = targetDelay = 0.0;
    delayA = delayB = 0.0;
    crossfading = false;
    crossfadePos = 0.0f;
    // While fresh, the first process jumps straight to the target instead of gliding from 0, and
    // fades requested beforehand take effect at once.
    fresh = true;
    // By default the fed-back tap follows readOffsets fully.
    loopOffsetShare.reset (1.0f);
}

void ScalarBandDelay::setLoopFollowsOffsets (bool follows, int fadeLength) noexcept
{
    loopOffsetShare.setTarget (follows ? 1.0f : 0.0f, fresh ? 0 : fadeLength);
}

void ScalarBandDelay::settleIfFresh() noexcept
{
    // A fresh line starts at its first target.
    if (! fresh)
        return;
    fresh = false;
    currentDelay = delayA = delayB = targetDelay;
    glideCounter = 0;
    crossfading = false;
    crossfadePos = 0.0f;
}

void ScalarBandDelay::setTarget (float delaySamples) noexcept
{
    const double v = delaySamples < 0.0f ? 0.0 : (double) std::min (delaySamples, maxDelay());

    // An unchanged target leaves a running glide alone; a changed one zeroes glideCounter, so
    // moveDelay starts a new glide from the current position.
    if (v != targetDelay)
    {
        targetDelay = v;
        glideCounter = 0;
    }
}

float ScalarBandDelay::readAt (const std::vector<float>& ring, double delay) const noexcept
{
    // Example: writePos 10 and delay 3.25 give p 6.75, so i is 6 and f is 0.75.
    const double p = (double) writePos - (double) delay;
    const double fl = std::floor (p);
    const int i = (int) fl;
    const float f = (float) (p - fl);

    const float y0 = ring[(size_t) (i & mask)];
    const float y1 = ring[(size_t) ((i + 1) & mask)];

    // Below two samples, y2 would reach writePos or beyond, where this sample's value is not yet
    // written, so a linear read between y0 and y1 is used instead.
    if (delay < 2.0)
        return y0 + f * (y1 - y0);

    const float ym1 = ring[(size_t) ((i - 1) & mask)];
    const float y2 = ring[(size_t) ((i + 2) & mask)];
    // These are Catmull-Rom coefficients evaluated in Horner form; at f = 0 the read is exactly
    // y0.
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

float ScalarBandDelay::readShifted (const std::vector<float>& ring, double delay, double minimum, float offset) const noexcept
{
    if (offset == 0.0f)
        return readAt (ring, std::max (delay, minimum));

    // Held within the line's cubic range.
    const double moved = delay + (double) offset;
    // If the shifted delay leaves [max(minimum, 2), maxDelay], it is clamped into [minimum,
    // maxDelay] and read the ordinary way, which may be linear.
    if (moved < std::max (minimum, 2.0) || moved > (double) maxDelay())
        return readAt (ring, std::clamp (moved, minimum, (double) maxDelay()));

    // The delay's whole samples, and the fraction the offset adds in single precision.
    const double whole = std::floor (delay);
    // The fraction is formed from small values only, keeping writePos out of float arithmetic.
    // Example: writePos 100, delay 10.25 and offset 0.5 give q -0.75, k -1, f 0.25 and i 89, which
    // reads at position 89.25, that is, 100 - 10.75.
    const float q = (float) (whole - delay) - offset;
    const float k = std::floor (q);
    const float f = q - k;
    const int i = writePos - (int) whole + (int) k;
    const float ym1 = ring[(size_t) ((i - 1) & mask)];
    const float y0 = ring[(size_t) (i & mask)];
    const float y1 = ring[(size_t) ((i + 1) & mask)];
    const float y2 = ring[(size_t) ((i + 2) & mask)];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

float ScalarBandDelay::tap (const std::vector<float>& ring, float minimum, float crossfadePosition, float offset) const noexcept
{
    const float a = readShifted (ring, delayA, (double) minimum, offset);

    // When no fade is running, the second read is skipped.
    if (crossfadePosition <= 0.0f)
        return a;

    const float b = readShifted (ring, delayB, (double) minimum, offset);
    return a + crossfadePosition * (b - a);
}

void ScalarBandDelay::moveDelay() noexcept
{
    // Cross-fade mode: delayA is what is heard. A new target starts a linear fade to delayB with a
    // step of 1/smoothingSamples (100 samples gives 0.01 per sample). Targets that arrive during a
    // fade are picked up only after it ends.
    if (crossfadeMode)
    {
        if (crossfading)
        {
            crossfadePos += crossfadeStep;
            if (crossfadePos >= 1.0f)
            {
                delayA = delayB;
                crossfading = false;
                crossfadePos = 0.0f;
            }
        }
        else if (targetDelay != delayA)
        {
            if (smoothingSamples == 0)
            {
                delayA = targetDelay;
            }
            else
            {
                crossfading = true;
                delayB = targetDelay;
                crossfadePos = 0.0f;
                crossfadeStep = 1.0f / (float) smoothingSamples;
            }
        }

        // currentDelay mirrors the heard delay, so the steady check and the minDelay tests see the
        // same value in both modes.
        currentDelay = delayA;
        glideCounter = 0;
    }
    else
    {
        // Glide mode: a glide starts only when none is running. Example: smoothingSamples 4 from
        // 10 to 14 gives 11, 12, 13 and then exactly 14.
        if (glideCounter == 0 && currentDelay != targetDelay)
        {
            if (smoothingSamples == 0)
            {
                currentDelay = targetDelay;
            }
            else
            {
                glideStart = currentDelay;
                glideLength = glideCounter = smoothingSamples;
            }
        }

        if (glideCounter > 0)
        {
            --glideCounter;
            const double travelled = (double) (glideLength - glideCounter) / (double) glideLength;
            currentDelay = glideCounter == 0 ? targetDelay : glideStart + (targetDelay - glideStart) * travelled;
        }

        delayA = currentDelay;
        crossfading = false;
    }
}

namespace
{
    // What a tap feeds back: limited to [-1, 1], and silence for a value that
    // is not finite, so that a bad sample can never circulate in the line.
    inline float feedbackOf (float tap) noexcept
    {
        return std::isfinite (tap) ? std::clamp (tap, -1.0f, 1.0f) : 0.0f;
    }
} // namespace

void ScalarBandDelay::setPingPong (bool on, int fadeLength) noexcept
{
    // Repeating the current setting does not restart the fade.
    if (on == pingPong)
        return;
    pingPong = on;
    pingPongAmount.setTarget (on ? 1.0f : 0.0f, fresh ? 0 : fadeLength);
}

inline void ScalarBandDelay::write (float* ringL, float* ringR, float inLeft, float inRight, float tapL, float tapR,
                              float k) const noexcept
{
    // Ping-pong feeds the mono sum into the left ring only and crosses the
    // feedback, so echoes alternate sides.
    const float inL = pingPong ? 0.5f * (inLeft + inRight) : inLeft;
    const float inR = pingPong ? 0.0f : inRight;

    // A factor of zero or below writes the input alone, with no feedback.
    if (k > 0.0f)
    {
        const float fbL = pingPong ? tapR : tapL;
        const float fbR = pingPong ? tapL : tapR;
        ringL[writePos] = feedbackOf (fbL) * k + inL;
        ringR[writePos] = feedbackOf (fbR) * k + inR;
    }
    else
    {
        ringL[writePos] = inL;
        ringR[writePos] = inR;
    }
}

bool ScalarBandDelay::isSteadyAtWholeSample() const noexcept
{
    // Nothing will move during the block: no glide or cross-fade is running or
    // about to start, and the delay is a whole number of samples no shorter
    // than the minimum, so every read lands exactly on a stored sample.
    const bool still = crossfadeMode ? (! crossfading && targetDelay == delayA && currentDelay == delayA && glideCounter == 0)
                                     : (glideCounter == 0 && currentDelay == targetDelay && delayA == currentDelay && ! crossfading);
    // At a whole-sample delay of at least minDelay, every read lands exactly on a stored sample.
    return still && delayA >= (double) minDelay && delayA == std::floor (delayA);
}

template <typename Feedback>
void ScalarBandDelay::processSteady (float* left, float* right, int n, Feedback&& feedbackAt) noexcept
{
    // The interpolated read at a fractional position of zero is the stored
    // sample itself, so this is the general loop below without interpolation.
    float* ringL = buffers[0].data();
    float* ringR = buffers[1].data();
    const int delay = (int) delayA;

    for (int s = 0; s < n; ++s)
    {
        // The tap is read before the write, so it holds the sample written delay samples ago.
        const int readPos = (writePos - delay) & mask;
        const float tapL = ringL[readPos];
        const float tapR = ringR[readPos];

        write (ringL, ringR, left[s], right[s], tapL, tapR, feedbackAt());

        // The output is read after the write, outputAdvance samples closer to writePos. Example:
        // delay 5 and advance 2 give the sample written 3 samples ago. process takes this path
        // only when delay minus advance is at least minDelay.
        const int outputPos = (writePos - delay + outputAdvance) & mask;
        left[s] = ringL[outputPos];
        right[s] = ringR[outputPos];
        writePos = (writePos + 1) & mask;
    }
}

template <typename Feedback>
void ScalarBandDelay::processMoving (float* left, float* right, int n, Feedback&& feedbackAt) noexcept
{
    auto& ringL = buffers[0];
    auto& ringR = buffers[1];

    for (int s = 0; s < n; ++s)
    {
        // The delay moves every sample, before any read, so glides and fades advance by exactly n
        // per call.
        moveDelay();

        const float position = crossfading ? crossfadePos : 0.0f;
        const float offL = readOffsets != nullptr ? readOffsets[s] : 0.0f;
        const float heardL = tap (ringL, minDelay, position, offL);
        // The right ring is read at the opposite offset, which spreads the two sides apart.
        const float heardR = tap (ringR, minDelay, position, -offL);
        // What is fed back follows the moved reads by the loop's share.
        float tapL = heardL, tapR = heardR;
        if (readOffsets != nullptr)
        {
            // The share advances only while it ramps, so a ramp at rest costs nothing per sample.
            const float share = loopOffsetShare.isRamping() ? loopOffsetShare.next() : loopOffsetShare.getCurrent();
            if (share < 1.0f)
            {
                const float stillL = tap (ringL, minDelay, position), stillR = tap (ringR, minDelay, position);
                tapL = stillL + share * (heardL - stillL);
                tapR = stillR + share * (heardR - stillR);
            }
        }

        float k = feedbackAt();
        if (feedbackScale != nullptr)
            k *= feedbackScale[s];
        // Once the ramp is at rest, the bool alone decides, and write handles both full routings.
        const float amount = pingPongAmount.isRamping() ? pingPongAmount.next() : (pingPong ? 1.0f : 0.0f);
        if (amount > 0.0f && amount < 1.0f)
        {
            // Both routings, blended.
            const float inL = left[s] + amount * (0.5f * (left[s] + right[s]) - left[s]);
            const float inR = right[s] - amount * right[s];
            if (k > 0.0f)
            {
                const float plainL = feedbackOf (tapL), plainR = feedbackOf (tapR);
                ringL[(size_t) writePos] = (plainL + amount * (plainR - plainL)) * k + inL;
                ringR[(size_t) writePos] = (plainR + amount * (plainL - plainR)) * k + inR;
            }
            else
            {
                ringL[(size_t) writePos] = inL;
                ringR[(size_t) writePos] = inR;
            }
        }
        else
        {
            write (ringL.data(), ringR.data(), left[s], right[s], tapL, tapR, k);
        }

        // Delays shorter than one sample read what was just written; so does
        // an output read ahead, after the write.
        const double readDelay = crossfading ? delayB : delayA;
        if (unadvancedLeft != nullptr)
        {
            // When both delays are at least minDelay, the pre-write tap is what is heard.
            // Otherwise the read is repeated after the write with no minimum, so it can reach the
            // sample just stored.
            const bool taps = std::min (currentDelay, readDelay) >= (double) minDelay;
            unadvancedLeft[s] = taps ? heardL : tap (ringL, 0.0f, position, offL);
            unadvancedRight[s] = taps ? heardR : tap (ringR, 0.0f, position, -offL);
        }
        if (outputAdvance > 0)
        {
            const double advance = (double) outputAdvance;
            auto ahead = [&] (const std::vector<float>& ring, float offset)
            {
                // The advanced read has no minimum, since it is taken after this sample's write.
                const float a = readShifted (ring, delayA - advance, 0.0, offset);
                return position > 0.0f ? a + position * (readShifted (ring, delayB - advance, 0.0, offset) - a) : a;
            };
            left[s] = ahead (ringL, offL);
            right[s] = ahead (ringR, -offL);
        }
        else if (std::min (currentDelay, readDelay) >= (double) minDelay)
        {
            left[s] = heardL;
            right[s] = heardR;
        }
        else
        {
            left[s] = tap (ringL, 0.0f, position, offL);
            right[s] = tap (ringR, 0.0f, position, -offL);
        }

        writePos = (writePos + 1) & mask;
    }
}

void ScalarBandDelay::process (float* left, float* right, int n, float k) noexcept
{
    settleIfFresh();
    auto constant = [k] { return k; };
    // processSteady handles no offsets, ping-pong ramp, unadvanced copy or feedback scale, and it
    // reads its output at delay minus advance, which must stay at least minDelay.
    if (readOffsets == nullptr && isSteadyAtWholeSample() && delayA - outputAdvance >= (double) minDelay
        && ! pingPongAmount.isRamping() && unadvancedLeft == nullptr && feedbackScale == nullptr)
        processSteady (left, right, n, constant);
    else
        processMoving (left, right, n, constant);
}

void ScalarBandDelay::process (float* left, float* right, int n, LinearRamp& feedback) noexcept
{
    settleIfFresh();
    // A ramp at rest goes through the constant-factor overload, so its result is exactly the
    // constant one.
    if (! feedback.isRamping())
    {
        process (left, right, n, feedback.getCurrent());
        return;
    }

    // Both paths call this once per sample, so the ramp advances by exactly n.
    auto ramp = [&feedback] { return feedback.next(); };
    if (readOffsets == nullptr && isSteadyAtWholeSample() && delayA - outputAdvance >= (double) minDelay
        && ! pingPongAmount.isRamping() && unadvancedLeft == nullptr && feedbackScale == nullptr)
        processSteady (left, right, n, ramp);
    else
        processMoving (left, right, n, ramp);
}

} // namespace vantrel::reference
