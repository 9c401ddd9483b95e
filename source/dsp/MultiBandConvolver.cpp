#include "dsp/MultiBandConvolver.h"

#include "dsp/SpectrumMath.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vantrel
{

struct MultiBandConvolver::Stage
{
    ConvolutionStage layout;
    std::unique_ptr<StereoFft> fft;

    // Per kernel: its partitions' spectra, scaled by 1 / fftSize, in the
    // chunked kernel layout of spectrum::accumulateProducts.
    AlignedFloats kernelSpectra;
    // Ring of the stereo input spectra of the last numPartitions full frames,
    // in the chunked ring layout.
    AlignedFloats inputSpectra;
    int newest = 0;

    // The spectrum of the newest frame: for the first stage the partly filled
    // one. First stage: per kernel, the summed contribution of the older
    // partitions to the current one. Later stages: one stereo accumulator used
    // while the stage runs.
    AlignedFloats current;
    AlignedFloats accumulators;

    // Later stages: the work for one finished input partition is done in
    // `slices` steps, one per first-stage partition, each for a share of the
    // kernels. nextSlice == slices means idle.
    int slices = 1;
    int nextSlice = 0;
    std::int64_t frameEnd = 0;

    int fftSize() const noexcept { return 2 * layout.partitionSize; }
    // Slots per part of a spectrum (StereoFft's layout): half the transform.
    int bins() const noexcept { return layout.partitionSize; }
    int stereoSize() const noexcept { return fft->spectrumSize(); }
    float* kernel (int k) noexcept { return kernelSpectra.get() + (size_t) (k * layout.numPartitions * 2 * bins()); }
    float* accumulator (int k) noexcept { return accumulators.get() + (size_t) (k * stereoSize()); }
    // The slot holding the frame `age` partitions older than the newest.
    int slotOf (int age) const noexcept { return (newest - age + layout.numPartitions) % layout.numPartitions; }
};

MultiBandConvolver::MultiBandConvolver() = default;
MultiBandConvolver::~MultiBandConvolver() = default;

void MultiBandConvolver::prepare (const std::vector<std::vector<float>>& kernels, int blockSize)
{
    numKernels = (int) kernels.size();
    const int kernelLength = numKernels > 0 ? (int) kernels.front().size() : 0;
    assert (kernelLength >= 128 && (kernelLength & (kernelLength - 1)) == 0);

    const auto schedule = choosePartitionSchedule (kernelLength, std::max (1, blockSize), numKernels);
    stages.clear();

    int largestFft = 0, latestStart = 0;
    for (const auto& layout : schedule)
    {
        largestFft = std::max (largestFft, 2 * layout.partitionSize);
        latestStart = std::max (latestStart, layout.tapOffset);
    }

    frame.clear();
    for (int ch = 0; ch < 2; ++ch)
        frame.push_back (allocateFloats ((size_t) largestFft));
    spectrumScratch = allocateFloats ((size_t) (2 * largestFft));

    for (const auto& layout : schedule)
    {
        auto stage = std::make_unique<Stage>();
        stage->layout = layout;
        assert (stage->bins() % spectrum::chunkBins == 0);
        stage->fft = std::make_unique<StereoFft> (stage->fftSize());

        const int parts = layout.numPartitions;
        const int p = layout.partitionSize;
        stage->kernelSpectra = allocateFloats ((size_t) (numKernels * parts * 2 * stage->bins()));
        stage->inputSpectra = allocateFloats ((size_t) (parts * stage->stereoSize()));
        stage->current = allocateFloats ((size_t) stage->stereoSize());
        stage->accumulators = allocateFloats ((size_t) ((layout.tapOffset == 0 ? numKernels : 1) * stage->stereoSize()));
        stage->slices = std::max (1, p / schedule.front().partitionSize);

        // Partition j of kernel k: taps [offset + j p, offset + (j + 1) p),
        // zero-padded to the transform size. Scaling by 1 / fftSize (a power
        // of two, so exact) makes the unnormalised inverse transform unity.
        // Two partitions go through the stereo transform at once.
        const float scale = 1.0f / (float) stage->fftSize();
        const int spectra = numKernels * parts; // spectrum i: kernel i / parts, partition i % parts
        for (int pair = 0; pair < spectra; pair += 2)
        {
            for (int c = 0; c < 2; ++c)
            {
                float* time = frame[(size_t) c].get();
                std::fill (time, time + stage->fftSize(), 0.0f);
                const int i = pair + c;
                if (i < spectra)
                {
                    const float* taps = kernels[(size_t) (i / parts)].data() + layout.tapOffset + (i % parts) * p;
                    for (int t = 0; t < p; ++t)
                        time[t] = taps[t] * scale;
                }
            }

            stage->fft->forward (frame[0].get(), frame[1].get(), spectrumScratch.get());
            for (int c = 0; c < 2 && pair + c < spectra; ++c)
            {
                const int i = pair + c;
                spectrum::storeKernelPartition (stage->kernel (i / parts), parts, i % parts,
                                                spectrumScratch.get() + (size_t) (c * 2 * stage->bins()), stage->bins());
            }
        }

        stages.push_back (std::move (stage));
    }

    historyLength = largestFft;
    history.clear();
    for (int ch = 0; ch < 2; ++ch)
        history.push_back (allocateFloats ((size_t) historyLength));

    // Later stages write at most latestStart samples ahead of the output.
    pendingLength = 1;
    while (pendingLength < 2 * std::max (1, latestStart))
        pendingLength <<= 1;
    pending.clear();
    for (int i = 0; i < 2 * numKernels; ++i)
        pending.push_back (allocateFloats ((size_t) pendingLength));

    reset();
}

void MultiBandConvolver::reset() noexcept
{
    samplesDone = 0;

    for (auto& channel : history)
        std::fill (channel.get(), channel.get() + historyLength, 0.0f);
    for (auto& channel : pending)
        std::fill (channel.get(), channel.get() + pendingLength, 0.0f);

    for (auto& stage : stages)
    {
        const int size = stage->stereoSize();
        std::fill (stage->inputSpectra.get(), stage->inputSpectra.get() + stage->layout.numPartitions * size, 0.0f);
        std::fill (stage->current.get(), stage->current.get() + size, 0.0f);
        const int accumulators = stage->layout.tapOffset == 0 ? numKernels : 1;
        std::fill (stage->accumulators.get(), stage->accumulators.get() + accumulators * size, 0.0f);
        stage->newest = 0;
        stage->nextSlice = stage->slices;
        stage->frameEnd = 0;
    }
}

void MultiBandConvolver::process (const float* left, const float* right, int n, const StereoOutput* outputs) noexcept
{
    if (stages.empty())
        return;

    const int firstSize = stages.front()->layout.partitionSize;

    // Segments never cross a partition boundary of the first stage.
    for (int offset = 0; offset < n;)
    {
        const int room = firstSize - (int) (samplesDone % firstSize);
        const int count = std::min (n - offset, room);
        processSegment (left + offset, right + offset, count, outputs, offset);
        offset += count;
    }

    // The stereo transform takes the two channels through different roundings,
    // so a mono input would come out with channels a few ulps apart: give both
    // the left result.
    if (left == right)
        for (int k = 0; k < numKernels; ++k)
            std::memcpy (outputs[k][1], outputs[k][0], (size_t) n * sizeof (float));
}

void MultiBandConvolver::writeHistory (const float* left, const float* right, int n) noexcept
{
    const float* in[2] = { left, right };
    const int mask = historyLength - 1;

    for (int ch = 0; ch < 2; ++ch)
    {
        const int start = (int) (samplesDone & mask);
        const int first = std::min (n, historyLength - start);
        std::memcpy (history[(size_t) ch].get() + start, in[ch], (size_t) first * sizeof (float));
        std::memcpy (history[(size_t) ch].get(), in[ch] + first, (size_t) (n - first) * sizeof (float));
    }
}

void MultiBandConvolver::copyHistory (float* destination, int channel, std::int64_t start, int count) const noexcept
{
    // Samples before the last reset read as zeros: the history starts zeroed.
    const int mask = historyLength - 1;
    const int from = (int) (start & mask);
    const int first = std::min (count, historyLength - from);
    const float* source = history[(size_t) channel].get();
    std::memcpy (destination, source + from, (size_t) first * sizeof (float));
    std::memcpy (destination + first, source, (size_t) (count - first) * sizeof (float));
}

void MultiBandConvolver::transformFrame (Stage& stage, std::int64_t frameStart, int available) noexcept
{
    // Leaves the frame's stereo spectrum in stage.current.
    for (int ch = 0; ch < 2; ++ch)
    {
        float* time = frame[(size_t) ch].get();
        copyHistory (time, ch, frameStart, available);
        std::fill (time + available, time + stage.fftSize(), 0.0f);
    }
    stage.fft->forward (frame[0].get(), frame[1].get(), stage.current.get());
}

void MultiBandConvolver::takePending (float* out, int channelIndex, std::int64_t start, int n) noexcept
{
    // The queue is a ring: at most two contiguous runs.
    float* queued = pending[(size_t) channelIndex].get();
    const int from = (int) (start & (pendingLength - 1));
    const int first = std::min (n, pendingLength - from);

    for (int i = 0; i < first; ++i)
        out[i] += queued[from + i];
    std::fill (queued + from, queued + from + first, 0.0f);

    for (int i = first; i < n; ++i)
        out[i] += queued[i - first];
    std::fill (queued, queued + (n - first), 0.0f);
}

void MultiBandConvolver::queuePending (const float* in, int channelIndex, std::int64_t start, int n) noexcept
{
    float* queued = pending[(size_t) channelIndex].get();
    const int from = (int) (start & (pendingLength - 1));
    const int first = std::min (n, pendingLength - from);

    for (int i = 0; i < first; ++i)
        queued[from + i] += in[i];
    for (int i = first; i < n; ++i)
        queued[i - first] += in[i];
}

void MultiBandConvolver::processSegment (const float* left, const float* right, int n, const StereoOutput* outputs,
                                         int offset) noexcept
{
    auto& first = *stages.front();
    const int p = first.layout.partitionSize;
    const int position = (int) (samplesDone % p);
    const std::int64_t partitionStart = samplesDone - position;

    writeHistory (left, right, n);

    // The frame is the previous partition plus what there is of this one.
    transformFrame (first, partitionStart - p, p + position + n);

    const bool hasLaterStages = stages.size() > 1;

    for (int k = 0; k < numKernels; ++k)
    {
        spectrum::multiplyAdd (first.accumulator (k), first.current.get(), first.kernel (k), first.layout.numPartitions,
                               spectrumScratch.get(), first.bins());
        first.fft->inverse (spectrumScratch.get(), frame[0].get(), frame[1].get());

        for (int ch = 0; ch < 2; ++ch)
        {
            float* out = outputs[k][(size_t) ch] + offset;
            std::memcpy (out, frame[(size_t) ch].get() + p + position, (size_t) n * sizeof (float));
            if (hasLaterStages)
                takePending (out, 2 * k + ch, samplesDone, n);
        }
    }

    samplesDone += n;

    if (position + n == p)
    {
        finishFirstPartition();

        for (size_t s = 1; s < stages.size(); ++s)
        {
            auto& stage = *stages[s];
            if (samplesDone % stage.layout.partitionSize == 0)
                startLaterStage (stage);
            if (stage.nextSlice < stage.slices)
                runLaterStageSlice (stage);
        }
    }
}

void MultiBandConvolver::finishFirstPartition() noexcept
{
    // The partly filled frame is now complete: it joins the ring, and the
    // older partitions' contribution to the next partition is summed once.
    auto& first = *stages.front();
    const int parts = first.layout.numPartitions;

    first.newest = (first.newest + 1) % parts;
    spectrum::storeInRing (first.inputSpectra.get(), parts, first.newest, first.current.get(), first.bins());

    for (int k = 0; k < numKernels; ++k)
        spectrum::accumulateProducts (first.accumulator (k), first.inputSpectra.get(), parts, first.slotOf (0),
                                      first.kernel (k), parts, 1, parts - 1, first.bins());
}

void MultiBandConvolver::startLaterStage (Stage& stage) noexcept
{
    const int p = stage.layout.partitionSize;
    transformFrame (stage, samplesDone - 2 * p, 2 * p);
    stage.newest = (stage.newest + 1) % stage.layout.numPartitions;
    spectrum::storeInRing (stage.inputSpectra.get(), stage.layout.numPartitions, stage.newest, stage.current.get(),
                           stage.bins());
    stage.frameEnd = samplesDone;
    stage.nextSlice = 0;
}

void MultiBandConvolver::runLaterStageSlice (Stage& stage) noexcept
{
    const int p = stage.layout.partitionSize;
    const int parts = stage.layout.numPartitions;

    // This slice's share of the kernels.
    const int slice = stage.nextSlice++;
    const int firstKernel = slice * numKernels / stage.slices;
    const int endKernel = (slice + 1) * numKernels / stage.slices;

    // The stage's output for the partition that ended at frameEnd belongs
    // tapOffset = 2p samples later, from frameEnd + p on; the last slice runs
    // at frameEnd + p - (first partition size), so it is always in time.
    const std::int64_t destination = stage.frameEnd - p + stage.layout.tapOffset;

    float* acc = stage.accumulator (0);

    for (int k = firstKernel; k < endKernel; ++k)
    {
        // stage.current still holds the newest frame's spectrum.
        spectrum::accumulateProducts (acc, stage.inputSpectra.get(), parts, stage.slotOf (1), stage.kernel (k), parts, 1,
                                      parts - 1, stage.bins());
        spectrum::multiplyAdd (acc, stage.current.get(), stage.kernel (k), parts, spectrumScratch.get(), stage.bins());
        stage.fft->inverse (spectrumScratch.get(), frame[0].get(), frame[1].get());

        for (int ch = 0; ch < 2; ++ch)
            queuePending (frame[(size_t) ch].get() + p, 2 * k + ch, destination, p);
    }
}

} // namespace vantrel
