/*
 * Gathers each block's peak and energy in locals, then merges them into per-channel atomics that
 * take() reads and zeroes, so blocks arriving between two reads add up to one reading.
 */
#include "LevelMeterSource.h"

namespace velor
{
void LevelMeterSource::write (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto n = buffer.getNumSamples();
    if (n == 0)
        return;

    const auto k = juce::jmin (buffer.getNumChannels(), 2);

    for (int ch = 0; ch < k; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        float blockPeak = 0.0f, blockSum = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            blockPeak = juce::jmax (blockPeak, std::abs (data[i]));
            blockSum += data[i] * data[i];
        }

        // Compare-and-swap loops, so a reader's exchange in between is never lost.
        auto& channelPeak = peak[(size_t) ch];
        auto previousPeak = channelPeak.load();
        // A failed exchange reloads previousPeak, so the loop also ends once the stored peak is at
        // least as high.
        while (blockPeak > previousPeak && ! channelPeak.compare_exchange_weak (previousPeak, blockPeak))
        {
        }

        auto& channelSum = sumOfSquares[(size_t) ch];
        auto previousSum = channelSum.load();
        // After a failure the sum is formed again from the reloaded value.
        while (! channelSum.compare_exchange_weak (previousSum, previousSum + blockSum))
        {
        }

        sampleCount[(size_t) ch].fetch_add (n);
    }

    numChannels = k;
}

LevelMeterSource::Reading LevelMeterSource::take (int channel) noexcept
{
    const auto ch = (size_t) juce::jlimit (0, 1, channel);
    // Each exchange reads and zeroes in one step.
    return { peak[ch].exchange (0.0f), sumOfSquares[ch].exchange (0.0f), sampleCount[ch].exchange (0) };
}
} // namespace velor
