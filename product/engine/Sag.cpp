/*
 * Sets up the sag's envelope and high-pass coefficients for a sample rate and switches the effect
 * on or off with its control.
 */
#include "Sag.h"

#include "SaturationStyle.h"

namespace fervo
{
void Sag::prepare (double sampleRate, float sag, int rampLength) noexcept
{
    // One-pole coefficient for a 3 ms time constant: about 0.0069 at 48 kHz.
    attack = (float) (1.0 - std::exp (-1.0 / (0.003 * sampleRate)));
    release = (float) (1.0 - std::exp (-1.0 / (0.15 * sampleRate)));
    secondStage = (float) (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
    // The cap keeps the tangent's argument below pi/2.
    const auto g = std::tan (curves::pi * std::min (20.0, 0.49 * sampleRate) / sampleRate);
    const auto a1 = 1.0 / (1.0 + g * (g + std::sqrt (2.0)));
    highPass = { (float) a1, (float) (g * a1), (float) (g * g * a1) };

    resetControl (control, rampLength, sag);
    amountNow = control.getCurrentValue();
    active = sag > 0.0f;
}

void Sag::clear() noexcept
{
    peak = envelope1 = envelope2 = shift = 0.0f;
    channels = {};
}

void Sag::update (float sag, bool firstBlock) noexcept
{
    updateControl (control, sag, firstBlock);
    // A ramp down to 0 still counts as active, so the effect fades out before its states are
    // cleared.
    active = control.isSmoothing() || control.getTargetValue() > 0.0f;
    if (! active)
        clear();
}
} // namespace fervo
