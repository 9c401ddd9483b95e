#pragma once

#include "dsp/PartitionSchedule.h"
#include "dsp/StereoFft.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vantrel
{

/** Convolves one stereo input with several real kernels of equal length at
    once, with no latency of its own: output sample t of kernel b is
    sum over k of kernel_b[k] x input[t - k].

    The kernels are cut into stages of partitions (see choosePartitionSchedule)
    and run as uniformly partitioned overlap-save convolutions in the
    frequency domain. Each input channel is transformed once per partition and
    its spectrum shared by every kernel; the kernels' partition spectra are
    computed in prepare(). The first stage recomputes the spectrum of the
    partly filled input partition for every block, which is what keeps the
    latency at zero for any block size. A later stage starts at twice its
    partition size, so its result for a finished partition is needed only a
    partition later: the work is spread over that time in slices, one per
    first-stage partition, and queued for the samples it belongs to. No block
    carries a whole large stage at once.

    prepare() allocates and plans; process() and reset() are real-time safe. */
class MultiBandConvolver
{
public:
    MultiBandConvolver();
    ~MultiBandConvolver();

    /** Builds the stages and kernel spectra for kernels of one power-of-two
        length (at least 128) and an expected block size, and clears all
        state. The kernel data is copied. */
    void prepare (const std::vector<std::vector<float>>& kernels, int blockSize);

    /** Clears the input history and every pending output. */
    void reset() noexcept;

    /** Output pointers of one kernel: left, right. */
    using StereoOutput = std::array<float*, 2>;

    /** Convolves n samples of left and right input (the same pointer for mono);
        writes kernel b's left and right output to outputs[b][0] and
        outputs[b][1]. n may be any size, also larger than the prepared block
        size. For a mono input both outputs of a kernel are identical. */
    void process (const float* left, const float* right, int n, const StereoOutput* outputs) noexcept;

private:
    struct Stage;

    void processSegment (const float* left, const float* right, int n, const StereoOutput* outputs, int offset) noexcept;
    void writeHistory (const float* left, const float* right, int n) noexcept;
    void copyHistory (float* destination, int channel, std::int64_t start, int count) const noexcept;
    void transformFrame (Stage& stage, std::int64_t frameStart, int available) noexcept;
    void takePending (float* out, int channelIndex, std::int64_t start, int n) noexcept;
    void queuePending (const float* in, int channelIndex, std::int64_t start, int n) noexcept;
    void finishFirstPartition() noexcept;
    void startLaterStage (Stage& stage) noexcept;
    void runLaterStageSlice (Stage& stage) noexcept;

    int numKernels = 0;
    std::vector<std::unique_ptr<Stage>> stages;

    // The last historyLength input samples per channel (a power of two).
    std::vector<AlignedFloats> history;
    int historyLength = 0;
    std::int64_t samplesDone = 0;

    // Later stages' results, per kernel and channel, queued by output time.
    std::vector<AlignedFloats> pending;
    int pendingLength = 0;

    // Scratch: one time-domain frame per channel and one stereo spectrum,
    // sized for the largest stage.
    std::vector<AlignedFloats> frame;
    AlignedFloats spectrumScratch;
};

} // namespace vantrel
