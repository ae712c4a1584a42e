#pragma once

#include <juce_core/juce_core.h>

namespace velor::test
{
/** Pink noise (-3 dB per octave) from white noise of a fixed seed, through a sum of one-pole
    filters. */
struct PinkNoise
{
    explicit PinkNoise (juce::int64 seed, float gainToUse = 0.05f)
        : random (seed)
        , gain (gainToUse)
    {
    }

    float next()
    {
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99886f * b0 + white * 0.0555179f;
        b1 = 0.99332f * b1 + white * 0.0750759f;
        b2 = 0.96900f * b2 + white * 0.1538520f;
        b3 = 0.86650f * b3 + white * 0.3104856f;
        b4 = 0.55000f * b4 + white * 0.5329522f;
        b5 = -0.7616f * b5 - white * 0.0168980f;
        const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f;
        b6 = white * 0.115926f;
        return pink * gain;
    }

    juce::Random random;
    float gain;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};
} // namespace velor::test
