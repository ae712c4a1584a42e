/*
 * Replaces operator new and delete for the test binary, so that allocations can be counted while
 * an AllocationCounter lives, and expects a count of zero from a band's processing. The replaced
 * forms of new go through allocate(), which adds to a shared count only while `counting` is set.
 * Preparing the objects and filling the input come before a count starts.
 */
#include "product/engine/BandChannel.h"
#include "product/engine/BandOversampler.h"
#include "product/engine/FervoProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Atomic because allocations of any thread pass through here.
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    // A size of 0 still has to give a valid pointer, and malloc (0) may return null.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

/** Counts every allocation this test binary makes while it lives. */
struct AllocationCounter
{
    AllocationCounter()
    {
        // Cleared before counting starts. The state is shared, so only one counter may live at a
        // time: the end of an inner one would stop the outer.
        allocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    int count() const { return allocations.load(); }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// Has to match allocate(): what came from malloc goes back through free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace fervo
{
TEST (AudioThread, AllocationsAreCounted)
{
    AllocationCounter counter;
    // The volatile pointer keeps the compiler from dropping the new and delete as a pair.
    int* volatile p = new int (1);
    delete p;
    EXPECT_EQ (counter.count(), 1);
}

TEST (AudioThread, BandProcessingAllocatesNothing)
{
    constexpr int block = 512;
    FervoProcessor processor;
    const auto& parameters = processor.getBandParameters (0);
    const auto set = [] (juce::RangedAudioParameter* parameter, float value)
    { parameter->setValueNotifyingHost (parameter->convertTo0to1 (value)); };

    // Quality 0 is a factor of 1 and each step doubles it, so numChains itself is included. At
    // quality 2 the factor is 4, and 512 samples become 2048.
    for (int quality = 0; quality <= BandOversampler::numChains; ++quality)
    {
        SCOPED_TRACE (quality);
        const auto factor = 1 << quality;
        BandChannel channel (parameters);
        BandOversampler oversampler;
        channel.prepare (48000.0 * factor, 48000.0, true, false);
        oversampler.prepare (2, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::AudioBuffer<float> output (2, block);

        const auto runBlock = [&] (bool firstBlock, bool audible)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i + (float) ch));

            AllocationCounter counter;
            oversampler.select (quality);
            channel.update (true, audible, factor, firstBlock);
            auto top = oversampler.upsample (juce::dsp::AudioBlock<float> (buffer));
            float* channels[] { top.getChannelPointer (0), top.getChannelPointer (1) };
            channel.process (channels, 2, (int) top.getNumSamples());
            oversampler.downsample (top, juce::dsp::AudioBlock<float> (output));
            return counter.count();
        };

        EXPECT_EQ (runBlock (true, true), 0);

        // Every control moves: style fade, emphasis, sag and tone ramps, a solo elsewhere.
        set (parameters.style, 6.0f);
        set (parameters.drive, 30.0f);
        set (parameters.emphasis, 60.0f);
        set (parameters.sag, 80.0f);
        set (parameters.tone, -40.0f);
        set (parameters.bias, 30.0f);
        EXPECT_EQ (runBlock (false, false), 0);
        // A block lasts 10.7 ms, so this change arrives before a 20 ms style fade has ended.
        set (parameters.style, 2.0f);
        EXPECT_EQ (runBlock (false, true), 0);

        AllocationCounter counter;
        channel.reset();
        oversampler.clear();
        EXPECT_EQ (counter.count(), 0);
        // One processor serves all qualities, so the next round must not inherit the edits.
        set (parameters.style, 0.0f);
        set (parameters.drive, 9.0f);
        set (parameters.emphasis, 0.0f);
        set (parameters.sag, 0.0f);
        set (parameters.tone, 0.0f);
        set (parameters.bias, 0.0f);
    }
}
} // namespace fervo
