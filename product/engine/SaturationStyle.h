#pragma once

#include <algorithm>
#include <cmath>

namespace fervo
{
/** The seven curves of the per-band "Style" choice, in choice-index order. Any other value passes
    the signal unchanged. */
enum class SaturationStyle
{
    tube,
    tape,
    warm,
    clip,
    fold,
    rectify,
    crush
};

constexpr int numSaturationStyles = 7;

/** Calls f.template operator()<S>() with the style as a compile-time constant, for example
    withStyle (style, [&]<SaturationStyle S> { process<S>(); }): the one place that turns a style
    into the template written for it. A value outside the seven styles calls nothing.

    Adding a style: append it to the enum and here (saved settings keep the choice index) and
    raise numSaturationStyles; give it its curve and first antiderivative in `curves` (for
    second-order anti-aliasing also its second antiderivative and slope) and the same in Highway
    vectors in AntialiasingKernel.cpp; size StyleShaper's per-style states, which are indexed by
    the style's value; give it an offset and a drive in SaturationStyle.cpp, compensation weights
    in CompensationFilter::weightsFor, a name in styleNames() and a help line on the plate. */
template <typename Function>
void withStyle (SaturationStyle style, Function&& f)
{
    switch (style)
    {
        case SaturationStyle::tube:
            return f.template operator()<SaturationStyle::tube>();
        case SaturationStyle::tape:
            return f.template operator()<SaturationStyle::tape>();
        case SaturationStyle::warm:
            return f.template operator()<SaturationStyle::warm>();
        case SaturationStyle::clip:
            return f.template operator()<SaturationStyle::clip>();
        case SaturationStyle::fold:
            return f.template operator()<SaturationStyle::fold>();
        case SaturationStyle::rectify:
            return f.template operator()<SaturationStyle::rectify>();
        case SaturationStyle::crush:
            return f.template operator()<SaturationStyle::crush>();
    }
}

/** The style's own bias, added to the band's Bias. Any thread. */
float styleOffset (SaturationStyle style) noexcept;

/** The input gain in dB that a Drive of driveDb gives this style. Any thread. */
float styleDriveDb (SaturationStyle style, float driveDb) noexcept;

/** Quantiser steps per unit of Crush for a Drive in dB: 2^15 at 0 dB down to 4 at 36 dB. */
double crushSteps (float driveDb) noexcept;

/** Crush's quantiser without dither: x clamped to [-1, 1], rounded to 1/steps, halves away from 0. */
inline float crushQuantise (float x, double steps) noexcept
{
    return (float) (std::round ((double) std::clamp (x, -1.0f, 1.0f) * steps) / steps);
}

/** The style's curve f(x), as the editor draws it and the band's DC reference evaluates it. Any
    thread; the Drive only matters for Crush. */
float shapeStatic (SaturationStyle style, float x, float driveDb) noexcept;

/** The smooth curves and their first and second antiderivatives, in double precision: the
    anti-aliasing takes differences of nearly equal antiderivative values. Crush has none and
    passes through here. */
namespace curves
{
constexpr double ln2 = 0.69314718055994530942;
constexpr double pi = 3.14159265358979323846;

/** ln cosh x without overflow. The argument of the logarithm lies in (1, 2], where a plain
        logarithm is as accurate in absolute terms as log1p, and cheaper. */
inline double logCosh (double x) noexcept
{
    const auto a = std::abs (x);
    return a + std::log (1.0 + std::exp (-2.0 * a)) - ln2;
}

/** Li2(-e^(-2x)) for x >= 0, from the Bernoulli-number series in u = -ln(1 + e^(-2x)): with
        |u| <= ln 2 seven terms are good to about 1e-13. */
inline double dilogarithmOfMinusExp (double x) noexcept
{
    const auto u = -std::log1p (std::exp (-2.0 * x));
    const auto u2 = u * u;
    // B_n / (n + 1)! for n = 2, 4, 6, 8, 10; B0 and B1 give the first two terms.
    const auto tail = 1.0 / 36.0 + u2 * (-1.0 / 3600.0 + u2 * (1.0 / 211680.0 + u2 * (-1.0 / 10886400.0 + u2 * (1.0 / 526901760.0))));
    return u - 0.25 * u2 + u * u2 * tail;
}

/** The integral of ln cosh from 0 to x, for x >= 0. */
inline double integralOfLogCosh (double x) noexcept
{
    return 0.5 * x * x - x * ln2 + pi * pi / 24.0 + 0.5 * dilogarithmOfMinusExp (x);
}

inline double f (SaturationStyle style, double x) noexcept
{
    switch (style)
    {
        case SaturationStyle::tube:
            return std::tanh (x);
        case SaturationStyle::tape:
            return 2.0 / pi * std::atan (0.5 * pi * x);
        case SaturationStyle::warm:
            return x / (1.0 + std::abs (x));
        case SaturationStyle::clip:
            return std::clamp (x, -1.0, 1.0);
        case SaturationStyle::fold:
            return std::sin (x);
        case SaturationStyle::rectify:
            return x > 0.0 ? std::tanh (x) : 0.2 * std::tanh (x);
        case SaturationStyle::crush:
            break;
    }
    return x;
}

/** F1' = f; zero at 0 except Fold's, which is -cos x. */
inline double antiderivative1 (SaturationStyle style, double x) noexcept
{
    switch (style)
    {
        case SaturationStyle::tube:
            return logCosh (x);
        case SaturationStyle::tape:
            return 2.0 / pi * (x * std::atan (0.5 * pi * x) - std::log1p (0.25 * pi * pi * x * x) / pi);
        case SaturationStyle::warm:
        {
            const auto a = std::abs (x);
            return a - std::log1p (a);
        }
        case SaturationStyle::clip:
        {
            const auto a = std::abs (x);
            return a <= 1.0 ? 0.5 * x * x : a - 0.5;
        }
        case SaturationStyle::fold:
            return -std::cos (x);
        case SaturationStyle::rectify:
            return x > 0.0 ? logCosh (x) : 0.2 * logCosh (x);
        case SaturationStyle::crush:
            break;
    }
    return 0.5 * x * x;
}

/** F2' = F1, zero at 0; only Warm, Clip and Rectify use it. */
inline double antiderivative2 (SaturationStyle style, double x) noexcept
{
    switch (style)
    {
        case SaturationStyle::warm:
        {
            const auto a = std::abs (x);
            return std::copysign (0.5 * x * x + a - (1.0 + a) * std::log1p (a), x);
        }
        case SaturationStyle::clip:
        {
            const auto a = std::abs (x);
            return a <= 1.0 ? x * x * x / 6.0 : std::copysign (0.5 * x * x - 0.5 * a + 1.0 / 6.0, x);
        }
        case SaturationStyle::rectify:
            return x > 0.0 ? integralOfLogCosh (x) : -0.2 * integralOfLogCosh (-x);
        case SaturationStyle::tube:
        case SaturationStyle::tape:
        case SaturationStyle::fold:
        case SaturationStyle::crush:
            break;
    }
    return x * x * x / 6.0;
}

/** f'(x) as the second-order fallback uses it (Warm, Clip, Rectify). */
inline double slope (SaturationStyle style, double x) noexcept
{
    switch (style)
    {
        case SaturationStyle::warm:
        {
            const auto d = 1.0 + std::abs (x);
            return 1.0 / (d * d);
        }
        case SaturationStyle::clip:
            return std::abs (x) < 1.0 ? 1.0 : 0.0;
        case SaturationStyle::rectify:
        {
            const auto c = std::cosh (std::min (std::abs (x), 30.0));
            return (x > 0.0 ? 1.0 : 0.2) / (c * c);
        }
        case SaturationStyle::tube:
        case SaturationStyle::tape:
        case SaturationStyle::fold:
        case SaturationStyle::crush:
            break;
    }
    return 1.0;
}

/** The first divided difference of F2 between a and b (their F2 values given), which second-order
    anti-aliasing builds on; for nearly equal inputs F1 at their midpoint and its curvature term. */
template <SaturationStyle style>
double dividedDifference (double a, double b, double secondAntiderivativeAtA, double secondAntiderivativeAtB) noexcept
{
    const auto difference = a - b;
    if (std::abs (difference) >= 0.001 * std::max (std::abs (a), 1.0))
        return (secondAntiderivativeAtA - secondAntiderivativeAtB) / difference;

    const auto m = 0.5 * (a + b);
    return antiderivative1 (style, m) + slope (style, m) * difference * difference / 24.0;
}
} // namespace curves
} // namespace fervo
