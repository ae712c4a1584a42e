#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace velor
{
/** Delays the dry signal by the latency the plug-in reports, so dry and wet line up sample for
    sample. A delay change either jumps or cross-fades between the two read positions; a change
    that arrives during a cross-fade waits and starts when the running one ends.

    Audio thread only once prepared; prepare() allocates. */
class DryDelayLine
{
public:
    /** Sizes the storage; the capacity is rounded up to a power of two. Clears the line. */
    void prepare (int numChannels, int capacity);

    /** Zeroes the storage and cancels fades; the delays stay. */
    void clear();

    void setDelayWithCrossfade (int newDelay, int fadeLength);
    void setDelayNow (int newDelay);

    /** Stores one input sample of one channel and returns the delayed sample. */
    float process (int channel, float input) noexcept;

    /** Moves on by one sample, after every channel of that sample was processed. */
    void advance() noexcept;

    /** Delays numSamples of the first numChannels channels of input into output, as the
        per-sample calls would, but copies whole runs while no cross-fade is running. */
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numChannels, int numSamples) noexcept;

    int getCapacity() const noexcept { return capacity; }
    int getCurrentDelay() const noexcept { return currentDelay; }
    int getPendingDelay() const noexcept { return pendingDelay; }
    /** The delay the line is heading for: the pending one when there is one. */
    int getTargetDelay() const noexcept { return pendingDelay >= 0 ? pendingDelay : currentDelay; }
    bool isCrossfading() const noexcept { return fadeRemaining > 0; }

private:
    int clampDelay (int delay) const noexcept { return juce::jlimit (0, juce::jmax (0, capacity - 1), delay); }

    juce::AudioBuffer<float> storage;
    bool storageIsZero = true;
    int capacity = 0;
    int writeIndex = 0;
    int currentDelay = 0;
    int previousDelay = 0;
    int fadeRemaining = 0;
    int fadeLength = 0;
    int pendingDelay = -1;
};
} // namespace velor
