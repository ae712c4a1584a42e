#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velor::bench
{
/** Seeded white noise at -6 dBFS peak (or the peak given), the same in every run. */
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float peak = 0.5f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, 2.0f * peak * (random.nextFloat() - 0.5f));
    return buffer;
}

/** Seeded pink noise (-3 dB per octave, from white noise through a sum of one-pole filters) scaled
    to the peak given, the same in every run; both channels independent. */
inline juce::AudioBuffer<float> pinkNoise (int numChannels, int numSamples, float peak)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (7);
    auto largest = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto white = random.nextFloat() - 0.5f;
            b0 = 0.99886f * b0 + white * 0.0555179f;
            b1 = 0.99332f * b1 + white * 0.0750759f;
            b2 = 0.96900f * b2 + white * 0.1538520f;
            b3 = 0.86650f * b3 + white * 0.3104856f;
            b4 = 0.55000f * b4 + white * 0.5329522f;
            b5 = -0.7616f * b5 - white * 0.0168980f;
            const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f;
            b6 = white * 0.115926f;
            buffer.setSample (ch, i, pink);
            largest = std::max (largest, std::abs (pink));
        }
    }
    buffer.applyGain (peak / largest);
    return buffer;
}
} // namespace velor::bench
