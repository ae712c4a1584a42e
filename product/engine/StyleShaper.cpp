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
    switch (style)
    {
        case SaturationStyle::tube:
            return shape<SaturationStyle::tube> (channel, x, biasTotal);
        case SaturationStyle::tape:
            return shape<SaturationStyle::tape> (channel, x, biasTotal);
        case SaturationStyle::warm:
            return shape<SaturationStyle::warm> (channel, x, biasTotal);
        case SaturationStyle::clip:
            return shape<SaturationStyle::clip> (channel, x, biasTotal);
        case SaturationStyle::fold:
            return shape<SaturationStyle::fold> (channel, x, biasTotal);
        case SaturationStyle::rectify:
            return shape<SaturationStyle::rectify> (channel, x, biasTotal);
        case SaturationStyle::crush:
            return crush (channel, x, biasTotal);
    }
    return x;
}
} // namespace fervo
