/*
 * Sums K-weighted energy of dry and wet in 100 ms blocks, keeps the last 30 blocks in two rings,
 * and turns the ratio of their sums into a target gain. The gain applied to the wet signal
 * approaches that target sample by sample. Switching off stops the measuring and lets the same
 * smoothing lead back to unity.
 */
#include "LoudnessMatcher.h"

namespace velor
{
void LoudnessMatcher::prepare (double sampleRate)
{
    dryFilter.prepare (sampleRate);
    wetFilter.prepare (sampleRate);

    blockLength = juce::jmax (1, (int) std::lround (sampleRate * 0.1));
    // A one-pole smoother with a time constant of 1.5 s: after that time about 63% of a gain step
    // is done.
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (1.5 * sampleRate));
    currentGain = targetGain = 1.0;
    reset();
    publishedGainDb = 0.0f;
}

void LoudnessMatcher::reset() noexcept
{
    dryFilter.clear();
    wetFilter.clear();
    dryBlockEnergy = wetBlockEnergy = 0.0;
    blockCount = 0;
    dryRing = {};
    wetRing = {};
    ringIndex = 0;
    blocksFilled = 0;
}

void LoudnessMatcher::process (const juce::AudioBuffer<float>& dry,
                               juce::AudioBuffer<float>& wet,
                               int numChannels,
                               int numSamples,
                               bool enabled) noexcept
{
    const auto c = juce::jmin (numChannels, 2, dry.getNumChannels(), wet.getNumChannels());

    if (enabled)
    {
        // Starts from an empty window, so energy from before the pause does not count.
        if (! active)
        {
            reset();
            active = true;
        }
    }
    else
    {
        active = false;
        targetGain = 1.0;
        // Close enough to unity to snap; from then on the wet signal passes untouched.
        if (std::abs (currentGain - 1.0) < 0.00001)
        {
            currentGain = 1.0;
            publishedGainDb = 0.0f;
            return;
        }
    }

    // The -70 LUFS absolute gate: -0.691 + 10 log10 (mean square) = -70.
    static const auto gate = std::pow (10.0, -6.9309);

    std::array<const float*, 2> dryData {};
    std::array<float*, 2> wetData {};
    for (int ch = 0; ch < c; ++ch)
    {
        dryData[(size_t) ch] = dry.getReadPointer (ch);
        wetData[(size_t) ch] = wet.getWritePointer (ch);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
        {
            for (int ch = 0; ch < c; ++ch)
            {
                const auto d = dryFilter.process (ch, (double) dryData[(size_t) ch][i]);
                // Wet is measured before the gain below scales it, so the matcher does not chase
                // its own correction.
                const auto w = wetFilter.process (ch, (double) wetData[(size_t) ch][i]);
                dryBlockEnergy += d * d;
                wetBlockEnergy += w * w;
            }

            if (++blockCount == blockLength)
            {
                dryRing[(size_t) ringIndex] = dryBlockEnergy;
                wetRing[(size_t) ringIndex] = wetBlockEnergy;
                dryBlockEnergy = wetBlockEnergy = 0.0;
                blockCount = 0;
                ringIndex = (ringIndex + 1) % windowBlocks;
                blocksFilled = juce::jmin (blocksFilled + 1, windowBlocks);

                if (blocksFilled >= minimumBlocks)
                {
                    double drySum = 0.0, wetSum = 0.0;
                    // reset() puts ringIndex at 0, so a partly filled ring has its valid blocks in
                    // the first blocksFilled slots.
                    for (int b = 0; b < blocksFilled; ++b)
                    {
                        drySum += dryRing[(size_t) b];
                        wetSum += wetRing[(size_t) b];
                    }

                    const auto samplesInWindow = (double) blocksFilled * blockLength;
                    // When either signal falls below the gate the last target holds; the gate also
                    // keeps wetSum above zero for the division.
                    if (drySum / samplesInWindow >= gate && wetSum / samplesInWindow >= gate)
                    {
                        // Four times the energy in dry gives 6.02 dB and a gain of 2.
                        const auto d = juce::jlimit (-24.0f, 24.0f, 10.0f * std::log10 ((float) (drySum / wetSum)));
                        targetGain = std::pow (10.0, (double) d / 20.0);
                    }
                }
            }
        }

        currentGain += (targetGain - currentGain) * smoothingCoefficient;

        for (int ch = 0; ch < c; ++ch)
            wetData[(size_t) ch][i] *= (float) currentGain;
    }

    // Targets stay within 24 dB of unity, so the gain is positive and the logarithm finite.
    publishedGainDb = (float) (20.0 * std::log10 (currentGain));
}
} // namespace velor
