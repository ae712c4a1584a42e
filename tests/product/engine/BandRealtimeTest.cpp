/*
 * Counts the allocations and locks made while a band is upsampled, processed and brought back
 * down, at quality 0 and at each oversampling chain. Preparation happens outside the guard, so
 * even the first block must find its memory ready. Further blocks run after parameter changes, and
 * clearing the state is measured separately.
 */
#include "product/engine/BandChannel.h"
#include "product/engine/BandOversampler.h"
#include "product/engine/FervoProcessor.h"

#include "support/RealtimeGuard.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

namespace fervo
{
using velor::test::RealtimeGuard;

VELOR_TEST_LABELS (Realtime, BandProcessingNeitherAllocatesNorLocks, "threads");
TEST (Realtime, BandProcessingNeitherAllocatesNorLocks)
{
    constexpr int block = 512;
    FervoProcessor processor;
    const auto& parameters = processor.getBandParameters (0);
    // The host call takes a normalised value, so plain values such as a drive of 30 are converted
    // first.
    const auto set = [] (juce::RangedAudioParameter* parameter, float value)
    { parameter->setValueNotifyingHost (parameter->convertTo0to1 (value)); };

    for (int quality = 0; quality <= BandOversampler::numChains; ++quality)
    {
        SCOPED_TRACE (quality);
        const auto factor = 1 << quality;
        BandChannel channel (parameters);
        BandOversampler oversampler;
        // The channel runs at the oversampled rate, 768 kHz at quality 4, and is given the base
        // rate as well.
        channel.prepare (48000.0 * factor, 48000.0, true, false);
        oversampler.prepare (2, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::AudioBuffer<float> output (2, block);

        const auto runBlock = [&] (bool firstBlock, bool audible)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i + (float) ch));

            // The guard starts after the test signal is written, so only the processing calls
            // count. They keep the order of a real block: select and update first, then up,
            // process in place, and down. At quality 4 the channel handles 512 * 16 = 8192
            // samples.
            RealtimeGuard guard;
            oversampler.select (quality);
            channel.update (true, audible, factor, firstBlock);
            auto top = oversampler.upsample (juce::dsp::AudioBlock<float> (buffer));
            float* channels[] { top.getChannelPointer (0), top.getChannelPointer (1) };
            channel.process (channels, 2, (int) top.getNumSamples());
            oversampler.downsample (top, juce::dsp::AudioBlock<float> (output));
            return guard.allocations() + guard.locks();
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
        // Changes the style again as the band becomes audible once more.
        set (parameters.style, 2.0f);
        EXPECT_EQ (runBlock (false, true), 0);

        {
            RealtimeGuard guard;
            channel.reset();
            oversampler.clear();
            EXPECT_EQ (guard.allocations() + guard.locks(), 0);
        }
        // The parameters belong to the processor, which outlives this pass; without these lines
        // the next quality would start from the moved values.
        set (parameters.style, 0.0f);
        set (parameters.drive, 9.0f);
        set (parameters.emphasis, 0.0f);
        set (parameters.sag, 0.0f);
        set (parameters.tone, 0.0f);
        set (parameters.bias, 0.0f);
    }
}
} // namespace fervo
