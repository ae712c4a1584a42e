#pragma once

#include <array>
#include <cstddef>

namespace velor
{
/** One biquad stage, normalised so that a0 is 1. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The two stages of the BS.1770 K-weighting at a sample rate: a high shelf of about +4 dB above
    1.68 kHz, then the RLB high-pass at about 38 Hz. */
std::array<BiquadCoefficients, 2> kWeightingStages (double sampleRate);

/** K-weights up to two channels in transposed direct form II. Not thread-safe; one per stream. */
class KWeightingFilter
{
public:
    void prepare (double sampleRate);
    void clear() noexcept { state = {}; }

    /** Channel 0 or 1. */
    double process (int channel, double x) noexcept
    {
        for (std::size_t stage = 0; stage < 2; ++stage)
        {
            const auto& f = stages[stage];
            auto& s = state[(std::size_t) channel][stage];
            const auto y = f.b0 * x + s[0];
            s[0] = f.b1 * x - f.a1 * y + s[1];
            s[1] = f.b2 * x - f.a2 * y;
            x = y;
        }
        return x;
    }

private:
    std::array<BiquadCoefficients, 2> stages {};
    std::array<std::array<std::array<double, 2>, 2>, 2> state {};
};
} // namespace velor
