/*
 * Runs the whole engine and processor through test hosts and compares the audio with signals
 * computed beside them. A test sets parameters, prepares the host and runs it, often changing one
 * parameter from a callback at a chosen block start. Many tests set every band's mix to 0, which
 * makes the engine a pure delay, so that latency, transition gains and band sums can be read
 * straight from the output. The signal helpers return functions of absolute sample time, so the
 * expected output is the input evaluated at i - latency.
 */
#include "support/FervoEngineHost.h"

#include <gtest/gtest.h>

#include <complex>

namespace fervo
{
using test::FervoEngineHost;
using test::FervoHost;

namespace
{
constexpr double twoPi = 6.283185307179586;

/** A sum of sines from 30 Hz to 0.3 x the rate, well inside the oversampling filters' pass band,
        faded in over 2000 samples so that its start is no step; computed once for `length` samples. */
std::function<float (juce::int64)> multiSine (double rate, size_t length)
{
    // Held by shared_ptr because std::function copies its target: copies of the returned function
    // share one table.
    auto table = std::make_shared<std::vector<float>> (length);
    for (size_t t = 0; t < table->size(); ++t)
    {
        auto sum = 0.0;
        auto f = 30.0;
        // Twelve frequencies in equal ratios; at 48 kHz each is about 1.75 times the last, from 30
        // to 14400 Hz. Adding k to the phase gives each sine its own starting point, and the sum
        // cannot exceed 12 x 0.05 = 0.6.
        for (int k = 0; k < 12; ++k, f *= std::pow (0.3 * rate / 30.0, 1.0 / 11.0))
            sum += 0.05 * std::sin (twoPi * f * (double) t / rate + k);
        const auto fade = t < 2000 ? 0.5 - 0.5 * std::cos (twoPi * 0.5 * (double) t / 2000.0) : 1.0;
        (*table)[t] = (float) (sum * fade);
    }

    // Times before 0 are silent, so callers can compare output that comes before the latency has
    // passed. Times at or beyond length throw from at(), so the table must cover the whole run.
    return [table] (juce::int64 t)
    { return t < 0 ? 0.0f : table->at ((size_t) t); };
}

// Unlike multiSine this has no fade-in and no length limit; it starts at zero phase at t = 0.
std::function<float (juce::int64)> sine (double rate, double frequency, float amplitude)
{
    return [=] (juce::int64 t)
    { return amplitude * (float) std::sin (twoPi * frequency * (double) t / rate); };
}

/** The amplitude of one frequency in a signal, over a Hann window. */
double amplitudeAt (const std::vector<float>& signal, size_t from, size_t length, double frequency, double rate)
{
    std::complex<double> sum;
    auto weights = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        const auto w = 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) length);
        sum += w * (double) signal[from + i] * std::polar (1.0, -twoPi * frequency * (double) (from + i) / rate);
        weights += w;
    }
    return 2.0 * std::abs (sum) / weights;
}

// Covers from up to but not including to, and needs at least one sample because it divides by the
// count.
double rms (const std::vector<float>& s, size_t from, size_t to)
{
    auto sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) s[i] * s[i];
    return std::sqrt (sum / (double) (to - from));
}

double lowPass (double f, double x)
{
    return 1.0 / (1.0 + std::pow (f / x, 4.0));
}

/** What the crossovers pass into band k (0 .. 3), or into everything above the fourth (4). */
double bandMagnitude (const Crossovers& x, int band, double f)
{
    auto m = band < 4 ? lowPass (f, x[(size_t) band]) : 1.0;
    for (int j = 0; j < std::min (band, 4); ++j)
        m *= 1.0 - lowPass (f, x[(size_t) j]);
    return m;
}

// A template, so that it accepts either kind of host as long as it has set().
template <typename Host>
void setCrossovers (Host& host, const Crossovers& x)
{
    for (int i = 0; i < numCrossovers; ++i)
        host.set (crossoverId (i), x[(size_t) i]);
}

/** Sets a parameter of every band slot, as "mix" for band 1 and "mix2" .. "mix5" for the rest. */
template <typename Host>
void setEveryBand (Host& host, const juce::String& baseId, float value)
{
    // Covers all slots, including those beyond the current band count, so bands that appear after
    // a later switch have the value already.
    for (int band = 0; band < maxBands; ++band)
        host.set (bandParameterId (baseId, band), value);
}
} // namespace

TEST (FervoEngine, MixZeroGivesTheInputDelayedByTheReportedLatency)
{
    // What the oversampling filters' pass-band ripple leaves, relative to the signal's peak of 0.6.
    constexpr float tolerance = 5e-5f;
    // The second set squeezes its crossovers 1 Hz apart at the low end and the third crowds them
    // towards the top, where the band filters overlap most. The bands must still add up to the
    // input.
    const Crossovers crossoverSets[] {
        { 150.0f, 800.0f, 3000.0f, 8000.0f },
        { 20.0f, 21.0f, 22.0f, 23.0f },
        { 5000.0f, 9000.0f, 15000.0f, 19000.0f },
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto input = multiSine (rate, 16000);
        for (int numBands = 1; numBands <= maxBands; ++numBands)
        {
            for (const auto& crossovers : crossoverSets)
            {
                // With one band there is nothing to divide, so a single crossover set is enough.
                // That makes 1 + 4 x 3 = 13 runs per rate.
                if (numBands == 1 && &crossovers != &crossoverSets[0])
                    continue;

                SCOPED_TRACE (testing::Message() << rate << " Hz, " << numBands << " bands, first crossover " << crossovers[0]);
                FervoHost host (rate, 512);
                setEveryBand (host, "mix", 0.0f);
                // High drive with mix at 0: any saturated signal leaking into the output would
                // exceed the tolerance.
                setEveryBand (host, "drive", 30.0f);
                host.set ("bands", (float) numBands);
                setCrossovers (host, crossovers);
                host.prepare();

                const auto latency = host.processor.getLatencySamples();
                // 2500 samples past the latency cover the input's 2000-sample fade-in and 500 at
                // full level. The table of 16000 has room for the longest case, 96 kHz with
                // several bands, where the splitter alone delays by 8704.
                const auto output = host.run (latency + 2500, input);
                auto worst = 0.0f;
                for (int i = 0; i < (int) output.size(); ++i)
                    worst = std::max (worst, std::abs (output[(size_t) i] - input (i - latency)));
                EXPECT_LT (worst, tolerance);
            }
        }
    }
}

TEST (FervoEngine, ReportedLatencyFollowsBandsAndQuality)
{
    // Latency is the sum of two parts: 4608 for the splitter when there is more than one band, and
    // 0, 54, 68, 75 or 78 for Quality 0 to 4. Three bands at Quality 2 give 4608 + 68 = 4676. The
    // last step repeats an earlier one to show that the route taken does not matter.
    const struct
    {
        int bands, quality, latency;
    } steps[] {
        { 1, 0, 0 },
        { 1, 1, 54 },
        { 1, 2, 68 },
        { 1, 3, 75 },
        { 1, 4, 78 },
        { 3, 2, 4676 },
        { 2, 0, 4608 },
        { 5, 4, 4686 },
        { 1, 2, 68 },
    };

    FervoEngineHost host (48000.0, 512);
    host.prepare();
    // The defaults are one band at Quality 2.
    EXPECT_EQ (host.reportedLatency, 68);
    const auto signal = multiSine (48000.0, 48000);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (testing::Message() << step.bands << " bands, Quality " << step.quality);
        host.set ("bands", (float) step.bands);
        host.set ("oversampling", (float) step.quality);
        // The engine's own figure must change before any audio runs. The host's figure is read
        // after 4800 samples, which is longer than a whole transition.
        EXPECT_EQ (host.engine.latency(), step.latency) << "as soon as the parameters change";
        host.run (48000 / 10, signal);
        EXPECT_EQ (host.reportedLatency, step.latency) << "reported";
    }
}

TEST (FervoEngine, BandAndQualitySwitchesFadeOutFallSilentAndFadeIn)
{
    // A steady level through transparent bands shows the transition gain itself.
    constexpr float level = 0.5f;
    // 384 samples are 8 ms. The change comes at 10240, when the output has long been steady even
    // with the splitter's latency, and on a block start so that the callback meets it exactly.
    constexpr int fade = 384, blockSize = 512, changeAt = 20 * blockSize;
    const auto smoothstep = [] (float g)
    { return (3.0f - 2.0f * g) * g * g; };

    // The silence is twice the new oversampling latency plus 48 samples, so 2 x 68 + 48 = 184 for
    // the first two cases and 156 for the last. The splitter's 4608 samples do not lengthen it,
    // though they do count in latencyGrowth. Going from Quality 4 to 1 shrinks the latency by 78 -
    // 54 = 24.
    const struct
    {
        const char* name;
        const char* id;
        float from, to;
        int silence, latencyGrowth;
    } cases[] {
        { "one band to two", "bands", 1.0f, 2.0f, 2 * 68 + 48, 4608 },
        { "Quality Off to 4x", "oversampling", 0.0f, 2.0f, 2 * 68 + 48, 68 },
        { "Quality 16x to 2x", "oversampling", 4.0f, 1.0f, 2 * 54 + 48, -24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FervoHost host (48000.0, blockSize);
        setEveryBand (host, "mix", 0.0f);
        // Set before prepare, so the run begins in this state rather than with a transition into
        // it.
        host.set (c.id, c.from);
        host.prepare();
        const auto latencyBefore = host.processor.getLatencySamples();

        const auto output = host.run (
            changeAt + 4 * blockSize, [] (juce::int64)
            { return level; },
            [&] (juce::int64 start)
            {
                if (start == changeAt)
                    host.set (c.id, c.to);
            });

        for (int i = changeAt - 1000; i < (int) output.size(); ++i)
        {
            // k counts from the change. With 184 samples of silence the gain falls over k = 0 ..
            // 383, stays at 0 up to 567 and rises over 568 .. 951. The fade-out's last sample is
            // exactly 0 and the fade-in's last is exactly 1, hence the -1 and +1 in the two ramps.
            const auto k = i - changeAt;
            float expected = 1.0f;
            if (k >= 0 && k < fade)
                expected = smoothstep ((float) (fade - 1 - k) / fade);
            else if (k >= fade && k < fade + c.silence)
                expected = 0.0f;
            else if (k >= fade + c.silence && k < 2 * fade + c.silence)
                expected = smoothstep ((float) (k - fade - c.silence + 1) / fade);
            ASSERT_NEAR (output[(size_t) i] / level, expected, 1e-3f) << "sample " << k << " after the change";
        }
        EXPECT_EQ (host.processor.getLatencySamples(), latencyBefore + c.latencyGrowth);
    }
}

TEST (FervoEngine, AfterASwitchToSeveralBandsTheBandsAreValidAtOnce)
{
    // The splitter kept only its spectra while one band ran; once the fade-in is over, the bands
    // must add up to the delayed input again.
    constexpr float tolerance = 5e-5f;
    // fadesOver is 768 + 136 + 48 = 952 samples. By switchAt, 15360 samples have passed, more than
    // the splitter's filters reach back, so a full history exists if it was kept up while one band
    // ran.
    constexpr int blockSize = 512, switchAt = 30 * blockSize, fadesOver = 2 * 384 + 2 * 68 + 48;
    FervoHost host (48000.0, blockSize);
    setEveryBand (host, "mix", 0.0f);
    host.prepare();

    const auto input = multiSine (48000.0, 22000);
    // The run ends at sample 21504, within the table of 22000.
    const auto output = host.run (switchAt + 12 * blockSize, input, [&] (juce::int64 start)
                                  {
        if (start == switchAt)
            host.set ("bands", 4.0f); });

    const auto latency = host.processor.getLatencySamples();
    EXPECT_EQ (latency, 4608 + 68);
    for (int i = switchAt + fadesOver; i < (int) output.size(); ++i)
        ASSERT_NEAR (output[(size_t) i], input (i - latency), tolerance) << "sample " << i - switchAt << " after the switch";
}

TEST (FervoEngine, OutputDoesNotDependOnTheHostBlockSize)
{
    // Every kind of band at once: first- and second-order curves, Crush, emphasis, sag, tone and
    // bias, five bands at 4x; blocks smaller than, equal to and larger than the prepared size.
    constexpr int prepared = 512, length = 12000;
    const auto input = multiSine (48000.0, length + 8192);
    // Builds a new host for each render, so no state passes from one block size to the next.
    const auto render = [&] (int blockSize)
    {
        FervoEngineHost host (48000.0, blockSize);
        host.set ("bands", 5.0f);
        const float styles[] { 0.0f, 2.0f, 5.0f, 6.0f, 4.0f };
        for (int band = 0; band < maxBands; ++band)
        {
            host.set (bandParameterId ("style", band), styles[band]);
            // Gives the bands different settings: drive 6 to 30, bias 0 to 40 and tone -30 to 30,
            // so bands processed in the wrong slot would change the sum.
            host.set (bandParameterId ("drive", band), 6.0f + 6.0f * (float) band);
            host.set (bandParameterId ("bias", band), 10.0f * (float) band);
            host.set (bandParameterId ("tone", band), -30.0f + 15.0f * (float) band);
        }
        host.set ("emphasis2", 60.0f);
        host.set ("sag3", 70.0f);
        host.set ("emphasis", -40.0f);
        host.set ("sag", 30.0f);
        // The prepared size stays at 512 whatever block size the host uses, which is what makes
        // 700 larger than prepared.
        host.prepare (prepared);
        return host.run (length, input);
    };

    const auto reference = render (prepared);
    for (const auto blockSize : { 1, 17, 64, 700 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto output = render (blockSize);
        // Bit for bit: even a rounding difference that depends on how the signal is cut into
        // blocks fails.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (output[(size_t) i], reference[(size_t) i]) << "sample " << i;
    }
}

TEST (FervoEngine, SnappedBlocksSwitchAtOnce)
{
    constexpr int blockSize = 512;
    FervoEngineHost host (48000.0, blockSize);
    setEveryBand (host, "mix", 0.0f);
    host.prepare();

    // 21 blocks are 10752 samples, enough to fill the splitter's delay and filters, so the bands
    // are complete when they are switched in.
    host.runBlocks (21, 0.5f);
    host.set ("bands", 2.0f);
    // Marks the next block as a first one, which makes the engine take the new band count without
    // the fade, silence and fade of a running switch. The level must hold from sample 0 of that
    // block.
    host.firstBlockNext = true;
    const auto output = host.runBlocks (1, 0.5f);
    EXPECT_EQ (host.reportedLatency, 4608 + 68);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (output[(size_t) i], 0.5f, 1e-4f) << "no fade at sample " << i;
}
} // namespace fervo

namespace fervo
{
TEST (FervoEngine, SoloMutesTheOtherBandsAndTheResidualUnlessTheLastBandIsSoloed)
{
    // One tone per band and one above the top crossover (20 kHz), through transparent bands.
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.2f;
    const double tones[] { 40.0, 350.0, 6000.0, 21000.0 };
    const Crossovers crossovers { 150.0f, 800.0f, 20000.0f, 20000.0f };
    // The kernels' tapers and the window's leakage stay below this, relative to a tone's amplitude.
    constexpr double tolerance = 0.01;

    for (int soloed = 0; soloed < 3; ++soloed)
    {
        SCOPED_TRACE (testing::Message() << "solo " << soloed + 1);
        FervoHost host (rate, 512);
        setEveryBand (host, "mix", 0.0f);
        host.set ("oversampling", 0.0f);
        host.set ("bands", 3.0f);
        setCrossovers (host, { 150.0f, 800.0f, 3000.0f, 8000.0f });
        host.prepare();
        // Soloed after prepare, so the engine has to take it up while running. The measurement
        // starts at sample 16384, long after that.
        host.set (bandParameterId ("solo", soloed), 1.0f);

        const auto output = host.run (40000, [&] (juce::int64 t)
                                      {
            auto sum = 0.0f;
            for (const auto f : tones)
                sum += sine (rate, f, amplitude) (t);
            return sum; });

        for (const auto f : tones)
        {
            // Solo is not a brick wall: with the second band soloed the 350 Hz tone is expected at
            // about 0.93, because the filters on both sides take a little of it.
            auto expected = bandMagnitude (crossovers, soloed, f);
            // The last band also carries what lies above it. The three terms add up to the
            // complements of the first two low-passes, so the third and fourth crossover cancel
            // out of the expected value.
            if (soloed == 2)
                expected += bandMagnitude (crossovers, 4, f) + bandMagnitude (crossovers, 3, f);
            EXPECT_NEAR (amplitudeAt (output, 16384, 16384, f, rate) / amplitude, expected, tolerance) << f << " Hz";
        }
    }
}

TEST (FervoEngine, AutoGainHoldsTheLevelOfASteadySineForEveryStyle)
{
    // Within the correction range, the saturated band comes out as loud as it went in.
    constexpr double rate = 48000.0;
    for (int style = 0; style < numSaturationStyles; ++style)
    {
        SCOPED_TRACE (styleNames()[style]);
        FervoHost host (rate, 512);
        host.set ("style", (float) style);
        host.set ("drive", 18.0f);
        host.prepare();

        // The first second lets the gain settle and only the last half second is measured. That
        // holds exactly 110 cycles of 220 Hz, so the RMS has no error from a partial cycle.
        const auto length = (int) (1.5 * rate);
        const auto input = sine (rate, 220.0, 0.3f);
        const auto output = host.run (length, input);
        const auto last = (size_t) (0.5 * rate);
        const auto ratio = rms (output, (size_t) length - last, (size_t) length) / (0.3 / std::sqrt (2.0));
        // 5 % is about 0.4 dB.
        EXPECT_NEAR (ratio, 1.0, 0.05);
    }
}

TEST (FervoEngine, MovingACrossoverDoesNotClick)
{
    // A tone passes from a clean band into a driven one as the crossover moves over it.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512, moveAt = 40 * blockSize;
    const auto input = sine (rate, 1000.0, 0.25f);

    // Renders the same signal with and without the move; the runs differ in nothing else, so a
    // difference between them comes from the crossover.
    const auto render = [&] (bool move)
    {
        FervoHost host (rate, blockSize);
        host.set ("bands", 2.0f);
        // With the crossover at 500 Hz the lower band, at drive 0, gets 1/17 of the 1 kHz tone. At
        // 2000 Hz it gets 16/17, so the tone leaves the band with drive 30.
        host.set ("xover1", 500.0f);
        host.set ("drive", 0.0f);
        host.set ("drive2", 30.0f);
        host.set ("style2", 4.0f);
        host.prepare();
        return host.run (moveAt + 60 * blockSize, input, [&] (juce::int64 start)
                         {
            if (move && start == moveAt)
                host.set ("xover1", 2000.0f); });
    };

    const auto still = render (false);
    const auto moved = render (true);

    size_t firstChange = 0;
    for (size_t i = 0; i < moved.size() && firstChange == 0; ++i)
        if (std::abs (moved[i] - still[i]) > 1e-4f)
            firstChange = i;
    // Counted in hops of 512 samples from the move. The splitter needs 20 design steps at 48 kHz,
    // one per hop, and the bounds leave a little room around that.
    const auto hops = (double) (firstChange - moveAt) / blockSize;
    EXPECT_GE (hops, 19.0) << "the new filters are designed in the background first";
    EXPECT_LE (hops, 22.0);

    // A click shows as a jump between neighbouring samples. The clean tone itself steps by at most
    // about 0.033 (2 pi x 1000 / 48000 x 0.25).
    const auto largestStep = [] (const std::vector<float>& s, size_t from, size_t to)
    {
        auto largest = 0.0f;
        for (auto i = from + 1; i < to; ++i)
            largest = std::max (largest, std::abs (s[i] - s[i - 1]));
        return largest;
    };
    // Starts at 10000 to leave out the latency and the onset of the tone.
    const auto before = largestStep (moved, 10000, moveAt);
    const auto after = largestStep (moved, moved.size() - 5000, moved.size());
    // Eight blocks are 4096 samples, which covers the splitter's fade of 6 hops, or 3072.
    const auto during = largestStep (moved, firstChange - 100, firstChange + 8 * blockSize);
    EXPECT_LE (during, 1.1f * std::max (before, after));
    // Without this the click test would also pass if the tone had stayed in its band.
    EXPECT_GT (std::abs (after - before), 0.1f * before) << "the tone did change band";
}
} // namespace fervo
