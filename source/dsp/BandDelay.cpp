#include "dsp/BandDelay.h"

#include "dsp/SimdClones.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace vantrel
{

void BandDelay::prepare (double sampleRate, int /*blockSize*/, int minimumLength)
{
    // Rates beyond any real one are held to maxSampleRate, so the ring size
    // always fits an int (NaN counts as no rate at all).
    const double rate = sampleRate > 0.0 ? std::min (sampleRate, maxSampleRate) : 0.0;
    const int needed = std::max ((int) (rate * 1.1) + 8, minimumLength);
    int length = 1;
    while (length < needed)
        length <<= 1;

    mask = length - 1;
    buffers.assign (2, std::vector<float> ((size_t) length, 0.0f));
    reset();
}

void BandDelay::reset() noexcept
{
    pingPongAmount.reset (pingPong ? 1.0f : 0.0f);
    loopOffsetShare.reset (loopFollows ? 1.0f : 0.0f);
    for (auto& ring : buffers)
        std::fill (ring.begin(), ring.end(), 0.0f);
    writePos = 0;
    glideCounter = 0;
    currentDelay = targetDelay = 0.0;
    delayA = delayB = 0.0;
    crossfading = false;
    crossfadePos = 0.0f;
    fresh = true;
}

void BandDelay::settleIfFresh() noexcept
{
    // Whatever target was set before the first sample is where the line
    // starts: gliding or fading in from delay zero would play the input
    // undelayed (and, with feedback, as a one-sample loop) until it arrived.
    if (! fresh)
        return;
    fresh = false;
    currentDelay = delayA = delayB = targetDelay;
    glideCounter = 0;
    crossfading = false;
    crossfadePos = 0.0f;
}

void BandDelay::setTarget (float delaySamples) noexcept
{
    const double v = delaySamples < 0.0f ? 0.0 : (double) std::min (delaySamples, maxDelay());

    if (v != targetDelay)
    {
        targetDelay = v;
        glideCounter = 0;
    }
}

namespace
{
    // Catmull-Rom between y0 and y1 at fraction f, from four neighbours.
    inline float cubic (float ym1, float y0, float y1, float y2, float f) noexcept
    {
        const float c1 = 0.5f * (y1 - ym1);
        const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * f + c2) * f + c1) * f + y0;
    }

    // The largest whole number not above x, for |x| well inside the int range,
    // written so that it runs in vector lanes without SSE4.1.
    inline float floorOf (float x) noexcept
    {
        const float t = (float) (int) x;
        return t > x ? t - 1.0f : t;
    }
} // namespace

float BandDelay::readAt (const std::vector<float>& ring, double delay) const noexcept
{
    const double p = (double) writePos - (double) delay;
    const double fl = std::floor (p);
    const int i = (int) fl;
    const float f = (float) (p - fl);

    const float y0 = ring[(size_t) (i & mask)];
    const float y1 = ring[(size_t) ((i + 1) & mask)];

    if (delay < 2.0)
        return y0 + f * (y1 - y0);

    return cubic (ring[(size_t) ((i - 1) & mask)], y0, y1, ring[(size_t) ((i + 2) & mask)], f);
}

float BandDelay::readShifted (const std::vector<float>& ring, double delay, double minimum, float offset) const noexcept
{
    // Without an offset this is the plain read, bit for bit.
    if (offset == 0.0f)
        return readAt (ring, std::max (delay, minimum));

    // A moved read beyond the line, or into its linear range, is held there.
    const double moved = delay + (double) offset;
    if (moved < std::max (minimum, 2.0) || moved > (double) maxDelay())
        return readAt (ring, std::clamp (moved, minimum, (double) maxDelay()));

    // The whole samples of the delay are counted apart from the small
    // fraction the offset adds, which stays exact in single precision.
    const double whole = std::floor (delay);
    const float q = (float) (whole - delay) - offset;
    const float k = floorOf (q);
    const int i = writePos - (int) whole + (int) k;
    return cubic (ring[(size_t) ((i - 1) & mask)], ring[(size_t) (i & mask)], ring[(size_t) ((i + 1) & mask)],
                  ring[(size_t) ((i + 2) & mask)], q - k);
}

float BandDelay::tap (const std::vector<float>& ring, float minimum, float crossfadePosition, float offset) const noexcept
{
    const float a = readShifted (ring, delayA, (double) minimum, offset);

    if (crossfadePosition <= 0.0f)
        return a;

    const float b = readShifted (ring, delayB, (double) minimum, offset);
    return a + crossfadePosition * (b - a);
}

float BandDelay::outputTap (const std::vector<float>& ring, float crossfadePosition, float offset) const noexcept
{
    const auto advance = (double) outputAdvance;
    const float a = readShifted (ring, delayA - advance, 0.0, offset);

    if (crossfadePosition <= 0.0f)
        return a;

    const float b = readShifted (ring, delayB - advance, 0.0, offset);
    return a + crossfadePosition * (b - a);
}

void BandDelay::moveDelay() noexcept
{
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

        currentDelay = delayA;
        glideCounter = 0;
    }
    else
    {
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

        // Each sample's position is taken from the glide's start, not summed
        // step by step, so rounding cannot build up along the way.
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

inline void BandDelay::write (float* ringL, float* ringR, float inLeft, float inRight, float tapL, float tapR,
                              float k) const noexcept
{
    // Ping-pong feeds the mono sum into the left ring only and crosses the
    // feedback, so echoes alternate sides.
    const float inL = pingPong ? 0.5f * (inLeft + inRight) : inLeft;
    const float inR = pingPong ? 0.0f : inRight;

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

inline void BandDelay::writeBlended (float* ringL, float* ringR, float inLeft, float inRight, float tapL, float tapR,
                                     float k, float amount) const noexcept
{
    const float inL = inLeft + amount * (0.5f * (inLeft + inRight) - inLeft);
    const float inR = inRight - amount * inRight;

    if (k > 0.0f)
    {
        const float plainL = feedbackOf (tapL), plainR = feedbackOf (tapR);
        ringL[writePos] = (plainL + amount * (plainR - plainL)) * k + inL;
        ringR[writePos] = (plainR + amount * (plainL - plainR)) * k + inR;
    }
    else
    {
        ringL[writePos] = inL;
        ringR[writePos] = inR;
    }
}

void BandDelay::setPingPong (bool on, int fadeLength) noexcept
{
    if (on == pingPong)
        return;
    pingPong = on;
    pingPongAmount.setTarget (on ? 1.0f : 0.0f, fresh ? 0 : fadeLength);
}

void BandDelay::setLoopFollowsOffsets (bool follows, int fadeLength) noexcept
{
    loopFollows = follows;
    loopOffsetShare.setTarget (follows ? 1.0f : 0.0f, fresh ? 0 : fadeLength);
}

bool BandDelay::isStill() const noexcept
{
    // Nothing will move during the block: no glide or cross-fade is running or
    // about to start.
    return crossfadeMode ? (! crossfading && targetDelay == delayA && currentDelay == delayA && glideCounter == 0)
                         : (glideCounter == 0 && currentDelay == targetDelay && delayA == currentDelay && ! crossfading);
}

bool BandDelay::isSteadyAtWholeSample() const noexcept
{
    // A still delay of a whole number of samples no shorter than the minimum:
    // every read lands exactly on a stored sample.
    return isStill() && delayA >= (double) minDelay && delayA == std::floor (delayA);
}

namespace
{
    // One stretch of a steady line, where neither the read nor the write
    // position wraps and nothing read was written in the same stretch: each
    // sample's tap is read from `taps`, the input plus the fed-back tap is
    // stored at `store`, and the output read from `outs` (the taps themselves
    // unless the output is read ahead) replaces the input. Exactly the
    // arithmetic of write(), sample by sample, so it runs in vector lanes.
    VANTREL_SIMD_CLONES
    void steadyStretch (const float* __restrict tapsL, const float* __restrict tapsR, const float* __restrict outsL,
                        const float* __restrict outsR, float* __restrict storeL, float* __restrict storeR,
                        float* __restrict left, float* __restrict right, const float* __restrict k, int n,
                        bool pingPong) noexcept
    {
        if (pingPong)
        {
            for (int s = 0; s < n; ++s)
            {
                const float tapL = tapsL[s], tapR = tapsR[s];
                const float inL = 0.5f * (left[s] + right[s]);
                const float fedL = feedbackOf (tapR) * k[s] + inL;
                const float fedR = feedbackOf (tapL) * k[s] + 0.0f;
                storeL[s] = k[s] > 0.0f ? fedL : inL;
                storeR[s] = k[s] > 0.0f ? fedR : 0.0f;
                left[s] = outsL[s];
                right[s] = outsR[s];
            }
        }
        else
        {
            for (int s = 0; s < n; ++s)
            {
                const float tapL = tapsL[s], tapR = tapsR[s];
                const float inL = left[s], inR = right[s];
                const float fedL = feedbackOf (tapL) * k[s] + inL;
                const float fedR = feedbackOf (tapR) * k[s] + inR;
                storeL[s] = k[s] > 0.0f ? fedL : inL;
                storeR[s] = k[s] > 0.0f ? fedR : inR;
                left[s] = outsL[s];
                right[s] = outsR[s];
            }
        }
    }
} // namespace

void BandDelay::processSteady (float* left, float* right, int n, const float* k) noexcept
{
    // The interpolated read at a fractional position of zero is the stored
    // sample itself, so this is the general loop below without interpolation,
    // cut into stretches that can run in vector lanes.
    float* ringL = buffers[0].data();
    float* ringR = buffers[1].data();
    const int delay = (int) delayA;
    const int outputDelay = delay - outputAdvance;
    const int size = mask + 1;
    const int longest = std::min (outputDelay, size - delay);

    for (int s = 0; s < n;)
    {
        const int readPos = (writePos - delay) & mask;
        const int outputPos = (writePos - outputDelay) & mask;
        const int length = std::min ({ n - s, longest, size - readPos, size - outputPos, size - writePos });
        steadyStretch (ringL + readPos, ringR + readPos, ringL + outputPos, ringR + outputPos, ringL + writePos,
                       ringR + writePos, left + s, right + s, k + s, length, pingPong);
        writePos = (writePos + length) & mask;
        s += length;
    }
}

void BandDelay::processMoving (float* left, float* right, int n, const float* k, const float* offsets,
                               const float* pingPongAmounts, float* plainL, float* plainR, const float* loopShares) noexcept
{
    auto& ringL = buffers[0];
    auto& ringR = buffers[1];

    for (int s = 0; s < n; ++s)
    {
        moveDelay();

        const float position = crossfading ? crossfadePos : 0.0f;
        const float offL = offsets != nullptr ? offsets[s] : 0.0f;
        const float offR = -offL;
        float tapL = tap (ringL, minDelay, position, offL);
        float tapR = tap (ringR, minDelay, position, offR);
        // The moved reads are what is heard; what is fed back may stay at
        // the line's own delay (see setLoopFollowsOffsets).
        const float heardL = tapL, heardR = tapR;
        if (loopShares != nullptr && loopShares[s] < 1.0f)
        {
            const float stillL = tap (ringL, minDelay, position), stillR = tap (ringR, minDelay, position);
            tapL = stillL + loopShares[s] * (heardL - stillL);
            tapR = stillR + loopShares[s] * (heardR - stillR);
        }

        // Between the two routings the write blends them; once the fade has
        // landed it is the plain write of the new one.
        if (pingPongAmounts != nullptr && pingPongAmounts[s] > 0.0f && pingPongAmounts[s] < 1.0f)
            writeBlended (ringL.data(), ringR.data(), left[s], right[s], tapL, tapR, k[s], pingPongAmounts[s]);
        else
            write (ringL.data(), ringR.data(), left[s], right[s], tapL, tapR, k[s]);

        // Delays shorter than one sample read what was just written.
        const double readDelay = crossfading ? delayB : delayA;
        const bool tapsAreOutput = std::min (currentDelay, readDelay) >= (double) minDelay;
        if (plainL != nullptr)
        {
            plainL[s] = tapsAreOutput ? heardL : tap (ringL, 0.0f, position, offL);
            plainR[s] = tapsAreOutput ? heardR : tap (ringR, 0.0f, position, offR);
        }
        if (outputAdvance > 0)
        {
            left[s] = outputTap (ringL, position, offL);
            right[s] = outputTap (ringR, position, offR);
        }
        else if (tapsAreOutput)
        {
            left[s] = heardL;
            right[s] = heardR;
        }
        else
        {
            left[s] = tap (ringL, 0.0f, position, offL);
            right[s] = tap (ringR, 0.0f, position, offR);
        }

        writePos = (writePos + 1) & mask;
    }
}

namespace
{
    // Where each moved read of a piece falls, as readShifted finds it: the
    // read's whole-sample step k[s] against the line's whole delay, and its
    // fraction f[s], for a channel whose offsets are sign x offsets[s].
    VANTREL_SIMD_CLONES
    void placeReads (float fractionOfDelay, const float* __restrict offsets, float sign, float* __restrict k,
                     float* __restrict f, int n) noexcept
    {
        for (int s = 0; s < n; ++s)
        {
            const float q = fractionOfDelay - sign * offsets[s];
            const float t = (float) (int) q;
            k[s] = t > q ? t - 1.0f : t;
            f[s] = q - k[s];
        }
    }

    // Whether x[0..n) never steps against direction (+1: never falls, -1:
    // never rises) from one element to the next.
    VANTREL_SIMD_CLONES
    bool steps (const float* __restrict x, float direction, int n) noexcept
    {
        int against = 0;
        for (int i = 0; i + 1 < n; ++i)
            against += (x[i + 1] - x[i]) * direction < 0.0f ? 1 : 0;
        return against == 0;
    }

    // Cubic reads of consecutive samples: out[j] between from[j + 1] and
    // from[j + 2] at f[j]. Contiguous, so it runs in vector lanes.
    VANTREL_SIMD_CLONES
    void cubicRun (const float* __restrict from, const float* __restrict f, float* __restrict out, int n) noexcept
    {
        for (int j = 0; j < n; ++j)
            out[j] = cubic (from[j], from[j + 1], from[j + 2], from[j + 3], f[j]);
    }

    // The moved reads of one channel over a piece (at most 256 samples):
    // sample s reads at delay + sign x offsets[s] before the write position
    // start + s, exactly as readShifted does, for reads that all lie in the
    // line's cubic range. The whole-sample step changes only now and then,
    // so the reads go in runs of consecutive samples.
    void movedTaps (const float* ring, int mask, int start, double delay, const float* offsets, float sign,
                    float* taps, int n) noexcept
    {
        float k[256], f[256];
        const double whole = std::floor (delay);
        placeReads ((float) (whole - delay), offsets, sign, k, f, n);
        const int first = start - (int) whole;
        // Over most pieces the swing only rises or only falls, so the steps
        // are in order, one run when the first equals the last, and each
        // run's end is found by bisection.
        const float direction = k[n - 1] >= k[0] ? 1.0f : -1.0f;
        const bool inOrder = steps (k, direction, n);
        const bool oneRun = inOrder && k[n - 1] == k[0];
        const bool ordered = inOrder && ! oneRun;
        for (int s = 0; s < n;)
        {
            // The run goes on while the step stays; whole stretches of 16
            // are compared at once.
            int end = oneRun ? n : s + 1;
            if (ordered)
                end = (int) ((direction > 0.0f ? std::upper_bound (k + s, k + n, k[s])
                                               : std::upper_bound (k + s, k + n, k[s], std::greater<float>()))
                             - k);
            else
                while (end < n)
                {
                    if (end + 16 <= n)
                    {
                        int differ = 0;
                        for (int j = 0; j < 16; ++j)
                            differ |= k[end + j] != k[s] ? 1 : 0;
                        if (differ == 0)
                        {
                            end += 16;
                            continue;
                        }
                    }
                    if (k[end] != k[s])
                        break;
                    ++end;
                }
            const int from = (first + s + (int) k[s] - 1) & mask; // the first run's ym1
            if (from + (end - s) + 3 <= mask)
            {
                cubicRun (ring + from, f + s, taps + s, end - s);
            }
            else
            {
                for (int j = s; j < end; ++j)
                {
                    const int i = first + j + (int) k[j];
                    taps[j] = cubic (ring[(i - 1) & mask], ring[i & mask], ring[(i + 1) & mask], ring[(i + 2) & mask], f[j]);
                }
            }
            s = end;
        }
    }

} // namespace

bool BandDelay::readsReachBeforePiece (float largestOffset, int n) const noexcept
{
    // Every read of the piece, with its interpolation's neighbours, lies in
    // what was written before the piece began and inside the line.
    if (! isStill() || crossfading)
        return false;
    const double swing = (double) largestOffset;
    const double shortest = delayA - (double) outputAdvance - swing;
    return shortest >= (double) n + 3.0 && delayA + swing <= (double) maxDelay();
}

void BandDelay::processModulated (float* left, float* right, int n, const float* k, const float* offsets,
                                  bool loopFollowsOffsets) noexcept
{
    float tapsL[pieceLength], tapsR[pieceLength], outsL[pieceLength], outsR[pieceLength];
    float* ringL = buffers[0].data();
    float* ringR = buffers[1].data();

    // The fed-back taps, moved or at the line's own delay.
    static constexpr float still[pieceLength] {};
    const float* loopOffsets = loopFollowsOffsets ? offsets : still;
    movedTaps (ringL, mask, writePos, delayA, loopOffsets, 1.0f, tapsL, n);
    movedTaps (ringR, mask, writePos, delayA, loopOffsets, -1.0f, tapsR, n);
    const float* readL = tapsL;
    const float* readR = tapsR;
    if (outputAdvance > 0 || ! loopFollowsOffsets)
    {
        const double outputDelay = delayA - (double) outputAdvance;
        movedTaps (ringL, mask, writePos, outputDelay, offsets, 1.0f, outsL, n);
        movedTaps (ringR, mask, writePos, outputDelay, offsets, -1.0f, outsR, n);
        readL = outsL;
        readR = outsR;
    }

    // Written as the steady line writes, in stretches that do not wrap.
    for (int s = 0; s < n;)
    {
        const int length = std::min (n - s, mask + 1 - writePos);
        steadyStretch (tapsL + s, tapsR + s, readL + s, readR + s, ringL + writePos, ringR + writePos, left + s,
                       right + s, k + s, length, pingPong);
        writePos = (writePos + length) & mask;
        s += length;
    }
}

void BandDelay::storeOnly (const float* left, const float* right, int n) noexcept
{
    // What a line of delay zero without feedback plays is its input: only the
    // ring needs it, for when the delay moves away from zero.
    for (int s = 0; s < n;)
    {
        const int length = std::min (n - s, mask + 1 - writePos);
        std::copy_n (left + s, length, buffers[0].data() + writePos);
        std::copy_n (right + s, length, buffers[1].data() + writePos);
        writePos = (writePos + length) & mask;
        s += length;
    }
}

void BandDelay::process (float* left, float* right, int n, float k) noexcept
{
    settleIfFresh();
    if (k <= 0.0f && ! pingPong && isStill() && delayA == 0.0 && ! pingPongAmount.isRamping() && unadvancedLeft == nullptr
        && feedbackScale == nullptr)
    {
        storeOnly (left, right, n);
        return;
    }

    processInPieces (left, right, n, [k] (float* factors, int length) { std::fill_n (factors, length, k); });
}

void BandDelay::skip (int n) noexcept
{
    settleIfFresh();
    pingPongAmount.skip (n);
    loopOffsetShare.skip (n);
    if (! isStill())
        for (int s = 0; s < n; ++s)
            moveDelay();
    writePos = (writePos + n) & mask;
}

void BandDelay::process (float* left, float* right, int n, LinearRamp& feedback) noexcept
{
    settleIfFresh();
    if (! feedback.isRamping())
    {
        process (left, right, n, feedback.getCurrent());
        return;
    }

    processInPieces (left, right, n, [&feedback] (float* factors, int length)
    {
        for (int i = 0; i < length; ++i)
            factors[i] = feedback.next();
    });
}

void BandDelay::process (float* left, float* right, int n, LinearRamp& feedback, const float* readOffsets,
                         float largestOffset) noexcept
{
    settleIfFresh();
    if (readOffsets == nullptr)
    {
        process (left, right, n, feedback);
        return;
    }

    if (! feedback.isRamping())
    {
        const float k = feedback.getCurrent();
        processInPieces (left, right, n, [k] (float* factors, int length) { std::fill_n (factors, length, k); },
                         readOffsets, largestOffset);
        return;
    }

    processInPieces (left, right, n, [&feedback] (float* factors, int length)
    {
        for (int i = 0; i < length; ++i)
            factors[i] = feedback.next();
    }, readOffsets, largestOffset);
}

template <typename FillFactors>
void BandDelay::processInPieces (float* left, float* right, int n, FillFactors&& fillFactors,
                                 const float* offsets, float largestOffset) noexcept
{
    // Each piece's feedback factors are written out first, so the steady
    // path can read them in vector lanes.
    float factors[pieceLength];
    const bool steady = offsets == nullptr && isSteadyAtWholeSample() && delayA - outputAdvance >= (double) minDelay;
    for (int s = 0; s < n; s += pieceLength)
    {
        const int length = std::min (pieceLength, n - s);
        fillFactors (factors, length);
        if (feedbackScale != nullptr)
            for (int i = 0; i < length; ++i)
                factors[i] *= feedbackScale[s + i];
        // How far the fed-back taps follow the moved reads over the piece.
        float loopShares[pieceLength];
        const bool loopMoves = offsets != nullptr && loopOffsetShare.isRamping();
        for (int i = 0; i < length && loopMoves; ++i)
            loopShares[i] = loopOffsetShare.next();
        const bool loopStill = offsets != nullptr && ! loopMoves && loopOffsetShare.getCurrent() == 0.0f;

        // While ping-pong fades, the unadvanced output is wanted too, or the
        // loop moves between following the offsets and not, the general loop
        // runs: these last a fade's length at a time.
        if (pingPongAmount.isRamping() || unadvancedLeft != nullptr || loopMoves)
        {
            float amounts[pieceLength];
            const bool fading = pingPongAmount.isRamping();
            for (int i = 0; i < length && fading; ++i)
                amounts[i] = pingPongAmount.next();
            if (loopStill)
                std::fill_n (loopShares, length, 0.0f);
            processMoving (left + s, right + s, length, factors, offsets != nullptr ? offsets + s : nullptr,
                           fading ? amounts : nullptr, unadvancedLeft != nullptr ? unadvancedLeft + s : nullptr,
                           unadvancedRight != nullptr ? unadvancedRight + s : nullptr,
                           loopMoves || loopStill ? loopShares : nullptr);
        }
        else if (offsets != nullptr)
        {
            if (readsReachBeforePiece (largestOffset, length))
                processModulated (left + s, right + s, length, factors, offsets + s, ! loopStill);
            else if (loopStill)
            {
                std::fill_n (loopShares, length, 0.0f);
                processMoving (left + s, right + s, length, factors, offsets + s, nullptr, nullptr, nullptr, loopShares);
            }
            else
                processMoving (left + s, right + s, length, factors, offsets + s);
        }
        else if (steady)
            processSteady (left + s, right + s, length, factors);
        else
            processMoving (left + s, right + s, length, factors);
    }
}

} // namespace vantrel
