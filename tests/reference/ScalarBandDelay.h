#pragma once

#include "dsp/LinearRamp.h"

#include <vector>

namespace vantrel::reference
{

/** The band delay line as it was before its steady path was vectorised,
    one sample at a time; the engine's line must stay within 1e-6 of it.

    A stereo circular delay line with a fractional, moving read position.

    The line moves to a new delay either by gliding the read position (a pitch
    bend) or by cross-fading between two read positions (no pitch change), over
    smoothingSamples. Reads are cubic (Catmull-Rom), or linear for delays below
    two samples. Used for every band's echo and for the dry path.

    prepare() allocates; everything else is real-time safe. */
class ScalarBandDelay
{
public:
    /** Highest rate the rings are sized for; prepare holds higher rates to it. */
    static constexpr double maxSampleRate = 768000.0;

    /** Sizes the rings to hold at least 1.1 s at this rate (at most
        maxSampleRate), and at least minimumLength samples, and silences them.
        May allocate: never call from the audio thread. */
    void prepare (double sampleRate, int blockSize, int minimumLength = 0);

    /** Sets the delay, in samples, to move to; clamped to [0, mask - 4]. A
        changed target restarts the glide count. Audio thread, once per block. */
    void setTarget (float delaySamples) noexcept;

    /** Interpolated read of one channel ring at the main read position and,
        when crossfadePosition > 0, blended with the second one. */
    float tap (const std::vector<float>& ring, float minimum, float crossfadePosition, float offset = 0.0f) const noexcept;

    /** Advances the line over n stereo samples in place: moves the delay,
        reads, writes input plus feedback (factor k, 0 for none), handles
        ping-pong. What is fed back is limited to [-1, 1]; a tap that is not
        finite is fed back as silence. Audio thread. */
    void process (float* left, float* right, int n, float k) noexcept;

    /** The same with a feedback factor that moves sample by sample along a
        ramp, which advances by n samples. A ramp at rest gives exactly the
        constant-factor result. Audio thread. */
    void process (float* left, float* right, int n, LinearRamp& feedback) noexcept;

    /** The longest delay the line holds, in samples. */
    float maxDelay() const noexcept { return (float) (mask - 4); }

    /** Turns ping-pong on or off, blending the two routings over fadeLength
        samples (0: at once). */
    void setPingPong (bool on, int fadeLength) noexcept;
    LinearRamp pingPongAmount;
    // While set: the output without the advance goes here too, and what is
    // fed back is scaled sample by sample.
    float* unadvancedLeft = nullptr;
    float* unadvancedRight = nullptr;
    const float* feedbackScale = nullptr;
    /** Whether the fed-back tap follows readOffsets (1) or stays at the
        line's own delay (0), moving between them over fadeLength samples. */
    void setLoopFollowsOffsets (bool follows, int fadeLength) noexcept;
    LinearRamp loopOffsetShare;

    std::vector<std::vector<float>> buffers;
    float minDelay = 1.0f;
    int mask = 0;
    int writePos = 0;
    int smoothingSamples = 0;
    int glideCounter = 0;
    bool crossfadeMode = false;
    bool crossfading = false;
    bool pingPong = false;
    int outputAdvance = 0; // the output is read this many samples ahead of the fed-back tap
    // While set, sample s of the next process() reads the left ring at the
    // delay plus readOffsets[s] and the right ring at the delay minus it.
    const float* readOffsets = nullptr;
    double currentDelay = 0.0;
    double targetDelay = 0.0;
    double delayA = 0.0;
    double delayB = 0.0;
    double glideStart = 0.0;
    int glideLength = 0;
    bool fresh = true;
    float crossfadePos = 0.0f;
    float crossfadeStep = 0.0f;

private:
    /** Stores the input plus the clamped feedback of the taps at writePos. */
    void write (float* ringL, float* ringR, float inLeft, float inRight, float tapL, float tapR, float k) const noexcept;
    bool isSteadyAtWholeSample() const noexcept;
    template <typename Feedback>
    void processSteady (float* left, float* right, int n, Feedback&& feedbackAt) noexcept;
    template <typename Feedback>
    void processMoving (float* left, float* right, int n, Feedback&& feedbackAt) noexcept;
    float readAt (const std::vector<float>& ring, double delay) const noexcept;
    /** The read at a delay (at least minimum) moved by offset samples. */
    float readShifted (const std::vector<float>& ring, double delay, double minimum, float offset) const noexcept;
    void settleIfFresh() noexcept;
    void moveDelay() noexcept;
};

} // namespace vantrel::reference
