#pragma once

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
    static double dividedDifference (double a, double b, double secondAntiderivativeAtA, double secondAntiderivativeAtB) noexcept;

    template <SaturationStyle style>
    static float secondOrder (SecondOrderState& state, float x) noexcept;

    float crush (int channel, float x, float biasTotal) noexcept;

    static int secondOrderIndex (SaturationStyle style) noexcept;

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
};
} // namespace fervo
