/*
 * Takes a band through a cascade of 2x stages up to the processing rate and back down. prepare()
 * must come first, because the other calls index buffers it sizes; select() then picks a chain or
 * none. upsample() feeds each stage's output, kept in levels, to the next stage and delays the
 * last one in align(); downsample() walks the same stages in reverse and reuses the lower levels
 * for its intermediate results. Filter histories belong to one chain, while levels, scratch and
 * the alignment ring are shared by them all.
 */
#include "BandOversampler.h"

namespace fervo
{
void BandOversampler::prepare (int numChannels, int maximumBlockSize)
{
    channels = juce::jlimit (1, 2, numChannels);
    maximumBlock = std::max (1, maximumBlockSize);

    for (int c = 0; c < numChains; ++c)
    {
        auto& chain = chains[(size_t) c];
        chain.assign ((size_t) c + 1, {});
        for (int j = 0; j <= c; ++j)
        {
            // Stage j sees 2^j samples per host sample: with maximumBlock 512, stage 2 is sized
            // for 2048. Going down, the same number is what the stage puts out.
            const auto stageInput = (size_t) (maximumBlock << j);
            const auto& up = filters.upFilter (j);
            const auto& down = filters.downFilter (j);
            auto& stage = chain[(size_t) j];
            stage.level = j;
            for (auto& ch : stage.channels)
            {
                ch.upHistory.assign ((size_t) up.length - 1 + stageInput, 0.0f);
                ch.downEven.assign ((size_t) down.length - 1 + stageInput, 0.0f);
                ch.downOdd.assign ((size_t) down.historyLength + stageInput, 0.0f);
            }
        }
        levels[(size_t) c].setSize (2, maximumBlock << (c + 1));
    }

    // One scratch serves every stage, so it has the size of the largest stage input, that of the
    // last stage in the longest chain.
    scratch.assign ((size_t) maximumBlock << (numChains - 1), 0.0f);
    selected = 0;
    clear();
}

void BandOversampler::select (int index) noexcept
{
    selected = juce::jlimit (0, numChains, index);
    // The other chains may keep old samples, since none of them can run before a call to this
    // method has cleared it.
    if (selected > 0)
        clearChain (selected - 1);
    clearAlignment();
}

void BandOversampler::clear() noexcept
{
    for (int c = 0; c < numChains; ++c)
        clearChain (c);
    for (auto& level : levels)
        level.clear();
    clearAlignment();
}

void BandOversampler::clearChain (int chain) noexcept
{
    for (auto& stage : chains[(size_t) chain])
    {
        for (auto& ch : stage.channels)
        {
            std::fill (ch.upHistory.begin(), ch.upHistory.end(), 0.0f);
            std::fill (ch.downEven.begin(), ch.downEven.end(), 0.0f);
            std::fill (ch.downOdd.begin(), ch.downOdd.end(), 0.0f);
        }
    }
}

void BandOversampler::clearAlignment() noexcept
{
    alignment = {};
}

int BandOversampler::latency (int index) const noexcept
{
    return index >= 1 && index <= numChains ? filters.latency (index - 1) : 0;
}

juce::dsp::AudioBlock<float> BandOversampler::upsample (juce::dsp::AudioBlock<float> block) noexcept
{
    if (selected == 0)
        return block;

    const auto k = selected - 1;
    const auto n = (int) block.getNumSamples();
    const auto numChannels = std::min ((int) block.getNumChannels(), channels);
    // The histories, levels and scratch hold no more than maximumBlock host samples, so the caller
    // has to split longer blocks.
    jassert (n <= maximumBlock);

    for (int j = 0; j <= k; ++j)
    {
        auto& stage = chains[(size_t) k][(size_t) j];
        const auto& filter = filters.upFilter (j);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* in = j == 0 ? block.getChannelPointer ((size_t) ch) : levels[(size_t) j - 1].getReadPointer (ch);
            filter.upsample (stage.channels[(size_t) ch].upHistory.data(), in, levels[(size_t) j].getWritePointer (ch), scratch.data(), n << j);
        }
    }

    // The level is allocated for two channels and the largest block; only the part just written is
    // handed on. With n = 100 and k = 1 that is 400 samples.
    auto top = juce::dsp::AudioBlock<float> (levels[(size_t) k])
                   .getSubsetChannelBlock (0, (size_t) numChannels)
                   .getSubBlock (0, (size_t) (n << (k + 1)));
    align (top, filters.extraDelay (k));
    return top;
}

void BandOversampler::align (juce::dsp::AudioBlock<float> top, int delay) noexcept
{
    if (delay == 0)
        return;

    // The ring holds the last samples in order, oldest first; the block moves along by delay.
    constexpr auto size = (int) std::tuple_size_v<Ring>;
    jassert (delay <= size);
    const auto n = (int) top.getNumSamples();
    const auto numChannels = (int) top.getNumChannels();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = top.getChannelPointer ((size_t) ch);
        auto& ring = alignment[(size_t) ch];
        // The ring is refilled from the block before the block is shifted, so the samples due at
        // its start must come from a copy.
        const auto old = ring;
        if (n >= size)
        {
            std::copy (data + n - size, data + n, ring.begin());
        }
        else
        {
            // A block shorter than the ring pushes out only its n oldest entries: with n = 4,
            // entries 4 to 15 move to 0 to 11 and the block fills 12 to 15.
            std::copy (old.begin() + n, old.end(), ring.begin());
            std::copy (data, data + n, ring.begin() + size - n);
        }

        // Source and target overlap and the data moves towards the end, so the copy has to run
        // from the back.
        if (n > delay)
            std::copy_backward (data, data + n - delay, data + n);
        // With delay 3 and n = 2, old entries 13 and 14 go out now; entry 15 has moved to 13 in
        // the ring and leads the next block.
        std::copy_n (old.begin() + size - delay, std::min (delay, n), data);
    }
}

void BandOversampler::downsample (juce::dsp::AudioBlock<float> top, juce::dsp::AudioBlock<float> destination) noexcept
{
    const auto n = (int) destination.getNumSamples();
    const auto numChannels = std::min ({ (int) destination.getNumChannels(), (int) top.getNumChannels(), channels });

    if (selected == 0)
    {
        // Without oversampling upsample() returned its own block, so top may already be the
        // destination and then needs no copy.
        for (int ch = 0; ch < numChannels; ++ch)
            if (top.getChannelPointer ((size_t) ch) != destination.getChannelPointer ((size_t) ch))
                std::copy_n (top.getChannelPointer ((size_t) ch), n, destination.getChannelPointer ((size_t) ch));
        return;
    }

    const auto k = selected - 1;
    for (int j = k; j >= 0; --j)
    {
        auto& stage = chains[(size_t) k][(size_t) j];
        const auto& filter = filters.downFilter (j);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* in = j == k ? top.getChannelPointer ((size_t) ch) : levels[(size_t) j].getReadPointer (ch);
            auto* out = j == 0 ? destination.getChannelPointer ((size_t) ch) : levels[(size_t) j - 1].getWritePointer (ch);
            auto& state = stage.channels[(size_t) ch];
            filter.downsample (state.downEven.data(), state.downOdd.data(), in, out, n << j);
        }
    }
}
} // namespace fervo
