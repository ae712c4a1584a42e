#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace velor
{
/** Carries peak and energy per channel from the audio thread to a level meter. The audio thread
    accumulates; the editor takes what accumulated since its previous read. Neither waits. */
class LevelMeterSource
{
public:
    struct Reading
    {
        float peak = 0.0f;
        float sumOfSquares = 0.0f;
        int numSamples = 0;
    };

    /** Audio thread, no allocation: adds one block (its first two channels). */
    void write (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Message thread: takes channel 0 or 1's accumulation and starts a new one. A reading with
        no samples means no audio arrived since the previous read. */
    Reading take (int channel) noexcept;

    /** Channels of the last block written, at most 2. */
    int getNumChannels() const noexcept { return numChannels.load(); }

private:
    std::array<std::atomic<float>, 2> peak {};
    std::array<std::atomic<float>, 2> sumOfSquares {};
    std::array<std::atomic<int>, 2> sampleCount {};
    std::atomic<int> numChannels { 2 };
};
} // namespace velor
