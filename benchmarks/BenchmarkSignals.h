#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velor::bench
{
/** Seeded white noise at -6 dBFS peak, the same in every run. */
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::Random random (1);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    return buffer;
}
} // namespace velor::bench
