#pragma once

#include "SaturationStyle.h"

#include <array>

namespace fervo
{
/** The short FIRs that lift the top of the band which antiderivative averaging dulls, for two
    channels: a first-order kind for first-order anti-aliasing and a second-order kind for
    second-order anti-aliasing. Both have unity gain at 0 Hz. Audio thread; no allocation. */
class CompensationFilter
{
public:
    /** How much of each kind a style uses: first-order and second-order weight. */
    struct Weights
    {
        float first = 0.0f, second = 0.0f;
    };

    static constexpr Weights weightsFor (SaturationStyle style) noexcept
    {
        switch (style)
        {
            case SaturationStyle::tube:
            case SaturationStyle::tape:
            case SaturationStyle::fold:
                return { 1.0f, 0.0f };
            case SaturationStyle::warm:
            case SaturationStyle::clip:
            case SaturationStyle::rectify:
                return { 0.0f, 1.0f };
            case SaturationStyle::crush:
                break;
        }
        return {};
    }

    /** Runs both kinds on o and blends them: o + w1 (FIR1(o) - o) + w2 (FIR2(o) - o). */
    float processBlend (int channel, float o, Weights weights) noexcept
    {
        auto& h = history[(size_t) channel];
        const auto first = 1.7f * o - 0.7f * h[0];
        const auto second = 2.6568785f * o - 0.86911887f * h[0] - 0.78775966f * h[1];
        h[1] = h[0];
        h[0] = o;
        return o + weights.first * (first - o) + weights.second * (second - o);
    }

    void clear() noexcept { history = {}; }

private:
    std::array<std::array<float, 2>, 2> history {};
};
} // namespace fervo
