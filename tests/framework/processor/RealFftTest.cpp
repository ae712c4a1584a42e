/*
 * Compares the real transform with a direct double-precision sum at four sizes, then sends the
 * bins back through the inverse and expects the input multiplied by the size.
 */
#include "framework/processor/RealFft.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <complex>

namespace velor
{
TEST (RealFft, MatchesTheDefinitionAndInvertsTimesTheSize)
{
    // Single-precision transforms of unit-sized signals, relative to the largest bin.
    constexpr double tolerance = 2e-6;

    for (const auto size : { 4, 8, 64, 1024 })
    {
        SCOPED_TRACE (size);
        std::vector<float> input ((size_t) size);
        // Seeding with the size draws the same samples on each run, so a failure can be repeated.
        juce::Random random (size);
        for (auto& x : input)
            x = random.nextFloat() * 2.0f - 1.0f;

        RealFft fft;
        fft.prepare (size);
        // A real signal of 8 samples has 5 distinct bins, 0 to 4; the others mirror them.
        std::vector<float> real ((size_t) size / 2 + 1), imag ((size_t) size / 2 + 1);
        fft.forward (input.data(), real.data(), imag.data());

        for (int k = 0; k <= size / 2; ++k)
        {
            std::complex<double> expected;
            for (int n = 0; n < size; ++n)
                expected += (double) input[(size_t) n] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * n * k / size);
            EXPECT_NEAR (real[(size_t) k], expected.real(), tolerance * size) << "bin " << k;
            EXPECT_NEAR (imag[(size_t) k], expected.imag(), tolerance * size) << "bin " << k;
        }

        std::vector<float> back ((size_t) size);
        fft.inverse (real.data(), imag.data(), back.data());
        // Nothing divides by the size on the way back: at size 8 a sample of 0.5 returns as 4.
        for (int n = 0; n < size; ++n)
            EXPECT_NEAR (back[(size_t) n], size * input[(size_t) n], tolerance * size * size) << "sample " << n;
    }
}
} // namespace velor
