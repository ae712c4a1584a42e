/*
 * Feeds the matcher the same noise as dry and wet at different gains and checks the gain it
 * derives from them. The target gain follows from the measured loudness, the current gain glides
 * towards it and is applied to the wet buffer, and a decibel value is published for display. The
 * matcher has to be prepared with the sample rate before it processes blocks.
 */
#include "framework/processor/LoudnessMatcher.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

/** Runs `seconds` of seeded noise as dry and the same noise times wetGain as wet. */
void run (LoudnessMatcher& matcher, double seconds, float dryGain, float wetGain, bool enabled, int channels = 2)
{
    // The seed is the same in each call, so results repeat exactly.
    juce::Random random (42);
    juce::AudioBuffer<float> dry (channels, blockSize), wet (channels, blockSize);
    // Only whole blocks are run: 0.49 s is 23520 samples, or 49 blocks of 480.
    for (int block = 0; block < (int) (seconds * rate) / blockSize; ++block)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = (random.nextFloat() - 0.5f) * 0.5f;
                dry.setSample (ch, i, x * dryGain);
                wet.setSample (ch, i, x * wetGain);
            }
        matcher.process (dry, wet, channels, blockSize, enabled);
    }
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

TEST (LoudnessMatcher, TargetsTheDryLoudnessWithinItsLimits)
{
    // A factor of 31.6228 is 30 dB, beyond the limit of 24 dB in either direction.
    const struct
    {
        float dryGain, wetGain;
        double expectedTargetDb;
    } cases[] {
        { 1.0f, 2.0f, -6.0206 },
        { 1.0f, 0.5f, 6.0206 },
        { 1.0f, 31.6228f, -24.0 },
        { 31.6228f, 1.0f, 24.0 },
        { 0.0f, 1.0f, 0.0 }, // silent dry: below the gate, the target never moves
        { 1.0f, 0.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        LoudnessMatcher matcher;
        matcher.prepare (rate);
        run (matcher, 1.0, c.dryGain, c.wetGain, true);
        EXPECT_NEAR (decibels (matcher.getTargetGain()), c.expectedTargetDb, 0.01) << c.dryGain << " / " << c.wetGain;
    }
}

TEST (LoudnessMatcher, WaitsForHalfASecondThenGlidesWithAOneAndAHalfSecondTimeConstant)
{
    LoudnessMatcher matcher;
    matcher.prepare (rate);

    run (matcher, 0.49, 1.0f, 2.0f, true);
    // At 49 blocks the target is still exactly 1; the next block completes the half second and
    // sets it to about 0.5.
    EXPECT_EQ (matcher.getTargetGain(), 1.0);

    run (matcher, 0.01, 1.0f, 2.0f, true);
    EXPECT_NEAR (matcher.getTargetGain(), 0.5, 1e-3);

    run (matcher, 3.5, 1.0f, 2.0f, true);
    // The glide goes from 1 to 0.5, and 3.5 s into it the gain is about 0.548.
    const auto expected = 1.0 - 0.5 * (1.0 - std::exp (-3.5 / 1.5));
    EXPECT_NEAR (matcher.getCurrentGain(), expected, 2e-3);
    EXPECT_NEAR (matcher.getPublishedGainDb(), decibels (matcher.getCurrentGain()), 1e-4);
}

TEST (LoudnessMatcher, TurnedOffItReturnsToUnityAndStopsApplyingGain)
{
    LoudnessMatcher matcher;
    matcher.prepare (rate);
    run (matcher, 10.0, 1.0f, 2.0f, true);
    EXPECT_NEAR (matcher.getPublishedGainDb(), -6.0, 0.1);

    run (matcher, 20.0, 1.0f, 2.0f, false);
    // A pure exponential would still be about 0.0000008 short of 1 after 20 s, so this equality
    // needs the glide to end on exactly 1.
    EXPECT_EQ (matcher.getCurrentGain(), 1.0);
    EXPECT_EQ (matcher.getPublishedGainDb(), 0.0f);

    juce::AudioBuffer<float> dry (2, 16), wet (2, 16);
    dry.clear();
    wet.clear();
    wet.setSample (0, 3, 0.8f);
    matcher.process (dry, wet, 2, 16, false);
    EXPECT_EQ (wet.getSample (0, 3), 0.8f);
}

TEST (LoudnessMatcher, MeasuresAndScalesAtMostTwoChannels)
{
    for (const auto channels : { 1, 3 })
    {
        LoudnessMatcher matcher;
        matcher.prepare (rate);
        run (matcher, 1.0, 1.0f, 2.0f, true, channels);
        EXPECT_NEAR (decibels (matcher.getTargetGain()), -6.0206, 0.01) << channels;

        juce::AudioBuffer<float> dry (channels, 8), wet (channels, 8);
        dry.clear();
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (wet.getWritePointer (ch), 1.0f, 8);
        matcher.process (dry, wet, channels, 8, true);
        // After one second the gain has been gliding for half a second, so it is already below 1.
        EXPECT_LT (wet.getSample (0, 7), 1.0f);
        if (channels == 3)
        {
            // The third channel is passed through without the gain.
            EXPECT_EQ (wet.getSample (2, 7), 1.0f);
        }
    }
}
} // namespace velor
