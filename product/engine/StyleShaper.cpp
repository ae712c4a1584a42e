/*
 * Turns input samples into saturated ones by carrying the last inputs and antiderivatives of each
 * style and channel from call to call. Smooth styles go through shapeRun(), which lays that
 * history in front of the new samples in the work area, lets the kernel fill in the rest and takes
 * the new history from the end; crush() instead follows the level and adds dither.
 * shapeAntialiased() picks between the two for a single sample. The channels and styles share one
 * work area, so an object serves one thread at a time.
 */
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
    // Per-sample factor for a 30 ms time constant: at 48 kHz exp (-1/1440), about 0.9993.
    crushDecay = (float) std::exp (-1.0 / (0.03 * processingRate));

    // The first call chooses the instruction set; better here than on the audio thread.
    auto scratch = *this;
    // The warm-up runs on a copy, so the zero sample leaves the live histories as they were.
    float x = 0.0f, y = 0.0f;
    scratch.shapeRun (SaturationStyle::tube, 0, &x, &y, 1);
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

    // At rest the divided difference of the second antiderivative equals the first antiderivative,
    // so a constant input carries on without a jump after the reset.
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
    // Rises at once and falls exponentially; measured from the bias, so a constant offset does not
    // count as signal.
    peak = std::max (crushDecay * peak, std::abs (x - biasTotal));
    const auto steps = (float) crushStepCount;
    const auto p = peak * steps;

    // No dither on near-silence, and none once the signal spans more than a few steps.
    const auto g1 = std::clamp ((p - 0.03f) / 0.04f, 0.0f, 1.0f);
    // With p the peak in steps, this gain is 1 up to p = 1, 0.5 at 2.5 and 0 from 4.
    const auto g2 = std::clamp ((4.0f - p) / 3.0f, 0.0f, 1.0f);

    // Channel 1 reuses the value drawn for channel 0, so both get the same noise, from -0.5 to
    // just below 0.5 of a step before the gains.
    if (channel == 0)
    {
        crushState = crushState * 1664525u + 1013904223u;
        crushNoise = (float) (crushState >> 8) * (1.0f / 16777216.0f) - 0.5f;
    }

    return crushQuantise (x + crushNoise * g1 * g2 / steps, crushStepCount);
}

void StyleShaper::crushRun (const float* x0, const float* x1, const float* biasTotal, float* y0, float* y1, int numChannels, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        y0[i] = crush (0, x0[i], biasTotal[i]);
        if (numChannels > 1)
            y1[i] = crush (1, x1[i], biasTotal[i]);
    }
}

float StyleShaper::shapeAntialiased (SaturationStyle style, int channel, float x, float biasTotal) noexcept
{
    if (style == SaturationStyle::crush)
        return crush (channel, x, biasTotal);
    if ((int) style < 0 || (int) style >= numSaturationStyles)
        return x;

    // One sample goes through the same vectors as a run, so both give the same output.
    float y = 0.0f;
    shapeRun (style, channel, &x, &y, 1);
    return y;
}

void StyleShaper::shapeRun (SaturationStyle style, int channel, const float* x, float* y, int n) noexcept
{
    const auto ch = (size_t) channel;
    if (usesSecondOrder (style))
    {
        auto& state = secondOrderStates[(size_t) secondOrderIndex (style)][ch];
        work.x[0] = (float) state.x2;
        work.x[1] = (float) state.x1;
        std::copy (x, x + n, work.x.begin() + 2);
        work.antiderivatives[1] = state.secondAntiderivativeAtX1;
        work.differences[0] = state.previousDifference;
        AntialiasingKernel::secondOrder (style, work.x.data(), work.antiderivatives.data(), work.differences.data(), y, n);
        // The two history slots shift the run, so its last two inputs sit at n and n + 1; for n =
        // 1 they are the old x1 and the new sample.
        state.x2 = work.x[(size_t) n];
        state.x1 = work.x[(size_t) n + 1];
        state.secondAntiderivativeAtX1 = work.antiderivatives[(size_t) n + 1];
        state.previousDifference = work.differences[(size_t) n];
        return;
    }

    auto& state = firstOrderStates[(size_t) style][ch];
    work.x[0] = state.x1;
    std::copy (x, x + n, work.x.begin() + 1);
    work.antiderivatives[0] = state.antiderivativeAtX1;
    AntialiasingKernel::firstOrder (style, work.x.data(), work.antiderivatives.data(), y, n, linearCorrection);
    state.x1 = work.x[(size_t) n];
    state.antiderivativeAtX1 = work.antiderivatives[(size_t) n];
}

// Works on the same histories as shapeRun(), so compare the two on separate objects fed the same
// input.
float StyleShaper::shapeReference (SaturationStyle style, int channel, float x, float biasTotal) noexcept
{
    auto y = x;
    withStyle (style, [&]<SaturationStyle S>
               {
                   if constexpr (S == SaturationStyle::crush)
                       y = crush (channel, x, biasTotal);
                   else
                       y = shapeScalar<S> (channel, x); });
    return y;
}
} // namespace fervo
