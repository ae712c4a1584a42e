#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velor::render
{
/** Ten seconds of stereo music synthesised on the spot, the same on every machine: five bars at
    120 BPM of drums (kick, snare, hats), a plucked bass line and a pad playing Am F C G Am, with
    its peak at -6 dBFS. It gives the renderer something musical to chew on without any file. */
class DemoSong
{
public:
    static constexpr double defaultSampleRate = 48000.0;
    static constexpr double lengthSeconds = 10.0;

    static juce::AudioBuffer<float> render (double sampleRate = defaultSampleRate);
};
} // namespace velor::render
