#include "dsp/LinearPhaseKernels.h"

#include "dsp/Splitter.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace vantrel
{
namespace
{
    // Half the width of each crossover, in octaves.
    constexpr double transitionHalfWidth = 0.1452927303896955;
    constexpr double transitionWidth = 0.290585460779391;
    constexpr double pi = 3.141592653589793;

    // Raised-cosine ramp from 0 to 1 across an edge on a log2 axis.
    double ramp (double f, double edge) noexcept
    {
        if (f <= 0.0)
            return 0.0;

        const double octaves = std::log2 (f / edge);
        if (octaves <= -transitionHalfWidth)
            return 0.0;
        if (octaves >= transitionHalfWidth)
            return 1.0;
        return 0.5 - 0.5 * std::cos (pi * (octaves + transitionHalfWidth) / transitionWidth);
    }

    int kernelOrder (double sampleRate) noexcept
    {
        return 13 + (sampleRate > 50000.0 ? 1 : 0) + (sampleRate > 100000.0 ? 1 : 0);
    }
} // namespace

int linearPhaseKernelLength (double sampleRate) noexcept
{
    return 1 << kernelOrder (sampleRate);
}

double linearPhaseBandMagnitude (int band, double frequency) noexcept
{
    const double lower = band == 0 ? 1.0 : ramp (frequency, bandEdge (band));
    const double upper = band == numBands - 1 ? 0.0 : ramp (frequency, bandEdge (band + 1));
    return lower - upper;
}

std::array<std::vector<float>, 16> designLinearPhaseKernels (double sampleRate)
{
    const int order = kernelOrder (sampleRate);
    const int n = 1 << order;
    const int half = n / 2;

    std::array<std::vector<float>, 16> kernels;
    std::vector<float> spectrum ((size_t) (2 * n));

    {
        juce::dsp::FFT fft (order);

        for (int b = 0; b < numBands; ++b)
        {
            std::fill (spectrum.begin(), spectrum.end(), 0.0f);
            spectrum[0] = (float) linearPhaseBandMagnitude (b, 0.0);

            // A real, even spectrum: the inverse is the zero-phase response.
            for (int k = 1; k <= half; ++k)
            {
                const double f = k * sampleRate / n;
                const float v = (float) linearPhaseBandMagnitude (b, f);
                spectrum[(size_t) (2 * k)] = v;
                if (k < half)
                    spectrum[(size_t) (2 * (n - k))] = v;
            }

            fft.performRealOnlyInverseTransform (spectrum.data());

            // Shift the centre to n/2 (linear phase) and apply a periodic Hann window.
            auto& kernel = kernels[(size_t) b];
            kernel.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                const float window = 0.5f - 0.5f * std::cos (6.2831855f * (float) i / (float) n);
                kernel[(size_t) i] = window * spectrum[(size_t) ((i + half) % n)];
            }
        }
    }

    // Make the centre taps add up to exactly 1, so the bands sum to a pure delay;
    // the inverse transform's own scale cancels here.
    double total = 0.0;
    for (auto& kernel : kernels)
        total += kernel[(size_t) half];

    for (auto& kernel : kernels)
        for (auto& sample : kernel)
            sample = (float) ((double) sample / total);

    return kernels;
}

} // namespace vantrel
