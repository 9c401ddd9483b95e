/*
 * Splits a stereo signal into 16 bands, band b spanning edges b and b + 1, by one of three paths
 * that split chooses from mode. setMode switches the path and clears the memory of every filter
 * and convolution unit. prepareFilters designs the Soft band-passes and Hard sections for a rate
 * and derives softGain from the Soft coefficients it has just set, so it must run before Soft or
 * Hard splitting. loadKernels prepares the convolution units and queues their kernels;
 * primeKernels forces them in when no audio thread runs.
 */
#include "engine/Splitter.h"

#include "engine/LinearPhaseKernels.h"

#include <complex>

namespace vantrel
{
namespace
{
    // Seventeen ascending edges for sixteen bands: band 0 spans 20 to 31 Hz and band 15 spans
    // 12700 to 19000 Hz.
    constexpr std::array<double, numBands + 1> bandEdges { 20,   31,   47,   71,   112,  172,   264,   413,  624,
                                                           958,  1500, 2300, 3600, 5500, 8400,  12700, 19000 };

    // Butterworth dampings (2 cos(pi/8), 2 sin(pi/8)) of a fourth-order section pair.
    constexpr double dampingWide = 1.8477590655217213;
    constexpr double dampingNarrow = 0.7653668675866948;

    // About +3 dB, applied to every Hard-mode band.
    constexpr double hardGain = 1.41253754;

    // Runs one section step and returns the low-pass output (lowPass) or the
    // high-pass output.
    template <bool lowPass>
    inline double runSection (SvfSection& s, int ch, double v) noexcept
    {
        // Both states advance on every call, whichever output is returned, so each section must
        // run once per sample and channel to keep its state consistent.
        const double hp = (v - (s.g + s.k) * s.s1[ch] - s.s2[ch]) * s.a1;
        const double bp = s.g * hp + s.s1[ch];
        s.s1[ch] = s.g * hp + bp;
        const double lp = s.g * bp + s.s2[ch];
        s.s2[ch] = s.g * bp + lp;
        return lowPass ? lp : hp;
    }
} // namespace

double bandEdge (int i) noexcept
{
    // i must lie in 0..numBands; bandEdge (b + 1) for the last band reads entry 16.
    return bandEdges[(size_t) i];
}

Splitter::Splitter()
{
    // Every unit shares the one queue, so all kernel loads go through the same background loader;
    // 256 is the head block size of the non-uniform partitioning.
    for (auto& unit : convolutions)
        unit = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 256 }, queue);
}

void Splitter::setMode (int newMode) noexcept
{
    // An unchanged mode returns before the resets, so resending the current value keeps the
    // filters' memory.
    if (newMode == mode)
        return;

    mode = newMode;

    for (auto& band : sections)
        for (auto& section : band)
            section.s1[0] = section.s1[1] = section.s2[0] = section.s2[1] = 0.0;

    for (auto& band : bandpass)
        for (auto& filter : band)
            filter.reset();

    for (auto& unit : convolutions)
        unit->reset();
}

void Splitter::prepareFilters (double sampleRate)
{
    constexpr double pi = 3.141592653589793;

    // Hard: four high-pass sections at the lower edge, four low-pass at the upper.
    for (int b = 0; b < numBands; ++b)
    {
        const double lo = bandEdge (b);
        // The clamp keeps tan finite below Nyquist: at 32000 Hz band 15's upper edge becomes 14400
        // Hz, while at 44100 Hz the limit is 19845 Hz and 19000 stands.
        const double hi = std::min (bandEdge (b + 1), 0.45 * sampleRate);
        const double gLo = std::tan (pi * lo / sampleRate);
        const double gHi = std::tan (pi * hi / sampleRate);

        // Sections 0-3 are high-passes at the lower edge and 4-7 low-passes at the upper edge; k
        // alternates wide and narrow, so each run of four is two Butterworth fourth-order pairs in
        // series.
        for (int i = 0; i < 8; ++i)
        {
            auto& s = sections[b][i];
            s.g = i < 4 ? gLo : gHi;
            s.k = (i % 2 == 0) ? dampingWide : dampingNarrow;
            s.a1 = 1.0 / (1.0 + s.g * (s.g + s.k));
        }
    }

    // Soft: bilinear band-pass of Q = 1 at each band's geometric centre.
    for (int b = 0; b < numBands; ++b)
    {
        // For band 0 the centre is sqrt (20 * 31), about 24.9 Hz.
        const float fc = (float) std::sqrt (bandEdge (b) * bandEdge (b + 1));
        const float K = 1.0f / std::tan (3.1415927f * fc / (float) sampleRate);
        const float norm = 1.0f / (1.0f + K + K * K);

        // One Coefficients object is shared by both channels' filters, so the two channels always
        // run the same design.
        auto coefficients = new juce::dsp::IIR::Coefficients<float> (K * norm, 0.0f, -K * norm,
                                                                      1.0f, 2.0f * (1.0f - K * K) * norm,
                                                                      (1.0f - K + K * K) * norm);
        for (auto& filter : bandpass[b])
        {
            filter.coefficients = coefficients;
            filter.reset();
        }
    }

    // Soft make-up gain: the reciprocal of the summed bank's mean magnitude over
    // a log sweep from 40 Hz to 16 kHz.
    double magnitudeSum = 0.0;
    int count = 0;
    // Multiplying by 1.05 from 40 Hz gives 123 points below 16 kHz.
    for (double f = 40.0; f < 16000.0; f *= 1.05)
    {
        std::complex<double> sum { 0.0, 0.0 };
        for (int b = 0; b < numBands; ++b)
        {
            const auto& c = *bandpass[b][0].coefficients;
            // The complex responses are summed, so phase differences between overlapping bands
            // reduce the total instead of adding as magnitudes would.
            sum += std::polar (c.getMagnitudeForFrequency (f, sampleRate), c.getPhaseForFrequency (f, sampleRate));
        }
        magnitudeSum += std::abs (sum);
        ++count;
    }
    // The reciprocal of the mean: a mean summed magnitude of 0.5 gives softGain 2.
    softGain = (float) (count / magnitudeSum);
}

void Splitter::loadKernels (double sampleRate, int blockSize)
{
    auto kernels = designLinearPhaseKernels (sampleRate);
    kernelLength = (int) kernels[0].size();
    // An N-tap kernel gives N / 2 samples of latency.
    latency = kernelLength / 2;
    preparedBlockSize = blockSize;

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };

    for (int b = 0; b < numBands; ++b)
    {
        auto& unit = *convolutions[(size_t) b];
        unit.prepare (spec);

        juce::AudioBuffer<float> kernel (1, kernelLength);
        kernel.copyFrom (0, 0, kernels[(size_t) b].data(), kernelLength);
        // One mono kernel serves both channels; without trimming, the installed size equals
        // kernelLength, which kernelsInstalled compares against.
        unit.loadImpulseResponse (std::move (kernel), sampleRate,
                                  juce::dsp::Convolution::Stereo::no,
                                  juce::dsp::Convolution::Trim::no,
                                  juce::dsp::Convolution::Normalise::no);
    }
}

bool Splitter::kernelsInstalled() const noexcept
{
    for (auto& unit : convolutions)
        if (unit->getCurrentIRSize() != kernelLength)
            return false;
    // Before any loadKernels call kernelLength is 0, so this returns false even if every unit's
    // size also reads 0.
    return kernelLength > 0;
}

bool Splitter::primeKernels (int timeoutMilliseconds)
{
    if (kernelLength == 0 || preparedBlockSize <= 0)
        return false;

    juce::AudioBuffer<float> silence (2, preparedBlockSize);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    // Processing silence lets each unit take in its queued kernel; the 2 ms sleep gives the loader
    // thread time between passes.
    while (! kernelsInstalled() && juce::Time::getMillisecondCounter() < deadline)
    {
        for (auto& unit : convolutions)
        {
            silence.clear();
            juce::dsp::AudioBlock<float> block (silence);
            unit->process (juce::dsp::ProcessContextReplacing<float> (block));
        }
        juce::Thread::sleep (2);
    }

    // Ends any cross-fade between the old and the new kernel and clears the units.
    for (auto& unit : convolutions)
        unit->reset();

    return kernelsInstalled();
}

void Splitter::split (const float* left, const float* right, int n, BandBuffers& bands) noexcept
{
    const float* in[2] = { left, right };

    switch (mode)
    {
        case softMode:   splitSoft (in, n, bands); break;
        case hardMode:   splitHard (in, n, bands); break;
        case linealMode: splitLineal (in, n, bands); break;
        // Any other mode leaves the band buffers unwritten.
        default:         break;
    }
}

void Splitter::splitSoft (const float* const* in, int n, BandBuffers& bands) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& filter = bandpass[b][ch];
            auto* out = bands[(size_t) b].getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                out[i] = softGain * filter.processSample (in[ch][i]);
        }
    }
}

void Splitter::splitHard (const float* const* in, int n, BandBuffers& bands) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        auto* band = sections[b];
        for (int ch = 0; ch < 2; ++ch)
        {
            auto* out = bands[(size_t) b].getWritePointer (ch);
            for (int i = 0; i < n; ++i)
            {
                // The cascade runs in double and converts to float only once, after the gain.
                double v = in[ch][i];
                v = runSection<false> (band[0], ch, v);
                v = runSection<false> (band[1], ch, v);
                v = runSection<false> (band[2], ch, v);
                v = runSection<false> (band[3], ch, v);
                v = runSection<true> (band[4], ch, v);
                v = runSection<true> (band[5], ch, v);
                v = runSection<true> (band[6], ch, v);
                v = runSection<true> (band[7], ch, v);
                out[i] = (float) (hardGain * v);
            }
        }
    }
}

void Splitter::splitLineal (const float* const* in, int n, BandBuffers& bands) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        auto& buffer = bands[(size_t) b];
        // The convolution works in place, so each band buffer first gets its own copy of the
        // input.
        buffer.copyFrom (0, 0, in[0], n);
        buffer.copyFrom (1, 0, in[1], n);

        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) n);
        convolutions[(size_t) b]->process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

} // namespace vantrel
