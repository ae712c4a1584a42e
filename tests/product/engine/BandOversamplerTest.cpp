/*
 * Checks the oversampler's filter design, delay and gain against fixed figures for 2x to 16x, plus
 * the pass-through at quality 0. The signal checks share roundTrip, which prepares an oversampler,
 * selects a quality, and sends a signal up and straight back down block by block, so whatever
 * changes comes from the filters alone. The remaining checks look at the polyphase split of a
 * filter and at the filter set that instances share across threads.
 */
#include "product/engine/BandOversampler.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

#include <thread>

namespace fervo
{
namespace
{
// Tap counts belong to the stage this quality adds, while latency and extraDelay describe the
// whole chain up to it.
struct Factor
{
    int quality; // the "Quality" index, 1 .. 4
    // latency counts samples at the base rate; extraDelay counts samples at the chain's top rate
    // and rounds the total up to a whole number. A filter delays by half its order, so 2x gives
    // (59 + 49) / 2 = 54. The next stage adds (29 + 25) / 4 = 13.5, making 67.5, and 2 extra
    // samples at 4x bring it to 68.
    int upTaps, downTaps, latency, extraDelay;
};

// The contract: tap counts and whole-sample latencies of 2x, 4x, 8x and 16x.
constexpr Factor factors[] {
    { 1, 119, 99, 54, 0 },
    { 2, 59, 51, 68, 2 },
    { 3, 59, 51, 75, 6 },
    { 4, 59, 51, 78, 6 },
};

// 512 divides the test signals evenly. 37 does not: 1024 samples end in a block of 25, so filter
// history has to carry over uneven block boundaries.
constexpr int blockSizes[] { 512, 37 };

// Every stage's half-band filters keep their pass band within 10^(-90/20) of unity; a chain of
// k up and k down stages within 2k times that, plus single-precision rounding.
double passBandTolerance (int quality)
{
    // For quality 1 this is about 6.5e-5, for quality 4 about 2.55e-4.
    return 2.0 * quality * std::pow (10.0, -90.0 / 20.0) + 2e-6;
}

/** Runs a stereo signal up and straight back down in blocks. */
std::vector<float> roundTrip (int quality, const std::vector<float>& input, int blockSize)
{
    BandOversampler oversampler;
    oversampler.prepare (2, blockSize);
    oversampler.select (quality);

    // Both channels get the same input, so the exact comparison at the end fails if one channel's
    // filter state leaks into the other.
    std::vector<float> left (input), right (input);
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const auto n = std::min ((size_t) blockSize, input.size() - start);
        float* channels[] { left.data() + start, right.data() + start };
        // The block only points into left and right, so downsample overwrites the input in place
        // and the vectors end up holding the output.
        juce::dsp::AudioBlock<float> block (channels, 2, n);
        auto top = oversampler.upsample (block);
        EXPECT_EQ (top.getNumSamples(), n << quality);
        oversampler.downsample (top, block);
    }

    EXPECT_EQ (left, right);
    return left;
}
} // namespace

TEST (BandOversampler, DesignsAndLatenciesAreTheContractedOnes)
{
    const auto& set = OversamplingFilterSet::get();
    BandOversampler oversampler;
    EXPECT_EQ (oversampler.latency (0), 0);

    for (const auto& f : factors)
    {
        SCOPED_TRACE (f.quality);
        // Stages count from 0 while quality 0 means off, hence the shift by one.
        const auto stage = f.quality - 1;
        EXPECT_EQ (set.upFilter (stage).order + 1, f.upTaps);
        EXPECT_EQ (set.downFilter (stage).order + 1, f.downTaps);
        EXPECT_EQ (set.latency (stage), f.latency);
        EXPECT_EQ (set.extraDelay (stage), f.extraDelay);
        EXPECT_EQ (oversampler.latency (f.quality), f.latency);
    }
}

TEST (BandOversampler, PolyphaseFormOfAHalfBandFilter)
{
    // All four lengths put the centre at an odd index, for instance 59 of 119. The even indices
    // then hold the 60 side coefficients, and as a half-band filter is symmetric, the first 30 are
    // enough.
    const struct
    {
        int taps, branchTaps, length, centreDelay, historyLength;
    } cases[] {
        { 119, 30, 60, 30, 30 },
        { 99, 25, 50, 25, 25 },
        { 59, 15, 30, 15, 15 },
        { 51, 13, 26, 13, 13 },
    };

    for (const auto& c : cases)
    {
        juce::dsp::FIR::Coefficients<float> coefficients ((size_t) c.taps);
        // A ramp makes a coefficient's value reveal its index: even index 2m holds 2m + 1, and the
        // centre of 119 taps, index 59, holds 60. Picking a wrong position therefore gives a wrong
        // number.
        for (int i = 0; i < c.taps; ++i)
            coefficients.getRawCoefficients()[i] = (float) (i + 1);

        const HalfBandPolyphase polyphase (coefficients);
        EXPECT_EQ ((int) polyphase.taps.size(), c.branchTaps);
        EXPECT_EQ (polyphase.length, c.length);
        EXPECT_EQ (polyphase.centreDelay, c.centreDelay);
        EXPECT_EQ (polyphase.historyLength, c.historyLength);
        EXPECT_EQ (polyphase.order, c.taps - 1);
        EXPECT_TRUE (polyphase.centreOnOddPhase);
        EXPECT_EQ (polyphase.centre, (float) (c.taps / 2 + 1));
        for (size_t m = 0; m < polyphase.taps.size(); ++m)
            EXPECT_EQ (polyphase.taps[m], (float) (2 * m + 1));
    }
}

TEST (BandOversampler, ImpulseComesOutOneLatencyLateAtUnityGain)
{
    constexpr int offset = 5;
    for (const auto& f : factors)
    {
        for (auto blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << f.quality << " block " << blockSize);
            std::vector<float> input (1024, 0.0f);
            input[offset] = 1.0f;
            const auto output = roundTrip (f.quality, input, blockSize);

            // The sum is the gain at 0 Hz, and moment / sum is the centre of gravity in samples.
            // Unlike the peak, the centre of gravity also exposes a fractional delay, such as 67.5
            // instead of 68.
            double sum = 0.0, moment = 0.0;
            for (size_t i = 0; i < output.size(); ++i)
            {
                sum += output[i];
                moment += output[i] * (double) i;
            }

            EXPECT_NEAR (sum, 1.0, passBandTolerance (f.quality));
            EXPECT_NEAR (moment / sum, offset + f.latency, 1e-4);
            const auto peak = std::max_element (output.begin(), output.end()) - output.begin();
            EXPECT_EQ (peak, offset + f.latency);

            // A linear-phase response is symmetric about its delay.
            for (int k = 1; k < 40; ++k)
                EXPECT_NEAR (output[(size_t) (offset + f.latency + k)], output[(size_t) (offset + f.latency - k)], 1e-6);
        }
    }
}

TEST (BandOversampler, SineNearTheTopOfTheBandPassesWithinTheRipple)
{
    constexpr double sampleRate = 48000.0, frequency = 19000.0;
    // Skipping 1024 samples leaves out the filters' start-up and also keeps i - f.latency from
    // going negative, as the largest latency is 78.
    constexpr int length = 8192, settle = 1024;

    for (const auto& f : factors)
    {
        for (auto blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << f.quality << " block " << blockSize);
            std::vector<float> input (length);
            for (int i = 0; i < length; ++i)
                input[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);

            const auto output = roundTrip (f.quality, input, blockSize);
            double worst = 0.0;
            // Subtracting the delayed input sample by sample works only because the latency is a
            // whole number of samples; half a sample of error at 19 kHz would far exceed the
            // tolerance.
            for (int i = settle; i < length; ++i)
                worst = std::max (worst, std::abs ((double) output[(size_t) i] - input[(size_t) (i - f.latency)]));

            EXPECT_LT (worst, passBandTolerance (f.quality));
        }
    }
}

TEST (BandOversampler, OffPassesTheBlockItself)
{
    BandOversampler oversampler;
    oversampler.prepare (2, 64);
    oversampler.select (0);
    std::vector<float> left (64, 0.25f), right (64, -0.5f);
    float* channels[] { left.data(), right.data() };
    juce::dsp::AudioBlock<float> block (channels, 2, 64);

    // At quality 0 the returned block aliases the input, so a caller that processes top is
    // changing its own buffer.
    auto top = oversampler.upsample (block);
    EXPECT_EQ (top.getChannelPointer (0), left.data());
    EXPECT_EQ (top.getNumSamples(), 64u);
    oversampler.downsample (top, block);
    EXPECT_EQ (left, std::vector<float> (64, 0.25f));
}

VELOR_TEST_LABELS (BandOversampler, FilterSetIsSharedByInstancesPreparingAtOnce, "threads");
TEST (BandOversampler, FilterSetIsSharedByInstancesPreparingAtOnce)
{
    // The vector has its full size before the threads start, so each one writes its own element
    // without a lock. An element left null would fail the comparison below.
    std::vector<const OversamplingFilterSet*> seen (4, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back ([&seen, t]
                              {
                                  BandOversampler oversampler;
                                  oversampler.prepare (2, 256);
                                  seen[t] = &OversamplingFilterSet::get(); });
    // Joining first makes the writes to seen visible here before they are read.
    for (auto& thread : threads)
        thread.join();

    for (auto* set : seen)
        EXPECT_EQ (set, &OversamplingFilterSet::get());
}
} // namespace fervo
