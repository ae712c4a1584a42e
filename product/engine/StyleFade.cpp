/*
 * Counts a style change down one sample at a time, giving for each the new style's share and the
 * compensation weights interpolated to match.
 */
#include "StyleFade.h"

namespace fervo
{
void StyleFade::start (const From& old, double hostRate, int oversamplingFactor) noexcept
{
    from = old;
    length = std::max (1, (int) (0.02 * hostRate * oversamplingFactor));
    remaining = length;
}

void StyleFade::step (SaturationStyle style) noexcept
{
    fading = remaining > 0;
    if (! fading)
    {
        weight = 1.0f;
        weights = CompensationFilter::weightsFor (style);
        return;
    }

    // Taken before the decrement: with a length of 960 the weight runs from 0 to 959/960, then the
    // branch above gives 1.
    weight = 1.0f - (float) remaining / (float) length;
    --remaining;
    const auto a = CompensationFilter::weightsFor (from.style);
    const auto b = CompensationFilter::weightsFor (style);
    weights = { a.first + (b.first - a.first) * weight, a.second + (b.second - a.second) * weight };
}

void StyleFade::rest (SaturationStyle style) noexcept
{
    fading = false;
    weight = 1.0f;
    weights = CompensationFilter::weightsFor (style);
}
} // namespace fervo
