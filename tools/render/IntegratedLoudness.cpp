/*
 * Turns a recording into one loudness figure in three stages. Each sample is filtered and its
 * energy is summed over the channels into 100 ms steps, then four neighbouring steps at a time
 * form a block. The blocks are averaged twice, the second time with a gate derived from the first
 * average.
 */
#include "IntegratedLoudness.h"

#include "framework/processor/KWeighting.h"

#include <cmath>
#include <vector>

namespace velor::render
{
namespace
{
double loudnessOf (double meanSquare) { return -0.691 + 10.0 * std::log10 (meanSquare); }
} // namespace

std::optional<double> IntegratedLoudness::measure (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto channels = juce::jmin (2, audio.getNumChannels());
    const auto hop = (int) std::lround (sampleRate * 0.1);
    if (channels == 0 || hop <= 0)
        return std::nullopt;

    // Energy per 100 ms step; a block is four consecutive steps. A step left incomplete at the
    // end belongs to no complete block and is dropped.
    KWeightingFilter filter;
    filter.prepare (sampleRate);
    std::vector<double> steps;
    double energy = 0.0;
    int filled = 0;

    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto y = filter.process (ch, (double) audio.getSample (ch, i));
            energy += y * y;
        }

        if (++filled == hop)
        {
            steps.push_back (energy);
            energy = 0.0;
            filled = 0;
        }
    }

    std::vector<double> blocks;
    // Starting at 3 gives each block its three predecessors; fewer than four steps leave no
    // blocks, so the result is empty. At 48000 Hz the hop is 4800 and the divisor 19200, one
    // channel's samples, so channels add up instead of averaging.
    for (size_t b = 3; b < steps.size(); ++b)
        blocks.push_back ((steps[b - 3] + steps[b - 2] + steps[b - 1] + steps[b]) / (4.0 * hop));

    const auto gatedMean = [&blocks] (double gate) -> std::optional<double>
    {
        double sum = 0.0;
        int count = 0;
        // The test for z > 0 comes first, so a block of digital silence does not reach the
        // logarithm.
        for (auto z : blocks)
            if (z > 0.0 && loudnessOf (z) > gate)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? std::optional<double> (sum / count) : std::nullopt;
    };

    const auto absolute = gatedMean (-70.0);
    if (! absolute)
        return std::nullopt;

    const auto relative = gatedMean (loudnessOf (*absolute) - 10.0);
    return relative ? std::optional<double> (loudnessOf (*relative)) : std::nullopt;
}
} // namespace velor::render
