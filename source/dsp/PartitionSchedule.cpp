#include "dsp/PartitionSchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel
{
namespace
{
    // Relative costs, measured with StereoFft (FFTW's single-precision
    // complex transforms) and the spectrum loops on an x86-64 machine with
    // AVX-512: one stereo transform of size M costs about fftCost x M log2 M,
    // one stereo multiply-accumulate of a partition about macCost x bins.
    constexpr double fftCost = 0.32;
    constexpr double macCost = 0.65;

    constexpr int smallestPartition = 64;
    constexpr int largestFirstPartition = 4096;

    double transformCost (int size) noexcept
    {
        return fftCost * size * std::log2 ((double) size);
    }

    double macCostFor (int partitionSize) noexcept
    {
        return macCost * partitionSize;
    }

    // Builds the stages for a first partition size and the sizes of the
    // later stages (increasing), for a kernel of `length` taps. A later stage
    // of partition size p starts at tap 2p.
    std::vector<ConvolutionStage> makeStages (int length, int first, const std::vector<int>& later)
    {
        std::vector<ConvolutionStage> stages;
        const int firstEnd = later.empty() ? length : 2 * later.front();
        stages.push_back ({ first, firstEnd / first, 0 });

        for (size_t i = 0; i < later.size(); ++i)
        {
            const int p = later[i];
            const int end = i + 1 < later.size() ? 2 * later[i + 1] : length;
            stages.push_back ({ p, (end - 2 * p) / p, 2 * p });
        }
        return stages;
    }

    // Estimated CPU time per sample of a schedule.
    double estimatedScheduleCost (const std::vector<ConvolutionStage>& stages, int blockSize, int numKernels)
    {
        double cost = 0.0;

        for (size_t s = 0; s < stages.size(); ++s)
        {
            const auto& stage = stages[s];
            const int p = stage.partitionSize;
            const int m = 2 * p;

            // Per computation: one stereo forward transform shared by all
            // kernels, and one stereo inverse transform per kernel.
            const double perRun = (1.0 + numKernels) * transformCost (m);

            if (s == 0)
            {
                // Recomputed for every block that falls inside a partition, with
                // one partition's multiply; the older partitions once per partition.
                const int chunk = std::max (1, std::min (blockSize, p));
                cost += (perRun + numKernels * macCostFor (p)) / chunk;
                cost += numKernels * (stage.numPartitions - 1) * macCostFor (p) / p;
            }
            else
            {
                // Spread over the partition's time, but the same work in total.
                cost += (perRun + numKernels * stage.numPartitions * macCostFor (p)) / p;
            }
        }
        return cost;
    }
} // namespace

std::vector<ConvolutionStage> choosePartitionSchedule (int kernelLength, int blockSize, int numKernels)
{
    std::vector<ConvolutionStage> best;
    double bestCost = std::numeric_limits<double>::max();

    for (int first = smallestPartition; first <= std::min (largestFirstPartition, kernelLength); first *= 2)
    {
        // Candidate later-stage sizes: powers of two above the first size,
        // up to a quarter of the kernel (a stage starts at twice its size and
        // needs at least one partition).
        std::vector<int> sizes;
        for (int p = first * 2; p <= kernelLength / 4; p *= 2)
            sizes.push_back (p);

        const unsigned combinations = 1u << sizes.size();
        for (unsigned mask = 0; mask < combinations; ++mask)
        {
            std::vector<int> later;
            for (size_t i = 0; i < sizes.size(); ++i)
                if ((mask >> i) & 1u)
                    later.push_back (sizes[i]);

            auto stages = makeStages (kernelLength, first, later);
            const double cost = estimatedScheduleCost (stages, blockSize, numKernels);
            if (cost < bestCost)
            {
                bestCost = cost;
                best = std::move (stages);
            }
        }
    }
    return best;
}

} // namespace vantrel
