#pragma once

#include "support/PinkNoise.h"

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

/** Seeded pink noise scaled to the peak given, the same in every run; the channels independent. */
inline juce::AudioBuffer<float> pinkNoise (int numChannels, int numSamples, float peak)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        test::PinkNoise source (7 + ch, 1.0f);
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, source.next());
    }
    buffer.applyGain (peak / buffer.getMagnitude (0, numSamples));
    return buffer;
}
} // namespace velor::bench
