/*
 * Turns the band's parameters, mostly percentages, into the units the processing uses, and derives
 * the emphasis shelf and its gain at a frequency. loudnessSetting builds on these to describe a
 * band to the loudness.
 */
#include "BandSettings.h"

#include <complex>

namespace fervo
{
BandSettings bandSettings (const BandValues& values) noexcept
{
    BandSettings s;
    s.style = (SaturationStyle) values.style;
    s.driveDb = values.driveDb;
    // Full scale is 0.5, so 50 percent gives 0.25.
    s.bias = values.biasPercent / 100.0f * 0.5f;
    // Bypass is a mix of zero; the other settings keep their values.
    s.mix = values.bypassed ? 0.0f : values.mixPercent / 100.0f;
    s.toneDb = values.tonePercent / 100.0f * 12.0f;
    s.emphasisDb = values.emphasisPercent / 100.0f * 12.0f;
    s.sag = values.sagPercent / 100.0f;
    return s;
}

BandSettings readBandSettings (const BandParameters& parameters) noexcept
{
    return bandSettings ({ .style = parameters.style->getIndex(),
                           .driveDb = parameters.drive->get(),
                           .biasPercent = parameters.bias->get(),
                           .tonePercent = parameters.tone->get(),
                           .mixPercent = parameters.mix->get(),
                           .emphasisPercent = parameters.emphasis->get(),
                           .sagPercent = parameters.sag->get(),
                           .bypassed = parameters.bandBypass->get() });
}

// The zero and the pole move apart by the emphasis, bilinear-transformed.
EmphasisCoefficients emphasisCoefficients (double emphasisDb, double sampleRate) noexcept
{
    if (emphasisDb == 0.0)
        return {};

    // At 12 dB c is about 2, so the zero sits near 1.5 kHz and the pole near 6 kHz. The gain is 1
    // at DC and g / f at the top, about 4 before frequency warping. The limit keeps the tangent's
    // argument below a quarter turn.
    const auto c = std::pow (10.0, emphasisDb / 40.0);
    const auto limit = 0.45 * sampleRate;
    const auto f = std::tan (curves::pi * std::min (3000.0 / c, limit) / sampleRate);
    const auto g = std::tan (curves::pi * std::min (3000.0 * c, limit) / sampleRate);
    return { (f + 1.0) * g / (f * (g + 1.0)), (f - 1.0) * g / (f * (g + 1.0)), (g - 1.0) / (g + 1.0) };
}

float emphasisGainAt (float emphasisDb, double hz, double sampleRate) noexcept
{
    const auto s = emphasisCoefficients (emphasisDb, sampleRate);
    // This is the unit delay at hz, so the shelf can be evaluated directly as a complex ratio.
    const auto z = std::polar (1.0, -2.0 * curves::pi * hz / sampleRate);
    return (float) std::abs ((s.b0 + s.b1 * z) / (1.0 + s.a1 * z));
}

BandLoudness::Setting loudnessSetting (SaturationStyle style, const BandSettings& settings, double sampleRate) noexcept
{
    const auto m = settings.emphasisDb == 0.0f ? 1.0f : emphasisGainAt (settings.emphasisDb, 1000.0, sampleRate);
    return { style, settings.driveDb, settings.bias, m, staticLoudnessFactor (style, settings.driveDb, settings.bias, m) };
}
} // namespace fervo
