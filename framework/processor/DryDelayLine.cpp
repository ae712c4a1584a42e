#include "DryDelayLine.h"

namespace velor
{
void DryDelayLine::prepare (int numChannels, int newCapacity)
{
    capacity = juce::nextPowerOfTwo (juce::jmax (1, newCapacity));
    storage.setSize (juce::jmax (1, numChannels), capacity, false, false, false);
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
    data[writeIndex] = input;
    storageIsZero = false;

    const auto current = data[(writeIndex - currentDelay) & mask];
    if (fadeRemaining <= 0)
        return current;

    const auto previous = data[(writeIndex - previousDelay) & mask];
    const auto t = (float) fadeRemaining / (float) fadeLength;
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
} // namespace velor
