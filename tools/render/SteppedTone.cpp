/*
 * Builds a mono signal from consecutive steps, each a sum of sine partials: add() appends a step
 * and reserves its samples, and render() then synthesises them all with phases carried across the
 * boundaries.
 */
#include "SteppedTone.h"

namespace velor::render
{
SteppedTone::SteppedTone (double rate, int holdSamples)
    : sampleRate (rate)
    , hold (juce::jmax (0, holdSamples))
{
}

void SteppedTone::add (std::vector<Partial> partials, double settleSeconds, int analysedSamples)
{
    jassert (steps.empty() || steps.front().partials.size() == partials.size());
    const auto settle = (int) std::lround (settleSeconds * sampleRate);
    steps.push_back ({ std::move (partials), length, settle, analysedSamples });
    // The next step starts here: at 48 kHz, 0.1 s of settling, 4800 analysed samples and a hold of
    // 480 advance it by 10080.
    length += settle + analysedSamples + hold;
}

juce::AudioBuffer<float> SteppedTone::render() const
{
    juce::AudioBuffer<float> audio (1, length);
    auto* out = audio.getWritePointer (0);
    std::vector<double> phases (steps.empty() ? 0 : steps.front().partials.size(), 0.0);

    for (const auto& step : steps)
    {
        const auto count = step.settle + step.analysed + hold;
        for (int i = 0; i < count; ++i)
        {
            auto x = 0.0;
            for (size_t p = 0; p < phases.size(); ++p)
                x += step.partials[p].amplitude
                     * std::sin (phases[p] + juce::MathConstants<double>::twoPi * step.partials[p].frequency * i / sampleRate);
            out[step.start + i] = (float) x;
        }
        // Carrying each partial's phase on avoids a jump in its sine when the frequency changes.
        for (size_t p = 0; p < phases.size(); ++p)
            phases[p] = std::fmod (phases[p] + juce::MathConstants<double>::twoPi * step.partials[p].frequency * count / sampleRate,
                                   juce::MathConstants<double>::twoPi);
    }
    return audio;
}
} // namespace velor::render
