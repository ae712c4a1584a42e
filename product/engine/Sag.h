#pragma once

#include "ControlSmoothing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fervo
{
/** Sag: an envelope of the curve's input level that shifts the operating point, and a 20 Hz
    high-pass blended in by the Sag amount. Active while its control ramps or is above 0; inactive
    it rests cleared. Audio thread once prepared; nothing allocates. */
class Sag
{
public:
    /** The high-pass: a trapezoidal state-variable filter with Q = 1/sqrt(2). */
    struct Filter
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;

        template <typename T>
        T blend (T u, T& ic1, T& ic2, float amount) const noexcept
        {
            const T w = u - ic2;
            const T bp = a1 * ic1 + a2 * w;
            const T lp = ic2 + a2 * ic1 + a3 * w;
            ic1 = 2.0f * bp - ic1;
            ic2 = 2.0f * lp - ic2;
            const T hp = u - 1.41421356237f * bp - lp;
            return u + amount * (hp - u);
        }
    };

    struct Channel
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    void prepare (double sampleRate, float sag, int rampLength) noexcept;
    /** The envelopes, the shift and the filter states. */
    void clear() noexcept;
    void update (float sag, bool firstBlock) noexcept;

    bool isActive() const noexcept { return active; }
    /** While active, once per sample before the curve: the envelope moves on by the peak the
        curve's input last reached, which starts again; returns the operating point's shift. */
    float step() noexcept
    {
        envelope1 += (peak - envelope1) * (peak > envelope1 ? attack : release);
        envelope2 += (envelope1 - envelope2) * secondStage;
        peak = 0.0f;
        amountNow = control.getNextValue();
        shift = amountNow * 0.4f * envelope2 / (envelope2 + 1.0f);
        return shift;
    }
    /** While active, each channel's driven input after step(). */
    void measure (float d) noexcept { peak = std::max (peak, std::abs (d)); }

    float getAmount() const noexcept { return amountNow; }
    float getShift() const noexcept { return shift; }
    const Filter& filter() const noexcept { return highPass; }
    Channel& channel (size_t c) noexcept { return channels[c]; }

    /** The high-pass blend on one sample of one channel, while active. */
    float process (size_t c, float u) noexcept
    {
        auto& s = channels[c];
        return highPass.blend (u, s.ic1, s.ic2, amountNow);
    }

private:
    LinearSmoother control;
    bool active = false;
    float amountNow = 0.0f;
    float peak = 0.0f, envelope1 = 0.0f, envelope2 = 0.0f, shift = 0.0f;
    float attack = 0.0f, release = 0.0f, secondStage = 0.0f;
    Filter highPass;
    std::array<Channel, 2> channels {};
};
} // namespace fervo
