/*
 * Feeds ramps and noise through a delay line and compares the output with simple arithmetic or
 * with a second line. The per-sample path handles the channels one after another and then moves
 * the line on with a single advance, while the block path takes whole buffers and has to give
 * exactly the same samples. A line is prepared first, then given its delay, either at once or
 * through a cross-fade.
 */
#include "framework/processor/DryDelayLine.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
/** Feeds a ramp 1, 2, 3... through channel 0 and returns what comes out. */
std::vector<float> run (DryDelayLine& line, int numSamples, float start = 1.0f)
{
    std::vector<float> out;
    for (int i = 0; i < numSamples; ++i)
    {
        out.push_back (line.process (0, start + (float) i));
        line.advance();
    }
    return out;
}
} // namespace

TEST (DryDelayLine, DelaysByWholeSamples)
{
    for (const auto delay : { 0, 1, 7, 100 })
    {
        DryDelayLine line;
        line.prepare (1, 256);
        line.setDelayNow (delay);
        const auto out = run (line, 200);
        // With a delay of 7, out[6] is still the initial silence and out[7] is 7 + 1 - 7 = 1, the
        // first ramp value.
        for (int i = 0; i < 200; ++i)
            EXPECT_FLOAT_EQ (out[(size_t) i], i < delay ? 0.0f : (float) (i + 1 - delay)) << "delay " << delay;
    }
}

TEST (DryDelayLine, CapacityIsAPowerOfTwoAndLimitsTheDelay)
{
    DryDelayLine line;
    line.prepare (2, 100000);
    // 65536 is too small for 100000, so the capacity is the next power of two, 131072, and the
    // longest delay is one less.
    EXPECT_EQ (line.getCapacity(), 131072);
    line.setDelayNow (200000);
    EXPECT_EQ (line.getCurrentDelay(), 131071);
    line.setDelayNow (-4);
    EXPECT_EQ (line.getCurrentDelay(), 0);
}

TEST (DryDelayLine, CrossfadesBetweenReadPositionsAndQueuesLaterChanges)
{
    DryDelayLine line;
    line.prepare (1, 1024);
    // Fills the line with 1 to 300, so that reading 100 samples back finds ramp values and not
    // silence.
    run (line, 300);

    line.setDelayWithCrossfade (100, 8);
    EXPECT_TRUE (line.isCrossfading());
    line.setDelayWithCrossfade (50, 8);
    EXPECT_EQ (line.getPendingDelay(), 50);
    EXPECT_EQ (line.getTargetDelay(), 50);

    // Input 301, 302, ... at delay 0 fading to delay 100: the output moves from x to x - 100.
    const auto out = run (line, 8, 301.0f);
    EXPECT_FLOAT_EQ (out.front(), 301.0f);
    // The ramp rises by 1 per sample while the fade pulls down towards x - 100, so each step stays
    // below 1.
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_LT (out[i], out[i - 1] + 1.0f);

    EXPECT_TRUE (line.isCrossfading()); // the queued change to 50 has started
    EXPECT_EQ (line.getCurrentDelay(), 50);
    EXPECT_EQ (line.getPendingDelay(), -1);
    run (line, 8, 309.0f);
    EXPECT_FALSE (line.isCrossfading());
    // Input 317 at the settled delay of 50 gives 317 - 50 = 267.
    EXPECT_FLOAT_EQ (run (line, 1, 317.0f).front(), 267.0f);
}
TEST (DryDelayLine, BlockProcessingMatchesSampleBySample)
{
    // Blocks that wrap around the ring, delays up to the capacity, and a cross-fade that starts
    // between blocks and is still running in the next ones.
    for (const auto delay : { 0, 5, 300, 1000, 1023 })
    {
        DryDelayLine byBlock, bySample;
        for (auto* line : { &byBlock, &bySample })
        {
            line->prepare (2, 1024);
            line->setDelayNow (delay);
        }

        juce::Random random (delay);
        juce::AudioBuffer<float> input (2, 700), output (2, 700);
        for (int block = 0; block < 12; ++block)
        {
            // The 900-sample fade outlasts the 700-sample block, so it ends 200 samples into block
            // 6.
            if (block == 5)
                for (auto* line : { &byBlock, &bySample })
                    line->setDelayWithCrossfade (delay / 2, 900);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 700; ++i)
                    input.setSample (ch, i, random.nextFloat());

            byBlock.process (input, output, 2, 700);
            for (int i = 0; i < 700; ++i)
            {
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (output.getSample (ch, i), bySample.process (ch, input.getSample (ch, i)))
                        << "delay " << delay << ", block " << block << ", sample " << i;
                bySample.advance();
            }
        }
    }
}
} // namespace velor
