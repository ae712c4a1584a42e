#pragma once

#include "SaturationStyle.h"

namespace fervo
{
/** The make-up that keeps a sine's level steady through the curve: style, Drive in dB, bias
    (Bias / 100 x 0.5) and the emphasis gain at 1 kHz (1 without emphasis). Limited to [0.05, 4].
    Any thread; the editor scales its curve drawing with it. */
float staticLoudnessFactor (SaturationStyle style, float driveDb, float bias, float emphasisGain) noexcept;

/** One band's "Auto Gain" beyond the static factor: it measures the band's input power and the
    variance of its saturated signal and derives a correction that brings them together, adapting
    quickly after sudden level changes, and predicts the correction when a setting changes so that
    the level holds while the measurement catches up.

    Audio thread once prepared; no allocation. */
class BandLoudness
{
public:
    /** A band setting as the loudness sees it. */
    struct Setting
    {
        SaturationStyle style = SaturationStyle::tube;
        float driveDb = 0.0f;
        float bias = 0.0f;
        float emphasisGain = 1.0f;
        float staticFactor = 1.0f;
    };

    /** fs is the band's processing rate. Without keepState all measurements start again. */
    void prepare (double processingRate, bool keepState) noexcept;

    /** Forgets every measurement; the correction returns to 1. */
    void clear() noexcept;

    /** Per sample and channel: the band's incoming sample and its measured saturated sample. */
    void accumulate (float input, float measured) noexcept
    {
        const auto a = clampInput (input);
        inputPower += (double) (a * a);
        outputSum += (double) measured;
        outputSquareSum += (double) measured * (double) measured;
        ++count;
    }

    /** Per processing-rate sample, before the channels: advances the correction and returns its
        smoothed value (heading for 1 while autoGainOn is false). */
    float tick (bool autoGainOn) noexcept;

    /** Rescales the measured output statistics by the variance the new setting is expected to
        give a signal of the measured power, relative to the old setting. */
    void predict (const Setting& oldSetting, const Setting& newSetting) noexcept;

    /** Makes the measurement follow quickly for a while, after an emphasis change. */
    void openFastWindow() noexcept { fastWindow = fastWindowLength; }

    float getCorrection() const noexcept { return (float) smoothedCorrection; }

private:
    static float clampInput (float x) noexcept { return std::clamp (x, -4.0f, 4.0f); }
    static double expectedVariance (const Setting& setting, double inputPower) noexcept;

    double c30 = 0.0, c50 = 0.0, c400 = 0.0;
    int dropLimit = 1, jumpLimit = 1, fastWindowLength = 1;

    double inputPower = 0.0, outputSum = 0.0, outputSquareSum = 0.0;
    int count = 0;

    double fastPower = 0.0, slowPower = 0.0;
    int dropTicks = 0, jumpTicks = 0, fastWindow = 0;
    double smoothedPower = 0.0, outputMean = 0.0, outputMeanSquare = 0.0;
    int recomputeCountdown = 1;
    double correction = 1.0, smoothedCorrection = 1.0;
};

// Inline, so that the band's per-sample loop keeps its filter states in registers around it.
inline float BandLoudness::tick (bool autoGainOn) noexcept
{
    if (count == 0)
        return (float) smoothedCorrection;

    // One or two channels: no division per sample.
    const auto perSample = count == 2 ? 0.5 : 1.0 / (double) count;
    const auto power = inputPower * perSample;
    fastPower += (power - fastPower) * c50;
    slowPower += (power - slowPower) * c400;
    dropTicks = slowPower > 4.0 * fastPower ? dropTicks + 1 : 0;
    jumpTicks = fastPower > 4.0 * slowPower ? jumpTicks + 1 : 0;

    const auto fast = dropTicks >= dropLimit || jumpTicks >= jumpLimit || fastWindow > 0;
    const auto c = fast ? c50 : c400;
    if (fastWindow > 0)
        --fastWindow;

    smoothedPower += (power - smoothedPower) * c;
    outputMean += (outputSum * perSample - outputMean) * c;
    outputMeanSquare += (outputSquareSum * perSample - outputMeanSquare) * c;
    inputPower = outputSum = outputSquareSum = 0.0;
    count = 0;

    if (--recomputeCountdown <= 0)
    {
        recomputeCountdown = 32;
        const auto variance = std::max (outputMeanSquare - outputMean * outputMean, 0.0);
        if (smoothedPower > 1e-8 && variance > 1e-12)
            correction = std::clamp (std::sqrt (smoothedPower / variance), 0.25, 4.0);
    }

    smoothedCorrection += ((autoGainOn ? correction : 1.0) - smoothedCorrection) * c30;
    return (float) smoothedCorrection;
}
} // namespace fervo
