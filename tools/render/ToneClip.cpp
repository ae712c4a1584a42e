/*
 * Sums sines into the left channel, fades both ends, scales the result to the requested peak, then
 * copies it to the right.
 */
#include "ToneClip.h"

#include <cmath>

namespace velor::render
{
namespace
{
double noteFrequency (int midiNote)
{
    // Twelve notes double the frequency: note 33 is 36 below 69, so 440 / 8 = 55 Hz.
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}
} // namespace

const std::vector<double>& ToneClip::bassNote()
{
    static const std::vector<double> note { noteFrequency (33) };
    return note;
}

const std::vector<double>& ToneClip::chord()
{
    static const std::vector<double> notes { noteFrequency (57), noteFrequency (60), noteFrequency (64) };
    return notes;
}

juce::AudioBuffer<float> ToneClip::render (const std::vector<double>& frequencies, double seconds, double peakDbfs, double sampleRate)
{
    const auto length = (int) std::lround (seconds * sampleRate);
    // At least 1, because the envelope divides by it.
    const auto fade = juce::jmax (1, (int) std::lround (0.01 * sampleRate));
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();

    for (int i = 0; i < length; ++i)
    {
        auto x = 0.0;
        for (auto f : frequencies)
            x += std::sin (juce::MathConstants<double>::twoPi * f * i / sampleRate);
        // Clips shorter than two fades never reach the full envelope.
        const auto envelope = juce::jmin (1.0, (double) juce::jmin (i, length - 1 - i) / fade);
        audio.setSample (0, i, (float) (x * envelope));
    }

    // Measured after fading, so the target holds however the sines overlap; silence would divide
    // by zero.
    if (const auto peak = audio.getMagnitude (0, 0, length); peak > 0.0f)
        audio.applyGain (0, 0, length, juce::Decibels::decibelsToGain ((float) peakDbfs) / peak);
    audio.copyFrom (1, 0, audio, 0, 0, length);
    return audio;
}
} // namespace velor::render
