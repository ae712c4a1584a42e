#pragma once

#include "CompensationFilter.h"
#include "StyleShaper.h"

namespace fervo
{
/** The 20 ms cross-fade from the style before a change, which runs on frozen at its drive,
    operating point, DC reference and make-up, and with it the blend of the two styles'
    compensation weights. Audio thread; nothing allocates. */
class StyleFade
{
public:
    struct From
    {
        SaturationStyle style = SaturationStyle::tube;
        float driveGain = 1.0f, biasTotal = 0.0f, dc = 0.0f, makeUp = 1.0f;
    };

    /** Starts the fade from `old`, 20 ms long at the processing rate hostRate x oversamplingFactor. */
    void start (const From& old, double hostRate, int oversamplingFactor) noexcept;
    /** Cancels a fade. */
    void clear() noexcept
    {
        remaining = 0;
        fading = false;
    }
    /** While samples of the fade remain. */
    bool isRunning() const noexcept { return remaining > 0; }

    /** Once per sample after the curve, towards `style`. */
    void step (SaturationStyle style) noexcept;
    /** Between runs, which never fade. */
    void rest (SaturationStyle style) noexcept;

    /** Whether the sample last stepped fades. */
    bool isFading() const noexcept { return fading; }
    CompensationFilter::Weights getWeights() const noexcept { return weights; }
    /** While fading: o blended with the old style's output for the pre-emphasised input p. */
    float blend (StyleShaper& shaper, int channel, float o, float p, float correction) const noexcept
    {
        const auto old = (shaper.shapeAntialiased (from.style, channel, p * from.driveGain + from.biasTotal, from.biasTotal) - from.dc) * from.makeUp * correction;
        return weight * o + (1.0f - weight) * old;
    }

private:
    From from;
    int length = 1, remaining = 0;
    bool fading = false;
    float weight = 1.0f;
    CompensationFilter::Weights weights;
};
} // namespace fervo
