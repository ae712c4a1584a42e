#pragma once

#include "BandLoudness.h"
#include "FervoParameters.h"

namespace fervo
{
/** A band's parameter values in their own units: Drive in dB, the others in per cent. */
struct BandValues
{
    int style = 0;
    float driveDb = 0.0f;
    float biasPercent = 0.0f;
    float tonePercent = 0.0f;
    float mixPercent = 100.0f;
    float emphasisPercent = 0.0f;
    float sagPercent = 0.0f;
    bool bypassed = false;
};

/** A band's controls in the units its sound uses. */
struct BandSettings
{
    SaturationStyle style = SaturationStyle::tube;
    float driveDb = 0.0f;
    /** Added to the curve's input: Bias / 100 x 0.5. */
    float bias = 0.0f;
    /** Mix / 100, and 0 while the band is bypassed. */
    float mix = 1.0f;
    /** Tone and Emphasis / 100 x 12 dB. */
    float toneDb = 0.0f;
    float emphasisDb = 0.0f;
    /** Sag / 100. */
    float sag = 0.0f;
};

/** The one mapping from a band's parameter values to its sound: the engine reads its bands and
    the plate's card draws its curve through it, so a changed range changes both. Any thread. */
BandSettings bandSettings (const BandValues& values) noexcept;

/** bandSettings() of the parameters' current values. Any thread. */
BandSettings readBandSettings (const BandParameters& parameters) noexcept;

/** The emphasis shelf of emphasisDb on a band running at sampleRate: a first-order high shelf
    around 3 kHz with unity gain at 0 Hz, y = b0 x + b1 x1 - a1 y1. Any thread. */
struct EmphasisCoefficients
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};
EmphasisCoefficients emphasisCoefficients (double emphasisDb, double sampleRate) noexcept;

/** The gain of the emphasis shelf of emphasisDb at hz, for a band running at sampleRate. Any thread. */
float emphasisGainAt (float emphasisDb, double hz, double sampleRate) noexcept;

/** The setting the band's loudness works with when its curve is `style` and its other controls
    are `settings`, on a band running at sampleRate: the emphasis gain at 1 kHz (1 without
    emphasis) and the static make-up for them. Any thread. */
BandLoudness::Setting loudnessSetting (SaturationStyle style, const BandSettings& settings, double sampleRate) noexcept;
} // namespace fervo
