#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace fervo
{
/** Turns mouse-wheel deltas into whole crossover steps. Small deltas (trackpads, smooth wheels)
    add up across events; turning the other way drops what had added up. Message thread only. */
class CrossoverWheel
{
public:
    /** The wheel delta of one notch of an ordinary wheel. */
    static constexpr float notch = 0.234375f;

    /** The whole steps this event makes (positive = up), carrying the fraction to the next. */
    int steps (const juce::MouseWheelDetails& wheel) noexcept;
    void reset() noexcept { remainder = 0.0f; }

private:
    float remainder = 0.0f;
};
} // namespace fervo
