#pragma once

#include "AntialiasingKernel.h"
#include "SaturationStyle.h"

#include <array>
#include <cstdint>

namespace fervo
{
/** One band's curves evaluated without audible aliasing: first-order antiderivative anti-aliasing
    for every smooth style, second-order for Warm, Clip and Rectify when the band is oversampled,
    and the dithered Crush quantiser. Every style keeps its own state for two channels, so a style
    being faded out keeps running on its own history.

    Audio thread once prepared; nothing here allocates. */
class StyleShaper
{
public:
    StyleShaper();

    /** Sets the rate-dependent constants; oversampled selects second-order anti-aliasing for Warm,
        Clip and Rectify and switches the linear correction of the first-order path off. */
    void prepare (double processingRate, bool oversampled) noexcept;

    /** The band's raw Drive in dB, which sets Crush's bit depth. Cheap when unchanged. */
    void setDrive (float driveDb) noexcept;

    /** f(x) of the style without anti-aliasing, at the Drive last set: the DC reference. */
    float shapeStatic (SaturationStyle style, float x) const noexcept;

    /** The anti-aliased curve for one sample of one channel. biasTotal is the operating point the
        input moves around (Crush's level follower measures the distance to it). Crush advances its
        noise generator on channel 0, so call channel 0 first for each sample. */
    float shapeAntialiased (SaturationStyle style, int channel, float x, float biasTotal) noexcept;

    /** The anti-aliased curve of a smooth style (not Crush) for n <= maxRun samples of one channel
        at once; sample by sample or in runs of any length, the outputs are the same. */
    void shapeRun (SaturationStyle style, int channel, const float* x, float* y, int n) noexcept;

    /** Crush for n samples of one or two channels (x1 and y1 unused with one), biasTotal the
        operating point of each sample: the same as shapeAntialiased() sample by sample, channel 0
        first. */
    void crushRun (const float* x0, const float* x1, const float* biasTotal, float* y0, float* y1, int numChannels, int n) noexcept;

    /** The same curve evaluated sample by sample in plain double precision: the reference the
        vectorised runs are measured against. */
    float shapeReference (SaturationStyle style, int channel, float x, float biasTotal) noexcept;

    static constexpr int maxRun = AntialiasingKernel::maxRun;

    /** Seeds the style's state for both channels as if the input had rested at the operating point. */
    void resetStyleState (SaturationStyle style, float operatingPoint) noexcept;

    /** Seeds only the second-order states (Warm, Clip, Rectify). */
    void resetSecondOrderStates (float operatingPoint) noexcept;

    /** Clears the Crush level followers and restarts its noise generator from its seed. */
    void resetCrush() noexcept;

    bool isOversampled() const noexcept { return oversampled; }

private:
    struct FirstOrderState
    {
        float x1 = 0.0f;
        double antiderivativeAtX1 = 0.0;
    };

    struct SecondOrderState
    {
        double x1 = 0.0, x2 = 0.0;
        double previousDifference = 0.0;
        double secondAntiderivativeAtX1 = 0.0;
    };

    using FirstOrderStates = std::array<FirstOrderState, 2>;
    using SecondOrderStates = std::array<SecondOrderState, 2>;

    template <SaturationStyle style>
    float firstOrder (FirstOrderState& state, float x) const noexcept;

    template <SaturationStyle style>
    static float secondOrder (SecondOrderState& state, float x) noexcept;

    float crush (int channel, float x, float biasTotal) noexcept;

    template <SaturationStyle style>
    float shapeScalar (int channel, float x) noexcept
    {
        const auto ch = (size_t) channel;
        if constexpr (style == SaturationStyle::warm || style == SaturationStyle::clip || style == SaturationStyle::rectify)
            return oversampled ? secondOrder<style> (secondOrderStates[(size_t) secondOrderIndex (style)][ch], x)
                               : firstOrder<style> (firstOrderStates[(size_t) style][ch], x);
        else
            return firstOrder<style> (firstOrderStates[(size_t) style][ch], x);
    }

    bool usesSecondOrder (SaturationStyle style) const noexcept
    {
        return oversampled && (style == SaturationStyle::warm || style == SaturationStyle::clip || style == SaturationStyle::rectify);
    }

    static constexpr int secondOrderIndex (SaturationStyle style) noexcept
    {
        return style == SaturationStyle::warm ? 0 : (style == SaturationStyle::clip ? 1 : 2);
    }

    static constexpr uint32_t crushSeed = 12345;

    std::array<FirstOrderStates, 6> firstOrderStates {};
    std::array<SecondOrderStates, 3> secondOrderStates {};
    bool oversampled = false;
    bool linearCorrection = true;

    std::array<float, 2> crushPeak {};
    float crushDecay = 0.999f;
    uint32_t crushState = crushSeed;
    float crushNoise = 0.0f;
    float crushDriveDb = 0.0f;
    double crushStepCount = crushSteps (0.0f);

    /** The kernel's work area: the history before the run, the run and the kernel's padding. */
    struct Work
    {
        std::array<float, maxRun + 2 + AntialiasingKernel::padding> x {};
        std::array<double, maxRun + 2 + AntialiasingKernel::padding> antiderivatives {}, differences {};
    };
    Work work;
};

template <SaturationStyle style>
inline float StyleShaper::firstOrder (FirstOrderState& state, float x) const noexcept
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
inline float StyleShaper::secondOrder (SecondOrderState& state, float input) noexcept
{
    const auto x = (double) input;
    const auto secondAntiderivative = curves::antiderivative2 (style, x);
    const auto d = curves::dividedDifference<style> (x, state.x1, secondAntiderivative, state.secondAntiderivativeAtX1);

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
            y = 2.0 * (curves::antiderivative1 (style, m) - curves::dividedDifference<style> (m, state.x1, curves::antiderivative2 (style, m), state.secondAntiderivativeAtX1)) / delta;
    }

    state.x2 = state.x1;
    state.previousDifference = d;
    state.x1 = x;
    state.secondAntiderivativeAtX1 = secondAntiderivative;
    return (float) y;
}
} // namespace fervo
