#include "ToneTilt.h"

#include "SaturationStyle.h"

namespace fervo
{
void ToneTilt::steps (float* g, float* high, float* low, size_t n) noexcept
{
    if (! tone.isRamping())
    {
        const auto& k = tone.get();
        std::fill_n (g, n, k.g);
        std::fill_n (high, n, k.high);
        std::fill_n (low, n, k.low);
        return;
    }

    for (size_t i = 0; i < n; ++i)
    {
        tone.step();
        const auto& k = tone.get();
        g[i] = k.g;
        high[i] = k.high;
        low[i] = k.low;
    }
}

// The pivot moves with the tilt: 900 Hz at 0, an octave up at +12 dB and down at -12 dB.
ToneTilt::Coefficients ToneTilt::design (float toneDb, double sampleRate) noexcept
{
    const auto p = std::pow (10.0, toneDb / 40.0);
    const auto pivot = std::min (0.49 * sampleRate, std::max (1.0, 900.0 * p));
    const auto g = std::tan (curves::pi * pivot / sampleRate);
    return { (float) (g / (1.0 + g)), (float) p, (float) (1.0 / p) };
}
} // namespace fervo
