#include "StyleShaper.h"

namespace fervo
{
StyleShaper::StyleShaper()
{
    for (int s = 0; s < numSaturationStyles; ++s)
    {
        const auto style = (SaturationStyle) s;
        resetStyleState (style, styleOffset (style));
    }
}

void StyleShaper::prepare (double processingRate, bool isOversampled) noexcept
{
    oversampled = isOversampled;
    linearCorrection = ! isOversampled;
    crushDecay = (float) std::exp (-1.0 / (0.03 * processingRate));
}

void StyleShaper::setDrive (float driveDb) noexcept
{
    if (driveDb != crushDriveDb)
    {
        crushDriveDb = driveDb;
        crushStepCount = crushSteps (driveDb);
    }
}

float StyleShaper::shapeStatic (SaturationStyle style, float x) const noexcept
{
    if (style == SaturationStyle::crush)
        return crushQuantise (x, crushStepCount);

    return (float) curves::f (style, (double) x);
}

int StyleShaper::secondOrderIndex (SaturationStyle style) noexcept
{
    return style == SaturationStyle::warm ? 0 : (style == SaturationStyle::clip ? 1 : 2);
}

void StyleShaper::resetStyleState (SaturationStyle style, float operatingPoint) noexcept
{
    if (style == SaturationStyle::crush || (int) style < 0 || (int) style >= numSaturationStyles)
        return;

    const auto p = (double) operatingPoint;
    for (auto& state : firstOrderStates[(size_t) style])
        state = { operatingPoint, curves::antiderivative1 (style, p) };

    if (style == SaturationStyle::warm || style == SaturationStyle::clip || style == SaturationStyle::rectify)
        for (auto& state : secondOrderStates[(size_t) secondOrderIndex (style)])
            state = { p, p, curves::antiderivative1 (style, p), curves::antiderivative2 (style, p) };
}

void StyleShaper::resetSecondOrderStates (float operatingPoint) noexcept
{
    for (auto style : { SaturationStyle::warm, SaturationStyle::clip, SaturationStyle::rectify })
        resetStyleState (style, operatingPoint);
}

void StyleShaper::resetCrush() noexcept
{
    crushPeak = {};
    crushState = crushSeed;
    crushNoise = 0.0f;
}

template <SaturationStyle style>
float StyleShaper::firstOrder (FirstOrderState& state, float x) const noexcept
{
    const auto xd = (double) x;
    const auto x1 = (double) state.x1;
    const auto difference = xd - x1;
    const auto antiderivative = curves::antiderivative1 (style, xd);

    auto y = std::abs (difference) > 1e-5 * std::max (std::abs (xd), 1.0)
               ? (antiderivative - state.antiderivativeAtX1) / difference
               : curves::f (style, 0.5 * (xd + x1));

    if (linearCorrection)
    {
        // Gives back the half sample the averaging costs in the nearly linear range and fades out
        // as the level rises.
        constexpr auto k = style == SaturationStyle::rectify ? 0.3 : 0.5;
        const auto m2 = 2.0 * std::max (std::abs (xd), std::abs (x1));
        const auto m4 = (m2 * m2) * (m2 * m2);
        y += k * difference / (m4 + 1.0);
    }

    state.x1 = x;
    state.antiderivativeAtX1 = antiderivative;
    return (float) y;
}

template <SaturationStyle style>
double StyleShaper::dividedDifference (double a, double b, double secondAntiderivativeAtA, double secondAntiderivativeAtB) noexcept
{
    const auto difference = a - b;
    if (std::abs (difference) >= 0.001 * std::max (std::abs (a), 1.0))
        return (secondAntiderivativeAtA - secondAntiderivativeAtB) / difference;

    const auto m = 0.5 * (a + b);
    return curves::antiderivative1 (style, m) + curves::slope (style, m) * difference * difference / 24.0;
}

template <SaturationStyle style>
float StyleShaper::secondOrder (SecondOrderState& state, float input) noexcept
{
    const auto x = (double) input;
    const auto secondAntiderivative = curves::antiderivative2 (style, x);
    const auto d = dividedDifference<style> (x, state.x1, secondAntiderivative, state.secondAntiderivativeAtX1);

    double y;
    if (std::abs (x - state.x2) >= 0.001 * std::max (std::abs (x), 1.0))
    {
        y = 2.0 * (d - state.previousDifference) / (x - state.x2);
    }
    else
    {
        const auto m = 0.5 * (x + state.x2);
        const auto delta = m - state.x1;
        if (std::abs (delta) < 0.001 * std::max (std::abs (m), 1.0))
            y = curves::f (style, (x + state.x1 + state.x2) / 3.0);
        else
            y = 2.0 * (curves::antiderivative1 (style, m) - dividedDifference<style> (m, state.x1, curves::antiderivative2 (style, m), state.secondAntiderivativeAtX1)) / delta;
    }

    state.x2 = state.x1;
    state.previousDifference = d;
    state.x1 = x;
    state.secondAntiderivativeAtX1 = secondAntiderivative;
    return (float) y;
}

float StyleShaper::crush (int channel, float x, float biasTotal) noexcept
{
    auto& peak = crushPeak[(size_t) channel];
    peak = std::max (crushDecay * peak, std::abs (x - biasTotal));
    const auto steps = (float) crushStepCount;
    const auto p = peak * steps;

    // No dither on near-silence, and none once the signal spans more than a few steps.
    const auto g1 = std::clamp ((p - 0.03f) / 0.04f, 0.0f, 1.0f);
    const auto g2 = std::clamp ((4.0f - p) / 3.0f, 0.0f, 1.0f);

    if (channel == 0)
    {
        crushState = crushState * 1664525u + 1013904223u;
        crushNoise = (float) (crushState >> 8) * (1.0f / 16777216.0f) - 0.5f;
    }

    return crushQuantise (x + crushNoise * g1 * g2 / steps, crushStepCount);
}

float StyleShaper::shapeAntialiased (SaturationStyle style, int channel, float x, float biasTotal) noexcept
{
    const auto ch = (size_t) channel;
    switch (style)
    {
        case SaturationStyle::tube: return firstOrder<SaturationStyle::tube> (firstOrderStates[0][ch], x);
        case SaturationStyle::tape: return firstOrder<SaturationStyle::tape> (firstOrderStates[1][ch], x);
        case SaturationStyle::fold: return firstOrder<SaturationStyle::fold> (firstOrderStates[4][ch], x);
        case SaturationStyle::warm:
            return oversampled ? secondOrder<SaturationStyle::warm> (secondOrderStates[0][ch], x)
                               : firstOrder<SaturationStyle::warm> (firstOrderStates[2][ch], x);
        case SaturationStyle::clip:
            return oversampled ? secondOrder<SaturationStyle::clip> (secondOrderStates[1][ch], x)
                               : firstOrder<SaturationStyle::clip> (firstOrderStates[3][ch], x);
        case SaturationStyle::rectify:
            return oversampled ? secondOrder<SaturationStyle::rectify> (secondOrderStates[2][ch], x)
                               : firstOrder<SaturationStyle::rectify> (firstOrderStates[5][ch], x);
        case SaturationStyle::crush: return crush (channel, x, biasTotal);
    }
    return x;
}
} // namespace fervo
