/*
 * Checks StereoFft at two sizes by comparing its forward output against a direct DFT of each
 * channel, then sending the spectrum back through inverse. The fixed seed 7 makes the random input
 * repeatable.
 */
#include "dsp/StereoFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vantrel;

// Both channels' spectra, separated from the one complex transform, match a
// direct DFT of each channel in the documented layout (DC and Nyquist sharing
// slot 0), and the inverse gives back size times the input.
TEST (StereoFft, SeparatesBothChannelsSpectraAndInvertsThem)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);

    for (int size : { 32, 256 })
    {
        StereoFft fft (size);
        const int half = size / 2;
        auto left = allocateFloats ((size_t) size);
        auto right = allocateFloats ((size_t) size);
        for (int i = 0; i < size; ++i)
        {
            left[(size_t) i] = sample (random);
            right[(size_t) i] = sample (random);
        }

        std::vector<float> spectrum ((size_t) fft.spectrumSize());
        fft.forward (left.get(), right.get(), spectrum.data());

        const float* inputs[2] = { left.get(), right.get() };
        for (int ch = 0; ch < 2; ++ch)
        {
            // Channel ch's block starts at 2 x ch x half, so each channel takes size floats: half
            // real parts, then half imaginary parts. E.g. at size 32 the right channel's reals
            // begin at 32 and its imaginaries at 48.
            const float* re = spectrum.data() + 2 * ch * half;
            const float* im = re + half;
            // k runs to half inclusive, so the Nyquist bin is checked too.
            for (int k = 0; k <= half; ++k)
            {
                double dftRe = 0.0, dftIm = 0.0;
                for (int n = 0; n < size; ++n)
                {
                    // This is the angle of e^(-2 pi i k n / N), the forward transform's sign
                    // convention.
                    const double angle = -2.0 * M_PI * k * n / size;
                    dftRe += inputs[ch][n] * std::cos (angle);
                    dftIm += inputs[ch][n] * std::sin (angle);
                }
                const double gotRe = k == half ? im[0] : re[k];
                // DC and Nyquist of a real signal have zero imaginary parts, so neither has a
                // stored slot of its own.
                const double gotIm = k == 0 || k == half ? 0.0 : im[k];
                EXPECT_NEAR (gotRe, dftRe, 1e-4) << "size " << size << " channel " << ch << " bin " << k;
                EXPECT_NEAR (gotIm, dftIm, 1e-4) << "size " << size << " channel " << ch << " bin " << k;
            }
        }

        auto backLeft = allocateFloats ((size_t) size);
        auto backRight = allocateFloats ((size_t) size);
        fft.inverse (spectrum.data(), backLeft.get(), backRight.get());
        for (int i = 0; i < size; ++i)
        {
            const auto at = (size_t) i;
            EXPECT_NEAR (backLeft[at] / (float) size, left[at], 1e-5f) << "size " << size << " sample " << i;
            EXPECT_NEAR (backRight[at] / (float) size, right[at], 1e-5f) << "size " << size << " sample " << i;
        }
    }
}
