/*
 * Divides wheel movement into whole notches and carries the rest over.
 */
#include "CrossoverWheel.h"

namespace fervo
{
int CrossoverWheel::steps (const juce::MouseWheelDetails& wheel) noexcept
{
    auto delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (wheel.isReversed)
        delta = -delta;
    if (delta == 0.0f)
        return 0;

    if (remainder * delta < 0.0f)
        remainder = 0.0f;
    const auto total = delta / notch + remainder;
    // Truncating keeps the remainder's sign: a delta of 0.375 is 1.6 notches, so one step and 0.6
    // carried.
    const auto whole = (int) std::trunc (total);
    remainder = total - (float) whole;
    return whole;
}
} // namespace fervo
