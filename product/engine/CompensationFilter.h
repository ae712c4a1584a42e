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

    /** The last two inputs of one channel, newest first. */
    using History = std::array<float, 2>;

    /** How a run applies the filters: off (the band is not oversampled), none (Crush: only the
        history moves on) or the one kind a smooth style uses. */
    enum class Kind
    {
        off,
        none,
        first,
        second
    };

    static constexpr Kind kindFor (SaturationStyle style) noexcept
    {
        const auto w = weightsFor (style);
        return w.first > 0.0f ? Kind::first : (w.second > 0.0f ? Kind::second : Kind::none);
    }

    /** blendOf() with the weights of one kind alone: the same value without the products by one
        and by zero. */
    template <Kind kind, typename T>
    static T applyOf (T o, T o1, T o2) noexcept
    {
        if constexpr (kind == Kind::first)
            return o + ((1.7f * o - 0.7f * o1) - o);
        else if constexpr (kind == Kind::second)
            return o + ((2.6568785f * o - 0.86911887f * o1 - 0.78775966f * o2) - o);
        else
            return o;
    }

    /** Runs both kinds on o and blends them: o + w1 (FIR1(o) - o) + w2 (FIR2(o) - o). */
    float processBlend (int channel, float o, Weights weights) noexcept
    {
        return blend (history[(size_t) channel], o, weights);
    }

    /** processBlend() on a history the caller keeps, e.g. in a local for a run of samples. */
    static float blend (History& h, float o, Weights weights) noexcept
    {
        const auto out = blendOf (o, h[0], h[1], weights);
        h[1] = h[0];
        h[0] = o;
        return out;
    }

    /** The blended output for input o after o1 and o2 (the oldest). */
    static float blendOf (float o, float o1, float o2, Weights weights) noexcept
    {
        const auto first = 1.7f * o - 0.7f * o1;
        const auto second = 2.6568785f * o - 0.86911887f * o1 - 0.78775966f * o2;
        return o + weights.first * (first - o) + weights.second * (second - o);
    }

    History getHistory (int channel) const noexcept { return history[(size_t) channel]; }
    void setHistory (int channel, History h) noexcept { history[(size_t) channel] = h; }

    void clear() noexcept { history = {}; }

private:
    std::array<History, 2> history {};
};
} // namespace fervo
