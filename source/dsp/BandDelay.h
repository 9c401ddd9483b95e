#pragma once

#include "dsp/LinearRamp.h"

#include <vector>

namespace vantrel
{

/** A stereo circular delay line with a fractional, moving read position.

    The line moves to a new delay either by gliding the read position (a pitch
    bend) or by cross-fading between two read positions (no pitch change), over
    smoothingSamples. Reads are cubic (Catmull-Rom), or linear for delays below
    two samples. Used for every band's echo and for the dry path.

    prepare() allocates; everything else is real-time safe. */
class BandDelay
{
public:
    /** Highest rate the rings are sized for; prepare holds higher rates to it. */
    static constexpr double maxSampleRate = 768000.0;

    /** Sizes the rings to hold at least 1.1 s at this rate (at most
        maxSampleRate), and at least minimumLength samples, and silences them.
        May allocate: never call from the audio thread. */
    void prepare (double sampleRate, int blockSize, int minimumLength = 0);

    /** Silences the rings and starts over as prepare() leaves the line: the
        next target applies at once. Allocates nothing. */
    void reset() noexcept;

    /** Sets the delay, in samples, to move to; clamped to [0, mask - 4]. A
        changed target restarts the glide count. The first target a line
        plays after prepare() applies at once: a fresh line has no earlier
        delay to move from. Audio thread, once per block. */
    void setTarget (float delaySamples) noexcept;

    /** Interpolated read of one channel ring at the main read position and,
        when crossfadePosition > 0, blended with the second one; both
        positions moved back by offset samples (a longer delay), within the
        line (see readShifted). */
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

    /** The same with the reads moved sample by sample: the left channel
        reads at the delay plus readOffsets[i] samples and the right channel at
        the delay minus it, for the output and the fed-back tap alike; the
        write stays where it is. No offset is larger than largestOffset in
        magnitude. Audio thread. */
    void process (float* left, float* right, int n, LinearRamp& feedback, const float* readOffsets,
                  float largestOffset) noexcept;

    /** Turns ping-pong on or off. With a fade length above 0 the line's
        input and feedback routing move from the old way to the new one over
        that many samples (both run, blended), so echoes that are ringing do
        not step; with 0 the change is at once. Audio thread. */
    void setPingPong (bool on, int fadeLength) noexcept;

    /** While set (non-null), process() also writes the output the line
        would give without its output advance (the fed-back tap, as a line
        with outputAdvance 0 plays it) to these two buffers of n samples. For
        a stage that cross-fades between playing the line with and without
        the advance. */
    float* unadvancedLeft = nullptr;
    float* unadvancedRight = nullptr;

    /** Whether the tap that is fed back follows the read offsets (the
        modulation) or stays at the line's own delay, moving between the two
        over fadeLength samples. The output follows the offsets either way.
        A loop that is fed back at unity (freeze) reads at its own delay, at
        whole samples, so that the interpolation of the moved reads does not
        dull it a little more on every pass. Audio thread. */
    void setLoopFollowsOffsets (bool follows, int fadeLength) noexcept;

    /** While set (non-null), what process() feeds back over its n samples
        is scaled by these factors, sample by sample, on top of the feedback
        factor. With the input scaled the same way, the line's writes fade:
        for a line that fades out of playing, or back in. */
    const float* feedbackScale = nullptr;

    /** Moves the line on by n samples without reading or writing: the write
        position advances and the delay glides or fades as it would while
        playing. For a line that holds only silence. Audio thread. */
    void skip (int n) noexcept;

    /** The longest delay the line holds, in samples. */
    float maxDelay() const noexcept { return (float) (mask - 4); }

    std::vector<std::vector<float>> buffers;
    float minDelay = 1.0f;
    int mask = 0;
    int writePos = 0;
    int smoothingSamples = 0;
    int glideCounter = 0;
    bool crossfadeMode = false;
    bool crossfading = false;
    bool pingPong = false;
    // Samples by which the output is read ahead of the tap that is fed back
    // (the output's delay is the line's delay less this, at least 0). A stage
    // after the line that delays the echoes by this many samples then still
    // plays every echo at the line's delay, and the repeats keep their spacing.
    int outputAdvance = 0;
    // Delays are held in double precision: at the longest delays a float's
    // step is a sizeable part of a sample, too coarse for a glide's path.
    double currentDelay = 0.0;
    double targetDelay = 0.0;
    double delayA = 0.0;
    double delayB = 0.0;
    // A glide runs from glideStart to targetDelay in glideLength samples;
    // glideCounter counts the samples left.
    double glideStart = 0.0;
    int glideLength = 0;
    float crossfadePos = 0.0f;
    float crossfadeStep = 0.0f;
    // True from prepare() until the first sample is processed.
    bool fresh = true;

private:
    /** Feedback factors are handled in pieces of this many samples. */
    static constexpr int pieceLength = 256;

    /** Stores the input plus the clamped feedback of the taps at writePos. */
    void write (float* ringL, float* ringR, float inLeft, float inRight, float tapL, float tapR, float k) const noexcept;
    /** The same with the ping-pong routing blended in by amount (0 plain, 1 ping-pong). */
    void writeBlended (float* ringL, float* ringR, float inLeft, float inRight, float tapL, float tapR, float k,
                       float amount) const noexcept;
    /** Ping-pong's share while it fades in or out. */
    LinearRamp pingPongAmount;
    /** How far the fed-back tap follows the read offsets: 1 all the way, 0 not at all. */
    LinearRamp loopOffsetShare;
    bool loopFollows = true;
    bool isStill() const noexcept;
    bool isSteadyAtWholeSample() const noexcept;
    /** A still line at a whole-sample delay: reads stored samples in stretches. */
    void processSteady (float* left, float* right, int n, const float* k) noexcept;
    /** The general line: moves the delay and interpolates, sample by sample,
        with the reads moved by offsets (left +, right -) unless null. */
    void processMoving (float* left, float* right, int n, const float* k, const float* offsets = nullptr,
                        const float* pingPongAmounts = nullptr, float* plainL = nullptr, float* plainR = nullptr,
                        const float* loopShares = nullptr) noexcept;
    /** A still line whose moved reads all reach back before the piece:
        every tap is read first, in vector lanes, then written as the steady
        line writes. The same arithmetic as processMoving. */
    void processModulated (float* left, float* right, int n, const float* k, const float* offsets,
                           bool loopFollowsOffsets = true) noexcept;
    /** True when processModulated may run n samples with offsets no larger than largestOffset. */
    bool readsReachBeforePiece (float largestOffset, int n) const noexcept;
    /** Runs n samples in pieces, each with its feedback factors filled in
        by fillFactors (factors, length) first; reads moved by offsets unless null. */
    template <typename FillFactors>
    void processInPieces (float* left, float* right, int n, FillFactors&& fillFactors,
                          const float* offsets = nullptr, float largestOffset = 0.0f) noexcept;
    /** A still line at delay zero without feedback: stores the input only. */
    void storeOnly (const float* left, const float* right, int n) noexcept;
    float readAt (const std::vector<float>& ring, double delay) const noexcept;
    /** The output read of a line with an output advance, after the write. */
    float outputTap (const std::vector<float>& ring, float crossfadePosition, float offset = 0.0f) const noexcept;
    /** The read at a delay (at least minimum) moved by offset samples: the
        plain read for offset 0; otherwise cubic, with the offset's fraction
        kept in single precision against the delay's whole samples, and held
        within the line's cubic range. */
    float readShifted (const std::vector<float>& ring, double delay, double minimum, float offset) const noexcept;
    /** A fresh line starts at its target, with nothing moving. */
    void settleIfFresh() noexcept;
    void moveDelay() noexcept;
};

} // namespace vantrel
