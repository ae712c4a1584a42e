#pragma once

#include "KWeighting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace velor
{
/** Behind "Match": measures the K-weighted loudness of the aligned dry and of the wet signal over
    the last three seconds and scales the wet so both are equally loud. Audio thread only, except
    getPublishedGainDb(). */
class LoudnessMatcher
{
public:
    /** Recomputes the K-weighting for the rate, sets both gains to unity and resets. */
    void prepare (double sampleRate);

    /** Clears filters and the measurement window; the gains stay. */
    void reset() noexcept;

    /** Measures dry and wet and scales wet in place (first two channels at most). With `enabled`
        off the gain glides back to unity and is then no longer applied. */
    void process (const juce::AudioBuffer<float>& dry,
                  juce::AudioBuffer<float>& wet,
                  int numChannels,
                  int numSamples,
                  bool enabled) noexcept;

    /** Any thread: the gain applied to the wet signal, in dB. */
    float getPublishedGainDb() const noexcept { return publishedGainDb.load(); }

    double getTargetGain() const noexcept { return targetGain; }
    double getCurrentGain() const noexcept { return currentGain; }

private:
    static constexpr int windowBlocks = 30;
    static constexpr int minimumBlocks = 5;

    KWeightingFilter dryFilter, wetFilter;
    int blockLength = 4800;
    int blockCount = 0;
    double dryBlockEnergy = 0.0, wetBlockEnergy = 0.0;
    std::array<double, windowBlocks> dryRing {}, wetRing {};
    int ringIndex = 0;
    int blocksFilled = 0;
    bool active = false;
    double currentGain = 1.0, targetGain = 1.0;
    double smoothingCoefficient = 0.00001;
    std::atomic<float> publishedGainDb { 0.0f };
};
} // namespace velor
