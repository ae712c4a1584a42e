#pragma once

#include <juce_core/juce_core.h>

namespace velor
{
/** The knob's travel: angles are measured clockwise from straight up, and the dial turns through
    270 degrees centred on the top, leaving the bottom quarter of the circle open. Any thread. */
struct KnobTravel
{
    /** Three quarters of a turn. */
    static constexpr float degrees = 270.0f;
    static constexpr float startDegrees = -0.5f * degrees;
    /** The same three quarters of a turn, 1.5 pi. */
    static constexpr float radians = 1.5f * juce::MathConstants<float>::pi;
    static constexpr float startRadians = -0.5f * radians;

    /** The angle in radians at which a normalised value is drawn. */
    static constexpr float angle (float normalised) noexcept { return normalised * radians + startRadians; }
};
} // namespace velor
