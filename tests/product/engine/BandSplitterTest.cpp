/*
 * Checks a crossover that splits a signal into four filtered bands and a delayed dry signal, by
 * feeding it impulses and noise and comparing the outputs with a formula or with a second
 * splitter. A splitter must be prepared before audio runs through it. SplitRun then pushes the
 * input through block by block, and its callback changes the splitter between blocks, which is how
 * the tests time a crossover change or a pause. The splitter carries its history from call to
 * call, so comparisons use separate instances or a reset.
 */
#include "product/engine/BandSplitter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <complex>
#include <functional>

namespace fervo
{
namespace
{
constexpr double twoPi = 6.283185307179586;

/** Runs a mono signal through a splitter in blocks of blockSize and keeps every output. */
struct SplitRun
{
    std::array<std::vector<float>, BandSplitter::numFiltered> bands;
    std::vector<float> dry;

    // Constructing the object does the whole run, and the splitter keeps the state it ends in.
    // beforeBlock gets the index of the block's first sample and runs before that block is
    // processed, so what it reads is the state left by the previous one.
    SplitRun (BandSplitter& splitter, const std::vector<float>& input, int blockSize, const std::function<void (int sample)>& beforeBlock = {})
    {
        for (auto& band : bands)
            band.assign (input.size(), 0.0f);
        // The vectors get their full length before the loop, because process writes through raw
        // pointers into them.
        dry.assign (input.size(), 0.0f);

        for (int start = 0; start < (int) input.size(); start += blockSize)
        {
            if (beforeBlock)
                beforeBlock (start);
            // The last block may be short: 20000 samples in blocks of 37 make 540 full blocks and
            // one of 20.
            const auto n = std::min (blockSize, (int) input.size() - start);
            const float* in[] { input.data() + start };
            BandSplitter::Outputs outputs;
            for (int b = 0; b < BandSplitter::numFiltered; ++b)
                outputs.bands[(size_t) b][0] = bands[(size_t) b].data() + start;
            outputs.dry[0] = dry.data() + start;
            splitter.process (in, 1, n, outputs);
        }
    }
};

// Values lie from -0.5 up to but not including 0.5. The same seed gives the same signal, so two
// splitters can be fed alike.
std::vector<float> noise (size_t length, int seed = 1)
{
    std::vector<float> s (length);
    juce::Random random (seed);
    for (auto& x : s)
        x = random.nextFloat() - 0.5f;
    return s;
}

// Fourth-order Linkwitz-Riley low-pass magnitude. It is 0.5 at the crossover itself and 1/17,
// about 0.06, an octave above it.
double lowPass (double f, double x)
{
    return 1.0 / (1.0 + std::pow (f / x, 4.0));
}

/** What band k (0 .. 3, and 4 for what the four leave) of a Linkwitz-Riley crossover passes at f. */
double expectedMagnitude (const Crossovers& x, int band, double f)
{
    // A band is its own low-pass times the complement of every low-pass below it, so the five
    // results add up to 1 at any frequency. With crossovers at 150 and 800 Hz, band 1 passes 0.5 x
    // (1 - 0.0012), about 0.499, at 800 Hz.
    auto m = band < 4 ? lowPass (f, x[(size_t) band]) : 1.0;
    for (int j = 0; j < std::min (band, 4); ++j)
        m *= 1.0 - lowPass (f, x[(size_t) j]);
    return m;
}

// One bin of a Fourier transform, summed directly in double precision so that f need not fall on
// an FFT grid. Sample 0 is the time origin, so the splitter's delay shows up as a phase slope.
std::complex<double> responseAt (const std::vector<float>& impulseResponse, double f, double rate)
{
    std::complex<double> sum;
    for (size_t t = 0; t < impulseResponse.size(); ++t)
        sum += (double) impulseResponse[t] * std::polar (1.0, -twoPi * f * (double) t / rate);
    return sum;
}

constexpr double rates[] { 44100.0, 48000.0, 96000.0 };
// A typical spread, four crossovers a third of an octave apart at the bottom of the range, and
// three that coincide. Coinciding crossovers do not empty the bands between them: at 20 kHz the
// third set passes about 0.5, 0.25 and 0.125 into bands 1 to 3 and leaves 0.125.
const Crossovers crossoverSets[] {
    { 150.0f, 800.0f, 3000.0f, 8000.0f },
    { 20.0f, 25.2f, 31.75f, 40.0f },
    { 300.0f, 20000.0f, 20000.0f, 20000.0f },
};
} // namespace

TEST (BandSplitter, SizesFollowTheSampleRate)
{
    // The columns depend on each other: partitions is firLength / hop, and latency is firLength /
    // 2 + hop, for example 8192 / 2 + 512 = 4608. The crossfade hops keep the fade between about
    // 58 and 64 ms at these rates.
    const struct
    {
        double rate;
        int firLength, hop, partitions, crossfadeHops, designSteps, latency;
    } cases[] {
        { 22050.0, 4096, 256, 16, 5, 16, 2304 },
        { 44100.0, 8192, 512, 16, 5, 20, 4608 },
        { 48000.0, 8192, 512, 16, 6, 20, 4608 },
        { 88200.0, 16384, 512, 32, 10, 32, 8704 },
        { 96000.0, 16384, 512, 32, 11, 32, 8704 },
        { 192000.0, 32768, 512, 64, 23, 56, 16896 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        BandSplitter splitter;
        splitter.prepare (c.rate, 1, crossoverSets[0]);
        const auto& sizes = splitter.getSizes();
        EXPECT_EQ (sizes.firLength, c.firLength);
        EXPECT_EQ (sizes.hop, c.hop);
        EXPECT_EQ (sizes.partitions, c.partitions);
        EXPECT_EQ (sizes.crossfadeHops, c.crossfadeHops);
        EXPECT_EQ (splitter.getDesignSteps(), c.designSteps);
        EXPECT_EQ (splitter.getLatency(), c.latency);
    }
}

TEST (BandSplitter, BandsHaveLinkwitzRileyMagnitudesAndLinearPhase)
{
    // The tapered kernels leave at most this much of the ideal magnitude's error.
    constexpr double tolerance = 0.003;
    const double probes[] { 12.0, 22.0, 35.0, 60.0, 140.0, 300.0, 900.0, 2500.0, 5000.0, 9000.0, 15000.0 };

    for (const auto rate : rates)
    {
        for (const auto& x : crossoverSets)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, crossovers " << x[0] << " " << x[1] << " " << x[2] << " " << x[3]);
            BandSplitter splitter;
            splitter.prepare (rate, 1, x);
            const auto latency = splitter.getLatency();
            // Twice the latency plus one sample puts the kernel's centre in the middle, so latency
            // - t and latency + t both exist. At 48 kHz the kernel reaches 4096 samples either
            // side of 4608, well inside the 9217.
            std::vector<float> impulse ((size_t) (2 * latency + 1), 0.0f);
            impulse[0] = 1.0f;
            const SplitRun run (splitter, impulse, 512);

            // Exact equality, because the dry path only delays and must not filter or scale.
            EXPECT_EQ (run.dry[(size_t) latency], 1.0f);
            // What the four bands leave of the dry signal acts as the fifth band, above the top
            // crossover.
            std::vector<float> residual (impulse.size());
            for (size_t t = 0; t < impulse.size(); ++t)
                residual[t] = run.dry[t] - run.bands[0][t] - run.bands[1][t] - run.bands[2][t] - run.bands[3][t];

            for (int band = 0; band <= 4; ++band)
            {
                const auto& response = band < 4 ? run.bands[(size_t) band] : residual;
                // The tapers at the kernel's ends are symmetric about a point half a sample earlier.
                for (int t = 1; t < 3 * splitter.getSizes().firLength / 8; t += 97)
                    ASSERT_NEAR (response[(size_t) (latency + t)], response[(size_t) (latency - t)], 1e-6) << "band " << band << " is symmetric about the latency";

                for (const auto f : probes)
                {
                    // Removing the linear phase of the latency leaves a real, non-negative response.
                    const auto h = responseAt (response, f, rate) * std::polar (1.0, twoPi * f * latency / rate);
                    // The real part is compared rather than the magnitude, so a band with inverted
                    // polarity fails too.
                    EXPECT_NEAR (h.real(), expectedMagnitude (x, band, f), tolerance) << "band " << band << " at " << f << " Hz";
                    EXPECT_NEAR (h.imag(), 0.0, tolerance) << "band " << band << " at " << f << " Hz";
                }
            }
        }
    }
}

TEST (BandSplitter, OutputsDoNotDependOnTheBlockSize)
{
    const auto input = noise (20000);
    BandSplitter reference;
    reference.prepare (48000.0, 1, crossoverSets[0]);
    const SplitRun expected (reference, input, 512);

    // The hop is 512 here: 1 and 37 fill it over many calls, 700 straddles hop boundaries, and
    // 4096 holds eight hops in one call. The comparison is bit for bit.
    for (const auto blockSize : { 1, 37, 700, 4096 })
    {
        SCOPED_TRACE (blockSize);
        BandSplitter splitter;
        splitter.prepare (48000.0, 1, crossoverSets[0]);
        const SplitRun run (splitter, input, blockSize);
        EXPECT_EQ (run.dry, expected.dry);
        for (size_t b = 0; b < run.bands.size(); ++b)
            EXPECT_EQ (run.bands[b], expected.bands[b]) << "band " << b;
    }
}

TEST (BandSplitter, NewCrossoversAreDesignedOverHopsAndFadedIn)
{
    const Crossovers from { 150.0f, 800.0f, 3000.0f, 8000.0f };
    const Crossovers to { 400.0f, 1200.0f, 5000.0f, 12000.0f };

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        BandSplitter splitter;
        splitter.prepare (rate, 1, from);
        const auto hop = splitter.getSizes().hop;
        const auto fadeHops = splitter.getSizes().crossfadeHops;
        // At 48 kHz this is 512 x (20 + 6 + 40) samples, which leaves a long stretch to compare
        // after the fade.
        const auto input = noise ((size_t) (hop * (splitter.getDesignSteps() + fadeHops + 40)));

        // The design starts at the end of the hop in which the request arrives.
        int hopsUntilFade = -1, hopsUntilApplied = -1;
        // Blocks are exactly one hop long, so start / hop counts finished hops and the counts
        // below are whole numbers.
        const SplitRun run (splitter, input, hop, [&] (int start)
                            {
            const auto hopsDone = start / hop;
            if (hopsDone == 3)
                splitter.setRequested (to);
            if (hopsUntilFade < 0 && splitter.isCrossfading())
                hopsUntilFade = hopsDone - 3;
            if (hopsUntilApplied < 0 && splitter.getApplied() == to)
                hopsUntilApplied = hopsDone - 3; });
        // At 48 kHz the fade must begin 20 hops after the request and the new set count as applied
        // after 26.
        EXPECT_EQ (hopsUntilFade, splitter.getDesignSteps());
        EXPECT_EQ (hopsUntilApplied, splitter.getDesignSteps() + fadeHops);

        // Once the new filters are in, the bands are those of a splitter built for them.
        BandSplitter fresh;
        fresh.prepare (rate, 1, to);
        const SplitRun expected (fresh, input, hop);
        // The delay line holds the whole past, so the new filters give the same bands at once.
        const auto settled = (size_t) (hop * (3 + hopsUntilApplied + 1));
        for (size_t b = 0; b < run.bands.size(); ++b)
            for (auto t = settled; t < input.size(); ++t)
                ASSERT_NEAR (run.bands[b][t], expected.bands[b][t], 1e-5f) << "band " << b << " at " << t;
    }
}

TEST (BandSplitter, SwitchedBackOnItsBandsAreValidAtOnce)
{
    const auto input = noise (30000, 7);
    BandSplitter reference;
    reference.prepare (48000.0, 1, crossoverSets[0]);
    const SplitRun expected (reference, input, 100);

    // Off from sample 3000 to 9050: several frames skipped, back on in the middle of a hop.
    BandSplitter splitter;
    splitter.prepare (48000.0, 1, crossoverSets[0]);
    // Both switch points are multiples of the block size of 50, so they take effect exactly there.
    // Neither is a hop boundary: 9050 is 17 x 512 + 346. setActive is called before every block,
    // mostly repeating the value already set.
    const SplitRun run (splitter, input, 50, [&] (int start)
                        { splitter.setActive (start < 3000 || start >= 9050); });

    // The bands are compared only from the sample where they are switched back on; the dry signal
    // must match throughout, the pause included.
    for (size_t b = 0; b < run.bands.size(); ++b)
        for (size_t t = 9050; t < input.size(); ++t)
            ASSERT_NEAR (run.bands[b][t], expected.bands[b][t], 1e-6f) << "band " << b << " at " << t;
    EXPECT_EQ (run.dry, expected.dry);
}

TEST (BandSplitter, ResetStartsAgainFromSilence)
{
    const auto input = noise (12000, 3);
    BandSplitter splitter;
    splitter.prepare (44100.0, 1, crossoverSets[0]);
    // Only its effect on the splitter matters. 7000 samples end 344 into a hop, so reset has to
    // restore the position in the hop as well as clear the history.
    const SplitRun before (splitter, noise (7000, 5), 333);
    splitter.reset();
    const SplitRun run (splitter, input, 512);

    BandSplitter fresh;
    fresh.prepare (44100.0, 1, crossoverSets[0]);
    const SplitRun expected (fresh, input, 512);
    EXPECT_EQ (run.dry, expected.dry);
    for (size_t b = 0; b < run.bands.size(); ++b)
        EXPECT_EQ (run.bands[b], expected.bands[b]) << "band " << b;
}
} // namespace fervo
