/*
 * Checks the band splitter against its filter designs. It covers the hard bank's cutoffs at
 * several rates and which bands a low rate silences. It covers the soft bank's summed unity gain
 * and its zero-phase centre, and the linear-phase kernels' length, symmetry and exact
 * reconstruction. It also checks band isolation, when a mode change clears filter memory, and mono
 * input staying identical across channels. Each test builds a fresh Splitter and calls
 * prepareFilters, then optionally loadKernels and setMode, before split; splitAll feeds whole
 * signals block by block and keeps only each band's left channel.
 */
#include "dsp/LinearPhaseKernels.h"
#include "dsp/Splitter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <complex>

using namespace vantrel;
using namespace vantrel::test;

namespace
{

    // Runs a whole signal through a splitter in blocks, collecting each band's left channel.
    std::vector<std::vector<float>> splitAll (Splitter& splitter, const juce::AudioBuffer<float>& input, int block)
    {
        // The band buffers hold one block and are reused on every call, so each block's samples
        // must be copied out before the next split overwrites them.
        auto bands = makeBandBuffers (block);
        std::vector<std::vector<float>> out (numBands, std::vector<float> ((size_t) input.getNumSamples()));
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            // The last block may be short: one second at 8000 Hz in blocks of 256 is 31 full
            // blocks (7936 samples) and a final 64.
            const int n = std::min (block, input.getNumSamples() - start);
            splitter.split (input.getReadPointer (0, start), input.getReadPointer (1, start), n, bands);
            for (int b = 0; b < numBands; ++b)
                std::copy_n (bands[(size_t) b].getReadPointer (0), n, out[(size_t) b].begin() + start);
        }
        return out;
    }
} // namespace

TEST (Splitter, HardUpperEdgeOfTheTopBandIsLimitedBelowNyquist)
{
    const double pi = 3.141592653589793;
    struct Case
    {
        double rate, topEdge;
    };
    for (const auto& c : { Case { 44100.0, 19000.0 }, Case { 32000.0, 14400.0 } })
    {
        Splitter splitter;
        splitter.prepareFilters (c.rate);
        // Cutoffs are compared to within a few ULPs against the bilinear prewarped value tan(pi f
        // / rate), so the design must use this formula. At 32 kHz the expected top edge of 14400
        // Hz is 0.45 of the rate, while at 44.1 kHz the 19000 Hz edge lies below that fraction
        // (0.45 x 44100 = 19845).
        EXPECT_DOUBLE_EQ (splitter.hard.cutoff (15, 4), std::tan (pi * c.topEdge / c.rate)) << c.rate;
        // Band 15 index 0 sits at 12700 Hz and band 0 index 0 at 20 Hz at both rates; of the three
        // values checked, only band 15 index 4 differs between the two cases.
        EXPECT_DOUBLE_EQ (splitter.hard.cutoff (15, 0), std::tan (pi * 12700.0 / c.rate)) << c.rate;
        EXPECT_DOUBLE_EQ (splitter.hard.cutoff (0, 0), std::tan (pi * 20.0 / c.rate)) << c.rate;
    }
}

// Below about 31.7 kHz the top band edges lie at or above the Nyquist
// frequency. A band whose filter cannot be realised there is silent (Hard:
// lower edge at or above 0.45 of the rate; Soft: centre at or above 0.49 of
// it); every other band keeps its design and passes noise, bounded.
TEST (Splitter, BandsThatTheRateCannotCarryAreSilentAndTheRestStayBounded)
{
    for (double rate : { 8000.0, 16000.0, 22050.0, 24000.0, 28000.0 })
    {
        for (int mode : { softMode, hardMode })
        {
            Splitter splitter;
            splitter.prepareFilters (rate);
            splitter.setMode (mode);
            // One second of seeded noise at amplitude 0.5 goes through each mode at each rate, and
            // every sample of every band must be finite before its peak is judged.
            const auto out = splitAll (splitter, makeNoise (2, (int) rate, 0.5f, 9), 256);

            for (int b = 0; b < numBands; ++b)
            {
                // Hard mode is judged on the band's lower edge, soft mode on its geometric centre
                // sqrt(lower x upper); e.g. at 22050 Hz a hard band is carried only if its lower
                // edge is below 9922.5 Hz.
                const bool carried = mode == hardMode ? bandEdge (b) < 0.45 * rate
                                                      : std::sqrt (bandEdge (b) * bandEdge (b + 1)) < 0.49 * rate;
                float peak = 0.0f;
                for (float y : out[(size_t) b])
                {
                    ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, mode " << mode << ", band " << b;
                    peak = std::max (peak, std::abs (y));
                }
                // A carried band must actually pass the noise (peak over 0.01) yet stay under 2; a
                // dropped band must be exactly zero, not merely quiet.
                if (carried)
                {
                    EXPECT_GT (peak, 0.01f) << rate << " Hz, mode " << mode << ", band " << b;
                    EXPECT_LT (peak, 2.0f) << rate << " Hz, mode " << mode << ", band " << b;
                }
                else
                {
                    EXPECT_EQ (peak, 0.0f) << rate << " Hz, mode " << mode << ", band " << b;
                }
            }
        }
    }
}

TEST (Splitter, SoftGainMakesTheSummedBankUnityOnAverage)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Splitter splitter;
        splitter.prepareFilters (rate);
        double sum = 0.0;
        int count = 0;
        // 123 frequencies spaced by 5 % from 40 Hz: 40 x 1.05^122 is about 15.4 kHz and the next
        // step, about 16.1 kHz, ends the loop. count is incremented in the loop header, so it
        // equals the number of points.
        for (double f = 40.0; f < 16000.0; f *= 1.05, ++count)
        {
            std::complex<double> total;
            for (int b = 0; b < numBands; ++b)
            {
                // The band-pass response evaluated directly from its coefficients.
                const auto c = splitter.soft.coefficients (b);
                // z1 is e^(-j omega), z^-1 on the unit circle, so the biquad response is (c0 + c1
                // z^-1 + c2 z^-2) / (1 + c3 z^-1 + c4 z^-2), with the leading denominator
                // coefficient normalised to 1.
                const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / rate);
                // Responses are summed as complex numbers before the magnitude is taken, so the
                // bands' phases combine as they do in the summed bank.
                total += ((double) c[0] + (double) c[1] * z1 + (double) c[2] * z1 * z1)
                         / (1.0 + (double) c[3] * z1 + (double) c[4] * z1 * z1);
            }
            // Only the average over the sweep has to be 1 within 1e-4; single frequencies may lie
            // above or below it.
            sum += std::abs (total) * splitter.soft.gain;
        }
        EXPECT_EQ (count, 123);
        EXPECT_NEAR (sum / count, 1.0, 1e-4) << rate;
    }
}

TEST (Splitter, SoftBandPassesASineAtItsCentreWithSoftGainAndNoPhaseShift)
{
    const double rate = 48000.0;
    for (int band : { 3, 8, 12 })
    {
        Splitter splitter;
        splitter.prepareFilters (rate);
        splitter.setMode (softMode);
        // The sine sits at the geometric centre of the band's two edges.
        const double fc = std::sqrt (bandEdge (band) * bandEdge (band + 1));
        const int length = (int) rate;
        const auto sine = makeSine (2, length, fc, rate, 0.5f);
        const auto out = splitAll (splitter, sine, 512);

        // After the filter settles, output = softGain x input sample by sample.
        const auto& y = out[(size_t) band];
        double maxError = 0.0;
        // Only the second half is checked, which gives the filter half a second to settle. The
        // error is measured sample by sample, so a phase shift at the centre would fail, not just
        // a gain error.
        for (int i = length / 2; i < length; ++i)
            maxError = std::max (maxError, std::abs ((double) y[(size_t) i] - splitter.soft.gain * sine.getSample (0, i)));
        EXPECT_LT (maxError, 2e-3) << "band " << band;
    }
}

TEST (Splitter, LinealKernelLengthAndLatencyFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int length;
    };
    // Lengths double in steps: 8192 through 50000 Hz, 16384 from 50001 Hz up to at least 96000 Hz,
    // and 32768 at 192000 Hz.
    for (const auto& c : { Case { 44100.0, 8192 }, Case { 48000.0, 8192 }, Case { 50000.0, 8192 },
                           Case { 50001.0, 16384 }, Case { 96000.0, 16384 }, Case { 192000.0, 32768 } })
        EXPECT_EQ (linearPhaseKernelLength (c.rate), c.length) << c.rate;
}

TEST (Splitter, LinealKernelsAreSymmetricAndSumToAUnitImpulseAtTheirCentre)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto kernels = designLinearPhaseKernels (rate);
        const int n = (int) kernels[0].size();
        const int half = n / 2;
        ASSERT_EQ (n, linearPhaseKernelLength (rate));

        double worstSum = 0.0, worstAsymmetry = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double sum = 0.0;
            for (const auto& k : kernels)
                sum += k[(size_t) i];
            // Across all bands the kernels must add up to a unit impulse at the centre tap and to
            // zero elsewhere, so the summed bands form a pure delay.
            worstSum = std::max (worstSum, std::abs (sum - (i == half ? 1.0 : 0.0)));
        }
        for (const auto& k : kernels)
            for (int j = 1; j < half; ++j)
                worstAsymmetry = std::max (worstAsymmetry, (double) std::abs (k[(size_t) (half + j)] - k[(size_t) (half - j)]));

        EXPECT_LT (worstSum, 1e-5) << rate;
        EXPECT_LT (worstAsymmetry, 1e-6) << rate;
    }
}

TEST (Splitter, AnImpulseThroughAllLinealBandsSumsToAnImpulseAtHalfTheKernel)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        Splitter splitter;
        splitter.prepareFilters (rate);
        // The block size given to loadKernels matches the 512-sample blocks that splitAll uses
        // below.
        splitter.loadKernels (rate, 512);
        splitter.setMode (linealMode);
        // Latency is half the kernel length: 4096 samples at 44.1 kHz and 8192 at 96 kHz.
        EXPECT_EQ (splitter.latency, linearPhaseKernelLength (rate) / 2);

        // This is long enough for the delayed impulse and the whole kernel: at 44.1 kHz, 2 x 4096
        // + 1024 = 9216 samples, 18 blocks of 512.
        const int length = splitter.latency * 2 + 1024;
        const auto out = splitAll (splitter, makeImpulse (2, length, 0), 512);
        double worst = 0.0;
        for (int i = 0; i < length; ++i)
        {
            double sum = 0.0;
            for (const auto& band : out)
                sum += band[(size_t) i];
            worst = std::max (worst, std::abs (sum - (i == splitter.latency ? 1.0 : 0.0)));
        }
        EXPECT_LT (worst, 1e-5) << rate;
    }
}

TEST (Splitter, HardModePutsASineIntoItsOwnBandAndKeepsItOutOfOthers)
{
    // A sine in the middle of band 8 comes out mostly in band 8.
    const double rate = 48000.0;
    // setMode is not called, so this checks the mode the splitter starts in.
    Splitter splitter;
    splitter.prepareFilters (rate);
    const double fc = std::sqrt (bandEdge (8) * bandEdge (9));
    const int length = 24000;
    const auto out = splitAll (splitter, makeSine (2, length, fc, rate), 256);
    // RMS is taken over the second half only, after the filters settle; bands 6 and 10 lie two
    // bands away on either side.
    auto rms = [&] (int band)
    {
        double s = 0.0;
        for (int i = length / 2; i < length; ++i)
            s += (double) out[(size_t) band][(size_t) i] * out[(size_t) band][(size_t) i];
        return std::sqrt (s / (length / 2));
    };
    EXPECT_GT (rms (8), 0.3);
    EXPECT_LT (rms (6), 0.01);
    EXPECT_LT (rms (10), 0.01);
}

TEST (Splitter, SettingTheSameModeKeepsFilterMemoryAndAnotherModeClearsIt)
{
    Splitter splitter;
    splitter.prepareFilters (48000.0);
    auto bands = makeBandBuffers (256);
    const auto noise = makeNoise (2, 256);
    splitter.split (noise.getReadPointer (0), noise.getReadPointer (1), 256, bands);

    const double before = splitter.hard.stateOne (8, 3, 0);
    // This is band 8, section 3, left channel; the assertion makes sure the noise actually reached
    // this state, or the later equality would prove nothing.
    ASSERT_NE (before, 0.0);
    splitter.setMode (hardMode);
    // Setting the mode already in use must leave the state untouched.
    EXPECT_EQ (splitter.hard.stateOne (8, 3, 0), before);

    // A round trip through soft mode must zero every section of every band in both channels.
    splitter.setMode (softMode);
    splitter.setMode (hardMode);
    for (int b = 0; b < numBands; ++b)
        for (int s = 0; s < HardFilterBank::numSections; ++s)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (splitter.hard.stateOne (b, s, ch), 0.0);
}

TEST (Splitter, MonoInputGivesIdenticalChannelsInEveryBand)
{
    for (int mode : { softMode, hardMode, linealMode })
    {
        Splitter splitter;
        splitter.prepareFilters (48000.0);
        splitter.loadKernels (48000.0, 256);
        splitter.setMode (mode);
        auto bands = makeBandBuffers (256);
        const auto noise = makeNoise (1, 256);
        // The same pointer feeds both channels, and both channels must match bit for bit in every
        // mode.
        splitter.split (noise.getReadPointer (0), noise.getReadPointer (0), 256, bands);
        for (auto& band : bands)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (band.getSample (0, i), band.getSample (1, i)) << "mode " << mode;
    }
}
