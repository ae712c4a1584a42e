#pragma once

#include "OversamplingFilterSet.h"

#include <array>
#include <vector>

namespace fervo
{
/** One band's oversampling: four chains of 2x half-band stages (2x, 4x, 8x, 16x), of which the
    selected one brings the band up to the processing rate and, for the band that sums them all,
    back down. A small delay at the top rate makes every factor's latency a whole number of host
    samples. The chains share one output buffer per stage level.

    prepare() allocates; everything else is audio thread and allocates nothing. */
class BandOversampler
{
public:
    static constexpr int numChains = OversamplingFilterSet::numStages;

    /** Sizes every chain and buffer for up to two channels and maximumBlock host samples, clears
        all state and selects no oversampling. */
    void prepare (int numChannels, int maximumBlock);

    /** Quality index 0 (none) .. 4 (16x). The chosen chain starts from cleared filters and a
        cleared alignment ring. */
    void select (int index) noexcept;

    /** Brings a block of host-rate samples up to the processing rate and returns the top-rate
        block, which stays valid until the next call. With no oversampling the block itself. */
    juce::dsp::AudioBlock<float> upsample (juce::dsp::AudioBlock<float> block) noexcept;

    /** Brings a top-rate block (as many channels as destination) down into destination. */
    void downsample (juce::dsp::AudioBlock<float> top, juce::dsp::AudioBlock<float> destination) noexcept;

    /** Zeroes every history, buffer and ring of every chain. */
    void clear() noexcept;

    /** The latency in host samples of Quality index 0 .. 4. */
    int latency (int index) const noexcept;

    int getSelected() const noexcept { return selected; }
    int getFactor() const noexcept { return 1 << selected; }

private:
    struct StageChannel
    {
        std::vector<float> upHistory, downEven, downOdd;
    };

    struct Stage
    {
        int level = 0;
        std::array<StageChannel, 2> channels;
    };

    void clearChain (int chain) noexcept;
    void clearAlignment() noexcept;
    void align (juce::dsp::AudioBlock<float> top, int delay) noexcept;

    const OversamplingFilterSet& filters = OversamplingFilterSet::get();
    int channels = 2;
    int maximumBlock = 0;
    int selected = 0;
    std::array<std::vector<Stage>, numChains> chains;
    std::array<juce::AudioBuffer<float>, numChains> levels;
    std::vector<float> scratch;
    using Ring = std::array<float, 16>;
    std::array<Ring, 2> alignment {};
};
} // namespace fervo
