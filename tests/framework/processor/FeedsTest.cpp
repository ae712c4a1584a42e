/*
 * Checks two feeds that hand audio data to a reader. The meter source gathers peak, sum of squares
 * and sample count per channel until a take collects and clears them. The fifo mixes a block down
 * to one stream in a ring buffer, but only while it is active, and drops samples that do not fit.
 */
#include "framework/processor/AnalyzerFifo.h"
#include "framework/processor/LevelMeterSource.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
juce::AudioBuffer<float> constantBlock (std::initializer_list<float> channelValues, int numSamples)
{
    juce::AudioBuffer<float> buffer ((int) channelValues.size(), numSamples);
    int ch = 0;
    for (auto value : channelValues)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch++), value, numSamples);
    return buffer;
}
} // namespace

TEST (LevelMeterSource, AReadTakesEverythingSinceThePreviousRead)
{
    LevelMeterSource meter;
    meter.write (constantBlock ({ 0.5f, -0.25f }, 100));
    meter.write (constantBlock ({ -0.75f, 0.125f }, 50));

    const auto left = meter.take (0);
    EXPECT_FLOAT_EQ (left.peak, 0.75f);
    // The squares add up to 100 * 0.25 + 50 * 0.5625 = 53.125, over both blocks.
    EXPECT_FLOAT_EQ (left.sumOfSquares, 100 * 0.25f + 50 * 0.5625f);
    EXPECT_EQ (left.numSamples, 150);

    const auto right = meter.take (1);
    EXPECT_FLOAT_EQ (right.peak, 0.25f);
    EXPECT_EQ (right.numSamples, 150);

    // The first take cleared channel 0, so with no write in between there is nothing left to
    // report.
    const auto again = meter.take (0);
    EXPECT_EQ (again.numSamples, 0);
    EXPECT_EQ (again.peak, 0.0f);
}

TEST (LevelMeterSource, ChannelCountFollowsTheLastNonEmptyBlock)
{
    LevelMeterSource meter;
    EXPECT_EQ (meter.getNumChannels(), 2);

    meter.write (constantBlock ({ 0.5f }, 10));
    EXPECT_EQ (meter.getNumChannels(), 1);
    EXPECT_EQ (meter.take (1).numSamples, 0);

    meter.write (constantBlock ({ 0.1f, 0.2f, 0.9f }, 0));
    EXPECT_EQ (meter.getNumChannels(), 1) << "an empty block changes nothing";

    meter.write (constantBlock ({ 0.1f, 0.2f, 0.9f }, 10));
    EXPECT_EQ (meter.getNumChannels(), 2);
    EXPECT_FLOAT_EQ (meter.take (1).peak, 0.2f) << "only the first two channels count";
}

VELOR_TEST_LABELS (LevelMeterSource, ConcurrentReadsLoseNothing, "threads");
TEST (LevelMeterSource, ConcurrentReadsLoseNothing)
{
    LevelMeterSource meter;
    constexpr int blocks = 20000, blockSize = 16;
    std::atomic<bool> done { false };
    juce::int64 counted = 0;

    // Takes race with the writes here; a sample that arrived between reading and clearing a total
    // would be missing from the count.
    std::thread reader ([&]
                        {
                            while (! done.load())
                                counted += meter.take (0).numSamples; });
    const auto block = constantBlock ({ 0.5f, 0.5f }, blockSize);
    for (int b = 0; b < blocks; ++b)
        meter.write (block);
    done = true;
    reader.join();
    // Collects what was written after the reader's last take. It has to follow the join, since
    // counted is a plain integer that the reader thread also changes.
    counted += meter.take (0).numSamples;

    EXPECT_EQ (counted, (juce::int64) blocks * blockSize);
}

TEST (AnalyzerFifo, CarriesTheAverageOfTheFirstTwoChannels)
{
    AnalyzerFifo fifo;
    fifo.push (constantBlock ({ 0.5f, 0.5f }, 64));
    EXPECT_EQ (fifo.getNumReady(), 0) << "nothing is written while no analyser shows the stream";

    fifo.setActive (true);
    fifo.push (constantBlock ({ 1.0f, -1.0f }, 4));
    fifo.push (constantBlock ({ 0.5f, 0.25f, 9.0f }, 4));
    fifo.push (constantBlock ({ 0.75f }, 4));

    std::vector<float> out (12);
    ASSERT_EQ (fifo.read (out.data(), 12), 12);
    // The pairs average to (1 - 1) / 2 = 0 and (0.5 + 0.25) / 2 = 0.375 without the 9 in the third
    // channel; a mono block passes unhalved.
    const std::vector<float> expected { 0, 0, 0, 0, 0.375f, 0.375f, 0.375f, 0.375f, 0.75f, 0.75f, 0.75f, 0.75f };
    EXPECT_EQ (out, expected);
}

TEST (AnalyzerFifo, DropsWhatFindsNoRoomAndWrapsAround)
{
    AnalyzerFifo fifo;
    fifo.setActive (true);
    auto ramp = constantBlock ({ 0.0f }, 40000);
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, (float) i);

    fifo.push (ramp);
    // A full ring holds one sample less than its capacity, and the rest of the 40000 is dropped.
    EXPECT_EQ (fifo.getNumReady(), AnalyzerFifo::capacity - 1);

    std::vector<float> out (30000);
    ASSERT_EQ (fifo.read (out.data(), 30000), 30000);
    EXPECT_EQ (out[29999], 29999.0f);

    fifo.push (ramp); // the free space now spans the end of the ring and its start
    std::vector<float> rest (AnalyzerFifo::capacity);
    const auto n = fifo.read (rest.data(), AnalyzerFifo::capacity);
    ASSERT_EQ (n, AnalyzerFifo::capacity - 1);
    // The first push kept 0 to 32766 and 30000 of them were read, so 2767 remain and the last sits
    // at index 2766. The second ramp follows with the 30000 samples that found room, 0 to 29999.
    EXPECT_EQ (rest[2766], 32766.0f);
    EXPECT_EQ (rest[2767], 0.0f);
    EXPECT_EQ (rest[(size_t) n - 1], (float) (30000 - 1));
}
} // namespace velor
