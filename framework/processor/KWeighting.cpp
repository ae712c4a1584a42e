/*
 * Derives both K-weighting biquads from the sample rate by the bilinear transform, so the curve
 * keeps its corner frequencies at rates other than 48 kHz.
 */
#include "KWeighting.h"

#include <cmath>

namespace velor
{
std::array<BiquadCoefficients, 2> kWeightingStages (double sampleRate)
{
    std::array<BiquadCoefficients, 2> stages;

    // The high shelf.
    {
        // The constant is pi times about 1682 Hz, which makes k the prewarped corner.
        const auto k = std::tan (5284.078578647628 / sampleRate);
        const auto q = 0.7071752369554196;
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto a0 = 1.0 + k / q + k * k;
        stages[0] = { (vh + vb * k / q + k * k) / a0,
                      2.0 * (k * k - vh) / a0,
                      (vh - vb * k / q + k * k) / a0,
                      2.0 * (k * k - 1.0) / a0,
                      (1.0 - k / q + k * k) / a0 };
    }

    // The high-pass.
    {
        const auto k = std::tan (119.8061151453059 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;
        // The numerator stays 1, -2, 1; only the feedback terms are divided by a0.
        stages[1] = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }

    return stages;
}

void KWeightingFilter::prepare (double sampleRate)
{
    stages = kWeightingStages (sampleRate);
    // The old state belongs to the previous coefficients.
    clear();
}
} // namespace velor
