#include "dsp/OversampledSaturator.h"

#include "dsp/SaturationCurve.h"
#include "dsp/SimdClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace vantrel
{
namespace
{
    constexpr double pi = 3.141592653589793;

    // The longest piece, in host samples, run through the chain at once: long
    // enough for the vector loops, short enough that the streams of both
    // channels (about 56 KB) stay in the fast caches.
    constexpr int longestPiece = 256;

    /** A low-pass for one step of two: rate, passband edge and stopband edge
        in multiples of the host rate, and the stopband attenuation in dB that
        Kaiser's estimates aim at. */
    struct StepDesign
    {
        double rate;
        double passEdge;
        double stopEdge;
        bool halfBand;
        double attenuation;
    };

    // Up: the first step passes the band (to its edge e) and stops its
    // images (from 1 - e); the next two only stop the images of what the
    // first passed, which start at 2 - e at 4x and 4 - e at 8x, so they are
    // short. Down: what lies within 0.5 of the next lower rate folds onto the
    // band, so the 8x and 4x steps stop from 3.5 and 1.5; the last step is a
    // full low-pass stopping from 0.5 itself, since anything between 0.5 and
    // 1 - e would fold back into the band through a half-band. Kaiser's
    // estimates fall a little short, so the aims of 86 and 88 dB give 85 to
    // 86 dB. The two 8x steps, whose stopbands lie far above the band, give
    // the same aliasing at 70 dB (15 taps instead of 19) as at 86.
    std::array<StepDesign, 6> stepDesigns (double e)
    {
        return { { { 2.0, e, 1.0 - e, true, 86.0 }, { 4.0, 1.0 - e, 1.0 + e, true, 88.0 },
                   { 8.0, 1.0 - e, 3.0 + e, true, 70.0 }, { 8.0, 0.50, 3.50, true, 70.0 },
                   { 4.0, 0.50, 1.50, true, 88.0 }, { 2.0, e, 0.50, false, 86.0 } } };
    }

    // The band's edge, as a fraction of the host rate: 0.41 where that passes
    // 20 kHz within a tenth of a dB (from about 47.6 kHz up: at 48 kHz it is
    // 0.03 dB down there), and below that rate (44.1 kHz) as much more as
    // 20 kHz needs, up to 0.455. A wider band takes longer filters: a longer
    // latency and more work at those rates only.
    double bandEdge (double sampleRate)
    {
        const double needed = sampleRate > 0.0 ? 20000.0 / sampleRate : 0.0;
        return needed <= 0.42 ? 0.41 : std::min (needed + 0.0015, 0.455);
    }

    // The zeroth-order modified Bessel function of the first kind, by its
    // power series, for the Kaiser window.
    double besselI0 (double x)
    {
        const double quarterSquare = x * x / 4.0;
        double term = 1.0, sum = 1.0;
        for (int k = 1; k < 200 && term > 1.0e-18 * sum; ++k)
        {
            term *= quarterSquare / ((double) k * (double) k);
            sum += term;
        }
        return sum;
    }

    // Kaiser's window shape for a stopband attenuation in dB (above 50 dB).
    double kaiserBeta (double attenuation)
    {
        return 0.1102 * (attenuation - 8.7);
    }

    // Kaiser's estimate of the taps a windowed sinc needs for an attenuation
    // in dB and a transition width in cycles per sample.
    int kaiserLength (double attenuation, double transitionWidth)
    {
        return (int) std::ceil ((attenuation - 7.95) / (2.285 * 2.0 * pi * transitionWidth)) + 1;
    }

    // A Kaiser-windowed sinc low-pass of odd length with its cutoff in cycles
    // per sample, exactly symmetric, with a DC gain of 1.
    std::vector<double> windowedSinc (int length, double cutoff, double beta)
    {
        std::vector<double> h ((size_t) length);
        const int centre = (length - 1) / 2;
        const double windowScale = 1.0 / besselI0 (beta);
        for (int k = 0; k <= centre; ++k)
        {
            const double offset = (double) (k - centre);
            const double ratio = offset / (double) centre;
            const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) * windowScale;
            const double argument = 2.0 * pi * cutoff * offset;
            const double sinc = offset == 0.0 ? 2.0 * cutoff : std::sin (argument) / (pi * offset);
            h[(size_t) k] = sinc * window;
            h[(size_t) (length - 1 - k)] = sinc * window;
        }
        double sum = 0.0;
        for (double tap : h)
            sum += tap;
        for (auto& tap : h)
            tap /= sum;
        return h;
    }

    // The taps of one step's filter, before any padding.
    std::vector<double> designStep (const StepDesign& design)
    {
        const double transition = (design.stopEdge - design.passEdge) / design.rate;
        const double beta = kaiserBeta (design.attenuation);
        const int estimate = kaiserLength (design.attenuation, transition);

        if (! design.halfBand)
            return windowedSinc (estimate | 1, (design.passEdge + design.stopEdge) / (2.0 * design.rate), beta);

        // A half-band has 4m - 1 taps: its cutoff at a quarter of the rate
        // puts a zero on every second tap from the centre, and the first and
        // last taps are not among them. The zeros are made exact, the centre
        // is a half, and the other taps sum to a half, so that both phases of
        // an upsampled constant come out equal (no tone at the old rate).
        const int length = 4 * ((estimate + 4) / 4) - 1;
        auto h = windowedSinc (length, 0.25, beta);
        const int centre = (length - 1) / 2;
        double oddSum = 0.0;
        for (int k = 0; k < length; ++k)
        {
            if (k == centre)
                h[(size_t) k] = 0.5;
            else if ((k - centre) % 2 == 0)
                h[(size_t) k] = 0.0;
            else
                oddSum += h[(size_t) k];
        }
        for (int k = 0; k < length; ++k)
            if ((k - centre) % 2 != 0)
                h[(size_t) k] *= 0.5 / oddSum;
        return h;
    }

    // out[i] (= 0 for the first group) += the sum, tap by tap, of
    // gain * (in[first + i] + in[second + i]) over `count` tap pairs. The
    // taps are outside, the outputs inside, so the loop runs along contiguous
    // samples and vectorises; a few taps per pass keep each sum in a register.
    template <int count, bool first>
    inline void addPairs (float* __restrict out, const float* __restrict in, const OversampledSaturator::Tap* taps,
                          int n) noexcept
    {
        const float* a[(std::size_t) count];
        const float* b[(std::size_t) count];
        float gain[(std::size_t) count];
        for (int t = 0; t < count; ++t)
        {
            a[t] = in + (std::ptrdiff_t) taps[t].first;
            b[t] = in + (std::ptrdiff_t) taps[t].second;
            gain[t] = taps[t].gain;
        }
        for (int i = 0; i < n; ++i)
        {
            float sum = first ? 0.0f : out[i];
            for (int t = 0; t < count; ++t)
                sum += gain[t] * (a[t][i] + b[t][i]);
            out[i] = sum;
        }
    }

    template <bool first>
    inline void addSingle (float* __restrict out, const float* __restrict in, const OversampledSaturator::Tap& tap,
                           int n) noexcept
    {
        const float* a = in + tap.first;
        for (int i = 0; i < n; ++i)
            out[i] = (first ? 0.0f : out[i]) + tap.gain * a[i];
    }

    // Up to four pairs at once.
    template <bool first>
    inline void addGroup (float* __restrict out, const float* __restrict in, const OversampledSaturator::Tap* taps,
                          int group, int n) noexcept
    {
        switch (group)
        {
            case 1:
                addPairs<1, first> (out, in, taps, n);
                break;
            case 2:
                addPairs<2, first> (out, in, taps, n);
                break;
            case 3:
                addPairs<3, first> (out, in, taps, n);
                break;
            default:
                addPairs<4, first> (out, in, taps, n);
                break;
        }
    }

    // out[i] = the sum over the taps, in their order, for n outputs: groups of
    // up to four pairs, then any single tap. Every output adds its terms in
    // the same order whatever the vector width, so every clone gives the same
    // result.
    VANTREL_SIMD_CLONES
    void runTaps (float* __restrict out, const float* __restrict in, const OversampledSaturator::Tap* taps, int numTaps,
                  int n) noexcept
    {
        for (int t = 0; t < numTaps;)
        {
            const bool first = t == 0;
            if (taps[t].second < 0)
            {
                if (first)
                    addSingle<true> (out, in, taps[t], n);
                else
                    addSingle<false> (out, in, taps[t], n);
                ++t;
                continue;
            }

            int group = 1;
            while (group < 4 && t + group < numTaps && taps[t + group].second >= 0)
                ++group;
            if (first)
                addGroup<true> (out, in, taps + t, group, n);
            else
                addGroup<false> (out, in, taps + t, group, n);
            t += group;
        }
    }

    // Copies n samples held within +-1e30 (600 dB over full scale): the
    // curve is finite for any finite sample, but the filters before it would
    // overflow near the largest floats.
    VANTREL_SIMD_CLONES
    void copyLimited (const float* __restrict in, float* __restrict out, int n) noexcept
    {
        constexpr float limit = 1.0e30f;
        for (int i = 0; i < n; ++i)
            out[i] = std::min (std::max (in[i], -limit), limit);
    }

    // Merges the even and odd samples of a signal at twice the rate.
    VANTREL_SIMD_CLONES
    void interleave (const float* __restrict even, const float* __restrict odd, float* __restrict out, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = even[i];
            out[2 * i + 1] = odd[i];
        }
    }

    // Splits a signal into its even and odd samples, n of each.
    VANTREL_SIMD_CLONES
    void deinterleave (const float* __restrict in, float* __restrict even, float* __restrict odd, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            even[i] = in[2 * i];
            odd[i] = in[2 * i + 1];
        }
    }
} // namespace

void OversampledSaturator::prepare (double sampleRate, int maximumBlockSize)
{
    // Every edge is a fraction of the host rate: at 48 kHz and above the
    // same fractions, and so the same taps and latency, at every rate.
    blockLength = std::min (std::max (1, maximumBlockSize), longestPiece);

    const auto designs = stepDesigns (bandEdge (sampleRate));
    std::array<std::vector<double>, 6> filters;
    for (size_t s = 0; s < filters.size(); ++s)
        filters[s] = designStep (designs[s]);

    // The group delay of the chain in samples at 8x: each filter's half
    // length, at its higher rate. Padding the 4x to 8x filter with leading
    // zeros makes it a whole number of host samples.
    const int rateAt8x[6] = { 4, 2, 1, 1, 2, 4 };
    int delay = 0;
    for (size_t s = 0; s < filters.size(); ++s)
        delay += rateAt8x[s] * ((int) filters[s].size() - 1) / 2;
    const int padding = (factor - delay % factor) % factor;
    latencySamples = (delay + padding) / factor;

    // Samples a step's input streams take in per piece: 1, 2 and 4 times the
    // piece going up; 4, 2 and 1 times per stream (even and odd) going down.
    const int newSamples[6] = { 1, 2, 4, 4, 2, 1 };
    for (size_t s = 0; s < steps.size(); ++s)
    {
        const auto& h = filters[s];
        const bool up = s < 3;
        const int shift = s == 2 ? padding : 0;
        const int paddedLength = (int) h.size() + shift;
        auto& step = steps[s];
        step.taps[0].clear();
        step.taps[1].clear();
        step.length = newSamples[s] * blockLength;

        // Up: output phase r of sample p is the sum of taps k = 2j + r times
        // x[p - j]. Down: output p is the sum of taps k times v[2p - k], read
        // from the even stream (v[2q]) for even k and the odd one for odd k.
        step.history = up ? (paddedLength - 1) / 2 : paddedLength / 2;
        step.stride = up ? 0 : step.history + step.length;
        const auto place = [&] (int k, int& phase)
        {
            if (up)
            {
                phase = k % 2;
                return step.history - k / 2;
            }
            phase = 0;
            return k % 2 == 0 ? step.history - k / 2 : step.stride + step.history - k / 2 - 1;
        };

        // Upsampling multiplies by 2: the zeros put between the samples halve
        // the level of the band.
        const double gain = up ? 2.0 : 1.0;
        const int last = (int) h.size() - 1;
        for (int k = 0; k <= last / 2; ++k)
        {
            if (h[(size_t) k] == 0.0)
                continue;
            Tap tap;
            int phase = 0, mirrorPhase = 0;
            tap.first = place (k + shift, phase);
            tap.gain = (float) (gain * h[(size_t) k]);
            // Taps k and last - k are equal and, the length being odd, in the
            // same phase.
            if (k != last - k)
                tap.second = place (last - k + shift, mirrorPhase);
            step.taps[(size_t) phase].push_back (tap);
        }
    }

    for (auto& channel : channels)
        for (size_t s = 0; s < steps.size(); ++s)
        {
            const auto& step = steps[s];
            const int streams = s < 3 ? 1 : 2;
            channel.streams[s].assign ((size_t) (streams * (step.history + step.length)), 0.0f);
        }

    // Two phases of up to 4x the piece.
    scratch.assign ((size_t) (8 * blockLength), 0.0f);
}

void OversampledSaturator::reset() noexcept
{
    for (auto& channel : channels)
        for (auto& stream : channel.streams)
            std::fill (stream.begin(), stream.end(), 0.0f);
}

void OversampledSaturator::process (float* left, float* right, int n) noexcept
{
    for (int start = 0; start < n; start += blockLength)
    {
        const int length = std::min (blockLength, n - start);
        processChannel (channels[0], left + start, length);
        processChannel (channels[1], right + start, length);
    }
}

void OversampledSaturator::processChannel (Channel& channel, float* x, int n) noexcept
{
    auto& s = channel.streams;
    const auto input = [&] (size_t step) { return s[step].data() + steps[step].history; };
    const auto run = [&] (size_t step, size_t phase, float* out, int count)
    {
        const auto& taps = steps[step].taps[phase];
        runTaps (out, s[step].data(), taps.data(), (int) taps.size(), count);
    };
    // One phase of an up step: a half-band's centre phase is its input,
    // delayed, so it is read in place; the other is filtered into `out`.
    const auto phase = [&] (size_t step, size_t r, float* out, int count) -> const float*
    {
        const auto& taps = steps[step].taps[r];
        if (taps.size() == 1 && taps[0].second < 0 && taps[0].gain == 1.0f)
            return s[step].data() + taps[0].first;
        run (step, r, out, count);
        return out;
    };
    float* even = scratch.data();
    float* odd = even + 4 * blockLength;

    // Up, 1x to 2x and 2x to 4x.
    copyLimited (x, input (0), n);
    interleave (phase (0, 0, even, n), phase (0, 1, odd, n), input (1), n);
    interleave (phase (1, 0, even, 2 * n), phase (1, 1, odd, 2 * n), input (2), 2 * n);

    // 4x to 8x: the even and odd samples go straight into the streams of the
    // first step down, which is where the curve shapes them.
    float* even8x = input (3);
    float* odd8x = even8x + steps[3].stride;
    run (2, 0, even8x, 4 * n);
    run (2, 1, odd8x, 4 * n);
    applySaturationCurve (even8x, 4 * n);
    applySaturationCurve (odd8x, 4 * n);

    // Down, 8x to 4x, 4x to 2x, 2x to 1x.
    run (3, 0, even, 4 * n);
    deinterleave (even, input (4), input (4) + steps[4].stride, 2 * n);
    run (4, 0, even, 2 * n);
    deinterleave (even, input (5), input (5) + steps[5].stride, n);
    run (5, 0, x, n);

    // Each stream keeps its last samples as the next piece's history.
    const int taken[6] = { n, 2 * n, 4 * n, 4 * n, 2 * n, n };
    for (size_t step = 0; step < steps.size(); ++step)
    {
        const int history = steps[step].history;
        for (int stream = 0; stream < (step < 3 ? 1 : 2); ++stream)
        {
            float* begin = s[step].data() + stream * steps[step].stride;
            std::copy_n (begin + taken[step], history, begin);
        }
    }
}

} // namespace vantrel
