#pragma once

#include <array>
#include <vector>

namespace vantrel
{

/** The saturation curve on both channels without aliasing: the signal is
    raised to eight times the host rate in three steps of two, shaped by the
    curve there, and brought back down in three steps of two.

    Every filter is a linear-phase FIR, designed in prepare() relative to the
    host rate (so the design, and the latency, are the same at every rate
    from about 47.6 kHz up), and run in polyphase form: no products with the zeros between upsampled
    samples, no outputs that decimation would drop. The first step up is a
    half-band passing up to the band's edge; the last step down is a full
    low-pass, passing to the edge and stopping from 0.5, so that nothing
    above the host Nyquist frequency folds back. The edge is 0.41 of the
    host rate from about 47.6 kHz up, and below that as much more as passing
    20 kHz needs (0.455 at 44.1 kHz). The steps in between are
    short half-bands. The whole chain's delay is padded to a whole number of
    host samples, latency().

    prepare() allocates; everything else is real-time safe. */
class OversampledSaturator
{
public:
    /** The factor of the curve's rate over the host rate. */
    static constexpr int factor = 8;

    /** Designs the filters and sizes the buffers for blocks of up to
        maximumBlockSize samples, and silences them. May allocate: never call
        from the audio thread. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Silences every filter's history. */
    void reset() noexcept;

    /** Saturates n samples of each channel in place, n <= maximumBlockSize,
        delayed by latency() samples. Audio thread. */
    void process (float* left, float* right, int n) noexcept;

    /** The delay of process(), in host samples. */
    int latency() const noexcept { return latencySamples; }

    /** One term of a polyphase FIR: gain * (in[first + i] + in[second + i]),
        or gain * in[first + i] alone when second is negative. A symmetric
        filter's equal taps come in pairs, halving the products. */
    struct Tap
    {
        int first = 0;
        int second = -1;
        float gain = 0.0f;
    };

private:
    /** One step of two, up or down. An up step has a list of taps per output
        phase (even and odd samples at the higher rate), reading the input
        stream; a down step has one list, reading the even and the odd input
        samples, kept as two streams stride floats apart. Both keep `history`
        past input samples before the new ones in each stream. */
    struct Step
    {
        std::array<std::vector<Tap>, 2> taps;
        int history = 0;
        int stride = 0;
        int length = 0;
    };

    /** Each channel's input streams, history first. */
    struct Channel
    {
        std::array<std::vector<float>, 6> streams;
    };

    /** Runs one channel through the chain, n <= blockLength samples. */
    void processChannel (Channel& channel, float* x, int n) noexcept;

    // Steps 0 to 2 go up (1x to 2x, 2x to 4x, 4x to 8x), 3 to 5 down (8x to
    // 4x, 4x to 2x, 2x to 1x).
    std::array<Step, 6> steps;
    std::array<Channel, 2> channels;
    std::vector<float> scratch;
    int blockLength = 0;
    int latencySamples = 0;
};

} // namespace vantrel
