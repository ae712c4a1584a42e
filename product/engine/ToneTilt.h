#pragma once

#include "ControlSmoothing.h"

#include <array>

namespace fervo
{
/** Tone: a tilt around a pivot that moves with it, the highs up and the lows down by the same
    amount; while it ramps the coefficients follow it every sample. Audio thread once prepared;
    nothing allocates. */
class ToneTilt
{
public:
    struct Coefficients
    {
        float g = 0.0f, high = 1.0f, low = 1.0f;
    };

    template <typename T>
    static T tilt (T u, T& state, float g, float high, float low) noexcept
    {
        const T v = (u - state) * g;
        const T lowPart = v + state;
        state = lowPart + v;
        return (u - lowPart) * high + lowPart * low;
    }

    void prepare (double sampleRate, float toneDb, int rampLength) noexcept { tone.prepare (sampleRate, toneDb, rampLength); }
    void clear() noexcept { states = {}; }
    /** Once per block; firstBlock jumps to the new value. */
    void update (float toneDb, bool firstBlock) noexcept { tone.update (toneDb, firstBlock); }
    void step() noexcept { tone.step(); }
    /** The coefficients of the next n samples, stepping as step() does. */
    void steps (float* g, float* high, float* low, size_t n) noexcept;

    float process (size_t c, float u) noexcept
    {
        const auto& k = tone.get();
        return tilt (u, states[c], k.g, k.high, k.low);
    }
    float& state (size_t c) noexcept { return states[c]; }

private:
    static Coefficients design (float toneDb, double sampleRate) noexcept;

    DesignedControl<Coefficients, &design> tone;
    std::array<float, 2> states {};
};
} // namespace fervo
