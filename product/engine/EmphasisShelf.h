#pragma once

#include "ControlSmoothing.h"
#include "FilterState.h"

#include <array>

namespace fervo
{
/** Emphasis: a first-order high shelf before the curve and its exact inverse after it, on the
    output and on the measurement path. Active while its control ramps or is not 0; while it
    ramps the coefficients follow it every sample. Audio thread once prepared; nothing allocates. */
class EmphasisShelf
{
public:
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, inverseB0 = 1.0f;

        float emphasise (float a, FilterState<>& s) const noexcept
        {
            const auto p = b0 * a + b1 * s.x1 - a1 * s.y1;
            s = { a, p };
            return p;
        }

        template <typename T>
        T deEmphasise (T in, FilterState<T>& s) const noexcept
        {
            const T out = (in + a1 * s.x1 - b1 * s.y1) * inverseB0;
            s = { in, out };
            return out;
        }
    };

    /** One channel's states: the shelf's, and its inverse's on the output and measurement paths. */
    struct Channel
    {
        FilterState<> pre, output, measurement;
    };

    void prepare (double sampleRate, float emphasisDb, int rampLength) noexcept;
    void clear() noexcept { channels = {}; }
    /** Once per block; firstBlock jumps to the new value. */
    void update (float emphasisDb, bool firstBlock) noexcept;
    void step() noexcept { shelf.step(); }

    bool isActive() const noexcept { return active; }
    bool isRamping() const noexcept { return shelf.isRamping(); }
    const Coefficients& coefficients() const noexcept { return shelf.get(); }
    Channel& channel (size_t c) noexcept { return channels[c]; }

    /** The shelf on one sample of one channel; inactive, it passes and the state follows it. */
    float emphasise (size_t c, float a) noexcept
    {
        auto& s = channels[c].pre;
        if (! active)
        {
            s = { a, a };
            return a;
        }
        return shelf.get().emphasise (a, s);
    }
    /** The same on n samples. */
    void emphasise (size_t c, const float* __restrict a, float* __restrict p, size_t n) noexcept;
    /** The inverse on one sample of a path; inactive, it passes and the state follows it. */
    float deEmphasise (float in, FilterState<>& s) const noexcept
    {
        if (! active)
        {
            s = { in, in };
            return in;
        }
        return shelf.get().deEmphasise (in, s);
    }

private:
    static Coefficients design (float emphasisDb, double sampleRate) noexcept;

    DesignedControl<Coefficients, &design> shelf;
    bool active = false;
    std::array<Channel, 2> channels {};
};
} // namespace fervo
