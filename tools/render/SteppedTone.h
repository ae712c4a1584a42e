#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace velor::render
{
/** A measurement signal in steps: each step a sum of steady sines, held first for a settling
    time, then for the stretch that is analysed, then for a hold as long as the processor looks
    ahead, so that the stretch comes out of the processor before it sees the next step. Every sine
    runs on from step to step without a jump in phase, so that only its level or frequency changes. */
class SteppedTone
{
public:
    struct Partial
    {
        double frequency, amplitude;
    };

    SteppedTone (double sampleRate, int holdSamples);

    /** Adds a step of `partials` (always the same number of them): `settleSeconds` and then
        `analysedSamples`. */
    void add (std::vector<Partial> partials, double settleSeconds, int analysedSamples);

    /** The whole signal, mono. */
    juce::AudioBuffer<float> render() const;

    /** The first sample of a step's analysed stretch. */
    int analysedStart (size_t step) const { return steps[step].start + steps[step].settle; }
    int analysedLength (size_t step) const { return steps[step].analysed; }
    size_t size() const noexcept { return steps.size(); }

    /** The amplitude of a sine at `dbfs` (0 dBFS: peak at full scale). */
    static double amplitudeOf (double dbfs) { return std::pow (10.0, dbfs / 20.0); }

private:
    struct Step
    {
        std::vector<Partial> partials;
        int start, settle, analysed;
    };

    double sampleRate;
    int hold;
    std::vector<Step> steps;
    int length = 0;
};
} // namespace velor::render
