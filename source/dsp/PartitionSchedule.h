#pragma once

#include <vector>

namespace vantrel
{

/** One stage of a non-uniformly partitioned convolution: kernel taps
    [tapOffset, tapOffset + partitionSize x numPartitions) run as
    numPartitions partitions of partitionSize taps, each through a transform of
    twice that size. */
struct ConvolutionStage
{
    int partitionSize = 0;
    int numPartitions = 0;
    int tapOffset = 0;
};

/** How a kernel of a given length is cut into stages.

    The first stage starts at tap 0 and uses the smallest partitions; it is
    recomputed for every block, so the convolution adds no latency. Every later
    stage of partition size p starts at tap 2p: its output for an input
    partition that has just finished is first needed p samples later, so its
    work can be spread over the next p samples in slices instead of landing
    in one block. Small partitions keep the per-block work low; large ones
    need far fewer multiplications per sample. The schedule with the lowest
    estimated cost for the block size is chosen. */
std::vector<ConvolutionStage> choosePartitionSchedule (int kernelLength, int blockSize, int numKernels);

} // namespace vantrel
