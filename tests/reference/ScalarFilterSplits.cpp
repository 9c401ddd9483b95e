/*
 * Builds and runs two band splits one sample at a time. ScalarHardSplit::design gives each band
 * four sections at its lower edge, whose high-pass outputs are taken, and four at its upper edge,
 * whose low-pass outputs are taken. Its process runs every sample through all eight in double
 * precision with per-channel state, then applies a fixed gain. ScalarSoftSplit::design gives each
 * band one band-pass biquad at the geometric centre of its edges, and process applies it times the
 * make-up gain. design must run before process, and process writes every band of outputs.
 */
#include "reference/ScalarFilterSplits.h"

#include <algorithm>
#include <cmath>

namespace vantrel::reference
{

void ScalarHardSplit::design (double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;
    for (int b = 0; b < numBands; ++b)
    {
        const double gLo = std::tan (pi * bandEdge (b) / sampleRate);
        // The upper edge is capped at 0.45 × rate so tan stays away from its pole at Nyquist; at
        // 48 kHz an edge above 21.6 kHz uses 21.6 kHz.
        const double gHi = std::tan (pi * std::min (bandEdge (b + 1), 0.45 * sampleRate) / sampleRate);
        for (int i = 0; i < 8; ++i)
        {
            auto& s = sections[b][i];
            s.g = i < 4 ? gLo : gHi;
            s.k = (i % 2 == 0) ? 1.8477590655217213 : 0.7653668675866948;
            // a1 is the factor 1 / (1 + g(g + k)) that process uses to solve each section's
            // high-pass output.
            s.a1 = 1.0 / (1.0 + s.g * (s.g + s.k));
        }
    }
}

void ScalarHardSplit::process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept
{
    const float* in[2] = { left, right };
    for (int b = 0; b < numBands; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            float* out = outputs[(size_t) b][(size_t) ch];
            for (int i = 0; i < n; ++i)
            {
                double v = in[ch][i];
                for (int j = 0; j < 8; ++j)
                {
                    auto& s = sections[b][j];
                    const double hp = (v - (s.g + s.k) * s.s1[ch] - s.s2[ch]) * s.a1;
                    const double bp = s.g * hp + s.s1[ch];
                    s.s1[ch] = s.g * hp + bp;
                    const double lp = s.g * bp + s.s2[ch];
                    s.s2[ch] = s.g * bp + lp;
                    // Every section updates its state, but the first four pass on their high-pass
                    // output and the last four their low-pass output.
                    v = j < 4 ? hp : lp;
                }
                out[i] = (float) (1.41253754 * v);
            }
        }
    }
}

void ScalarSoftSplit::design (double sampleRate, float makeUpGain)
{
    gain = makeUpGain;
    for (int b = 0; b < numBands; ++b)
    {
        // Geometric mean of the edges: edges of 1 kHz and 4 kHz give 2 kHz.
        const float fc = (float) std::sqrt (bandEdge (b) * bandEdge (b + 1));
        const float K = 1.0f / std::tan (3.1415927f * fc / (float) sampleRate);
        const float norm = 1.0f / (1.0f + K + K * K);
        // One coefficient object per band is shared by both channels' filters, while each filter
        // keeps its own state.
        auto coefficients = new juce::dsp::IIR::Coefficients<float> (K * norm, 0.0f, -K * norm, 1.0f,
                                                                      2.0f * (1.0f - K * K) * norm,
                                                                      (1.0f - K + K * K) * norm);
        for (auto& filter : filters[b])
        {
            filter.coefficients = coefficients;
            filter.reset();
        }
    }
}

void ScalarSoftSplit::process (const float* left, const float* right, int n, const BandOutputs& outputs) noexcept
{
    const float* in[2] = { left, right };
    for (int b = 0; b < numBands; ++b)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                outputs[(size_t) b][(size_t) ch][i] = gain * filters[b][ch].processSample (in[ch][i]);
}

} // namespace vantrel::reference
