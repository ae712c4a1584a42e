/*
 * Keeps recent samples of each channel in a ring and reads them back currentDelay samples behind
 * the write position. The channels share one write index and one fade state, so a per-sample
 * caller runs process() for each channel and then advance() once. The block overload takes that
 * path during a fade or when the ring is too short for the block, and otherwise copies runs.
 * prepare() comes first, since the index mask is derived from capacity.
 */
#include "DryDelayLine.h"

namespace velor
{
void DryDelayLine::prepare (int numChannels, int newCapacity)
{
    // A power of two lets indices wrap with a mask: a request for 1000 gives 1024 slots and a
    // longest delay of 1023.
    capacity = juce::nextPowerOfTwo (juce::jmax (1, newCapacity));
    storage.setSize (juce::jmax (1, numChannels), capacity, false, false, false);
    // setSize() was told not to clear, so clear() below has to do the zeroing.
    storageIsZero = false;
    currentDelay = clampDelay (currentDelay);
    previousDelay = clampDelay (previousDelay);
    clear();
}

void DryDelayLine::clear()
{
    if (! storageIsZero)
    {
        storage.clear();
        storageIsZero = true;
    }

    writeIndex = 0;
    fadeRemaining = 0;
    fadeLength = 0;
    pendingDelay = -1;
}

void DryDelayLine::setDelayWithCrossfade (int newDelay, int newFadeLength)
{
    newDelay = clampDelay (newDelay);

    // During a fade the latest request replaces the waiting one, and asking for the delay already
    // being faded to cancels it. newFadeLength is dropped here: the waiting fade reuses the
    // running one's length.
    if (fadeRemaining > 0)
    {
        pendingDelay = newDelay == currentDelay ? -1 : newDelay;
        return;
    }

    if (newDelay == currentDelay)
        return;

    if (newFadeLength > 0)
    {
        previousDelay = currentDelay;
        fadeRemaining = fadeLength = newFadeLength;
        currentDelay = newDelay;
    }
    else
    {
        setDelayNow (newDelay);
    }
}

void DryDelayLine::setDelayNow (int newDelay)
{
    fadeRemaining = 0;
    fadeLength = 0;
    pendingDelay = -1;
    currentDelay = clampDelay (newDelay);
}

float DryDelayLine::process (int channel, float input) noexcept
{
    jassert (capacity > 0 && channel < storage.getNumChannels());

    const auto mask = capacity - 1;
    auto* data = storage.getWritePointer (channel);
    // Stored before the read, so a delay of 0 returns this very input.
    data[writeIndex] = input;
    storageIsZero = false;

    // With capacity 8, write index 2 and delay 5, -3 & 7 reads slot 5.
    const auto current = data[(writeIndex - currentDelay) & mask];
    if (fadeRemaining <= 0)
        return current;

    const auto previous = data[(writeIndex - previousDelay) & mask];
    const auto t = (float) fadeRemaining / (float) fadeLength;
    // A raised cosine: for a fade length of 4, w is 0, 0.15, 0.5 and 0.85, and the sample after
    // that is current alone.
    const auto w = 0.5f - 0.5f * std::cos ((1.0f - t) * juce::MathConstants<float>::pi);
    return previous + w * (current - previous);
}

void DryDelayLine::advance() noexcept
{
    writeIndex = (writeIndex + 1) & (capacity - 1);

    if (fadeRemaining > 0 && --fadeRemaining == 0 && pendingDelay >= 0)
    {
        previousDelay = currentDelay;
        currentDelay = pendingDelay;
        fadeRemaining = fadeLength;
        pendingDelay = -1;
    }
}

void DryDelayLine::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= storage.getNumChannels());

    // A whole block can be written before it is read as long as it does not wrap onto the
    // oldest sample it still has to read.
    if (fadeRemaining > 0 || numSamples + currentDelay > capacity)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                output.setSample (ch, i, process (ch, input.getSample (ch, i)));
            advance();
        }
        return;
    }

    const auto mask = capacity - 1;
    const auto readIndex = (writeIndex - currentDelay) & mask;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* ring = storage.getWritePointer (ch);
        const auto* in = input.getReadPointer (ch);
        auto* out = output.getWritePointer (ch);

        // A run splits at the ring's end: capacity 8, write index 6 and 5 samples put 2 at slot 6
        // and 3 at slot 0.
        const auto firstWrite = juce::jmin (numSamples, capacity - writeIndex);
        std::copy (in, in + firstWrite, ring + writeIndex);
        std::copy (in + firstWrite, in + numSamples, ring);

        const auto firstRead = juce::jmin (numSamples, capacity - readIndex);
        std::copy (ring + readIndex, ring + readIndex + firstRead, out);
        std::copy (ring, ring + (numSamples - firstRead), out + firstRead);
    }

    if (numSamples > 0 && numChannels > 0)
        storageIsZero = false;

    writeIndex = (writeIndex + numSamples) & mask;
}
} // namespace velor
