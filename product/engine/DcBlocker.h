/*
 * Removes DC from up to two channels with a one-pole high-pass that keeps its last input and
 * output between calls; prepare() sets the pole for the sample rate.
 */
#pragma once

#include "FilterState.h"
#include "SaturationStyle.h"

#include <array>

namespace fervo
{
/** The 5 Hz DC blocker after the compensation filter. Audio thread once prepared. */
class DcBlocker
{
public:
    template <typename T>
    static T block (T o, FilterState<T>& s, float r) noexcept
    {
        const T u = o - s.x1 + r * s.y1;
        s = { o, u };
        return u;
    }

    // The pole is 1 - 2 pi x 5 Hz / rate, about 0.99935 at 48 kHz.
    void prepare (double sampleRate) noexcept { r = (float) (1.0 - 10.0 * curves::pi / sampleRate); }
    void clear() noexcept { states = {}; }

    float process (size_t c, float o) noexcept { return block (o, states[c], r); }
    float getR() const noexcept { return r; }
    FilterState<>& state (size_t c) noexcept { return states[c]; }

private:
    float r = 0.999f;
    std::array<FilterState<>, 2> states {};
};
} // namespace fervo
