/*
 * Runs the processing frame in a simulated host whose bypass switch, clock, transport and engine
 * the tests control. Many tests send a constant 1 through a negating engine, which lets them read
 * the mix of dry and wet from the output and compare it sample by sample with the expected ramp.
 * The usual order is to set up the host and engine, prepare, run some blocks to settle, change one
 * condition and then check the next blocks. Covered are ramp lengths, latency alignment, bypass,
 * resets, processing gaps, delta listening and level matching.
 */
#include "support/FrameHost.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
using test::FrameHost;

// Ramps are sums of up to a few thousand float steps, so their values drift by some ulps.
constexpr float tolerance = 5.0e-5f;

void negate (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    main.applyGain (-1.0f);
}

/** With a constant input of 1 and a negating engine, dry is 1 and wet is -1, so every output
        sample tells the share of wet in it. */
std::vector<float> wetShares (const std::vector<float>& output)
{
    std::vector<float> shares;
    // The output is (1 - share) * 1 + share * -1 = 1 - 2 * share, so y = 0.5 means a share of
    // 0.25.
    for (auto y : output)
        shares.push_back ((1.0f - y) * 0.5f);
    return shares;
}

/** A linear smoother's values while it moves from 0 to 1 over `length` steps. */
float rampIn (int step, int length)
{
    // The first step is already 1 / length and step length - 1 reaches 1. The limits let callers
    // pass steps beyond the end of the ramp.
    return juce::jlimit (0.0f, 1.0f, (float) (step + 1) / (float) length);
}

// Stops after five mismatches, so that a shifted ramp does not flood the log with thousands of
// lines. A failed size check leaves this helper but not the calling test.
void expectShares (const std::vector<float>& actual, int count, const std::function<float (int)>& expected)
{
    ASSERT_GE ((int) actual.size(), count);
    int failures = 0;
    for (int k = 0; k < count && failures < 5; ++k)
        if (std::abs (actual[(size_t) k] - expected (k)) > tolerance)
        {
            ADD_FAILURE() << "sample " << k << ": wet share " << actual[(size_t) k] << ", expected " << expected (k);
            ++failures;
        }
}

/** How many samples pass until the output first equals `settled`, that sample included. */
int samplesUntil (const std::vector<float>& output, float settled)
{
    // Compares exactly, without a tolerance, so a ramp has to land on its end value and not just
    // come near it. The result is -1 if it never does.
    const auto found = std::find (output.begin(), output.end(), settled);
    return found == output.end() ? -1 : (int) (found - output.begin()) + 1;
}

// Holds the output and the frame's state after the last block, copied out because the host is
// destroyed when the helper returns.
struct LatencyGrowth
{
    std::vector<float> shares;
    int crossfadeLength = 0, delay = 0;
    bool crossfading = false;
};

/** Leaves bypass at 44.1 kHz in 512-sample blocks, with a negating engine that raises its
        latency from 0 to 2000 during its `engineCall`-th block. */
LatencyGrowth leaveBypassAndGrowLatency (int engineCall, int numBlocks)
{
    FrameHost host (44100.0, 512);
    // The counter lives inside the mutable lambda and moves on only when the engine is run.
    host.engine.onProcess = [&host, engineCall, calls = 0] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*) mutable
    {
        main.applyGain (-1.0f);
        if (++calls == engineCall)
            host.reportLatency (2000);
    };
    host.bypassOn = true;
    host.prepare();
    // The engine rests in these bypassed blocks, so its first call is the first block after bypass
    // is released.
    host.runBlocks (8);

    host.bypassOn = false;
    LatencyGrowth growth;
    growth.shares = wetShares (host.runBlocks (numBlocks));
    growth.crossfadeLength = host.frame.getCrossfadeLength();
    growth.delay = host.frame.getDryDelay().getCurrentDelay();
    growth.crossfading = host.frame.getDryDelay().isCrossfading();
    return growth;
}
} // namespace

TEST (ProcessingFrame, PrepareSizesItselfFromTheSampleRate)
{
    // The lengths are 10, 30, 20 and 7 ms at each rate, rounded to whole samples: 7 ms at 44.1 kHz
    // is 308.7, hence 309.
    const struct
    {
        double rate;
        int crossfade, bypassRamp, deltaRamp, declick;
    } cases[] {
        { 44100.0, 441, 1323, 882, 309 },
        { 48000.0, 480, 1440, 960, 336 },
        { 96000.0, 960, 2880, 1920, 672 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        FrameHost host (c.rate, 512);
        host.engine.onProcess = negate;
        host.prepare();
        EXPECT_EQ (host.frame.getSampleRate(), c.rate);
        EXPECT_EQ (host.frame.getCrossfadeLength(), c.crossfade);
        EXPECT_EQ (host.frame.getDeclickLength(), c.declick);
        EXPECT_EQ (host.frame.getDryDelay().getCapacity(), 131072);
        EXPECT_EQ (host.frame.getMatchGainDb(), 0.0f);

        host.runBlocks (2);
        host.bypassOn = true;
        // The eight blocks hold 4096 samples, enough for the longest ramp of 2880.
        EXPECT_EQ (samplesUntil (host.runBlocks (8), 1.0f), c.bypassRamp) << "the output is the dry input once the bypass ramp ends";

        // Without a callback the engine leaves the signal as it is, so wet equals dry and their
        // difference can reach exactly 0.
        host.engine.onProcess = nullptr;
        host.bypassOn = false;
        // Lets the way back from bypass finish first, otherwise the delta ramp would be measured
        // on a mix that is still moving.
        host.runBlocks (8);
        host.frame.setDeltaListening (true);
        EXPECT_EQ (samplesUntil (host.runBlocks (6), 0.0f), c.deltaRamp) << "wet minus dry is silence once the delta ramp ends";
    }
}

TEST (ProcessingFrame, TheDryDelayFollowsTheReportedLatency)
{
    // No block runs in this test, so a cross-fade that was started is still running when it is
    // checked. While wet, the delay jumps because the dry signal is not heard; while bypassed it
    // has to fade.
    const struct
    {
        const char* what;
        std::vector<int> reports;
        bool bypassOn;
        int delay;
        bool crossfading;
    } cases[] {
        { "wet", { 2000 }, false, 2000, false },
        { "bypassed", { 2000 }, true, 2000, true },
        { "beyond the line", { 70000 }, false, 65536, false },
        { "negative", { 500, -300 }, false, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FrameHost host (48000.0, 512);
        host.bypassOn = c.bypassOn;
        host.prepare();
        for (const auto latency : c.reports)
            host.frame.setLatency (latency, false);
        // The latency is kept as reported, even 70000 or -300, while the delay is limited to the
        // range 0 to 65536.
        EXPECT_EQ (host.frame.getLatency(), c.reports.back());
        EXPECT_EQ (host.frame.getDryDelay().getCurrentDelay(), c.delay);
        EXPECT_EQ (host.frame.getDryDelay().isCrossfading(), c.crossfading);
    }
}

TEST (ProcessingFrame, StartSetsTheDryDelayToTheLatencyReportedWhilePreparing)
{
    FrameHost host (48000.0, 256);
    host.bypassOn = true;
    host.latencyOnPrepare = 1234;
    host.prepare();

    EXPECT_EQ (host.engine.resetCalls, 1);
    EXPECT_EQ (host.frame.getDryDelay().getCurrentDelay(), 1234);
    // Bypass is on, which makes a later latency change cross-fade, but a latency reported during
    // prepare is set directly.
    EXPECT_FALSE (host.frame.getDryDelay().isCrossfading());
}

TEST (ProcessingFrame, BypassFadesToTheAlignedDryAndBackAfterTheLatency)
{
    FrameHost host (44100.0, 512);
    host.latencyOnPrepare = host.engine.latencyAnswer = 300;
    host.engine.onProcess = negate;
    host.prepare();
    host.runBlocks (4);
    const auto callsWhileWet = host.engine.processCalls;

    host.bypassOn = true;
    const auto leaving = wetShares (host.runBlocks (4));
    expectShares (leaving, 2048, [] (int k)
                  { return 1.0f - rampIn (k, 1323); });
    // The 1323 samples of the ramp end in the third block of 512, so the fourth one no longer runs
    // the engine.
    EXPECT_EQ (host.engine.processCalls, callsWhileWet + 3) << "the engine rests once the 30 ms ramp is over";

    host.bypassOn = false;
    const auto returning = wetShares (host.runBlocks (5));
    // The output stays dry for 300 samples, the engine's latency, and only then fades in, ending
    // at 300 + 1323 = 1623.
    expectShares (returning, 2560, [] (int k)
                  { return k < 300 ? 0.0f : rampIn (k - 300, 1323); });
}

TEST (ProcessingFrame, LatencyGrowingEarlyInTheSettleFadesTheWetOutAndBackIn)
{
    const auto growth = leaveBypassAndGrowLatency (2, 8);

    // A 110-sample fade-out from where the ramp had got to, dry until the engine has produced
    // 2000 samples since the restart, then the 30 ms fade-in.
    const auto expected = [startGain = 512.0f / 1323.0f] (int k)
    {
        if (k < 512)
            return rampIn (k, 1323);
        // The fade starts from the share reached at k = 511, which is 512 / 1323 or about 0.387,
        // and its cosine reaches 0 at k = 621.
        if (k < 512 + 110)
            return startGain * 0.5f * (1.0f + std::cos ((float) (k - 512 + 1) * juce::MathConstants<float>::pi / 110.0f));
        // The 2000 samples count from the moment bypass was left, not from the latency change at
        // 512.
        if (k < 2000)
            return 0.0f;
        return rampIn (k - 2000, 1323);
    };
    expectShares (growth.shares, 4096, expected);

    EXPECT_EQ (growth.crossfadeLength, 441);
    EXPECT_EQ (growth.delay, 2000);
    EXPECT_FALSE (growth.crossfading) << "the dry delay's 441-sample fade ended within a block";
}

TEST (ProcessingFrame, LatencyChangeAfterTheSettleWindowMutesNothing)
{
    // The settle window is 65536 samples: 128 blocks.
    const auto growth = leaveBypassAndGrowLatency (129, 132);
    // Skips the first 128 blocks, so the range starts with the block in which the engine reports
    // its new latency.
    const auto afterChange = growth.shares.begin() + 128 * 512;
    EXPECT_TRUE (std::all_of (afterChange, growth.shares.end(), [] (float share)
                              { return share == 1.0f; }));
    EXPECT_FALSE (growth.crossfading) << "the dry delay jumps while nobody hears it";
    EXPECT_EQ (growth.delay, 2000);
}

TEST (ProcessingFrame, DeltaSubtractsTheAlignedDryOverTwentyMilliseconds)
{
    // Takes the absolute sample index, so the wave runs on across separate runBlocks calls and its
    // values can be worked out again for the comparison.
    const auto sine = [] (juce::int64 i)
    { return 0.5f * std::sin ((float) i * 0.05f); };

    FrameHost host (48000.0, 480);
    host.prepare();
    host.runBlocks (2, sine);

    host.frame.setDeltaListening (true);
    EXPECT_TRUE (host.frame.isDeltaListening());
    // Read before the run, so that first + k is the index of the input behind out[k].
    const auto first = host.samplesRun;
    const auto out = host.runBlocks (4, sine);

    for (int k = 0; k < (int) out.size(); ++k)
    {
        // The engine passes the signal through, so wet and dry are both x and the subtraction
        // fades the output from x to 0 over 960 samples, 20 ms at 48 kHz.
        const auto x = sine (first + k);
        ASSERT_NEAR (out[(size_t) k], x - rampIn (k, 960) * x, tolerance) << k;
    }
    EXPECT_TRUE (std::all_of (out.begin() + 960, out.end(), [] (float y)
                              { return y == 0.0f; }));

    host.bypassOn = true;
    // Four blocks are 1920 samples, which covers the 1440-sample bypass ramp before the silence is
    // checked.
    host.runBlocks (4, sine);
    const auto bypassed = host.runBlocks (2, sine);
    EXPECT_TRUE (std::all_of (bypassed.begin(), bypassed.end(), [] (float y)
                              { return y == 0.0f; }))
        << "delta while bypassed is silence";
}

TEST (ProcessingFrame, ResetWhileAudioFlowsRampsOutTheJump)
{
    // After a pause of 80 ms the audio still counts as flowing and the jump is smoothed; after 150
    // ms it does not, and the new level starts at once.
    const struct
    {
        juce::uint32 pauseMs;
        bool declicks;
    } cases[] { { 0, true }, { 80, true }, { 150, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pause " << c.pauseMs << " ms");
        FrameHost host (48000.0, 512);
        host.prepare();
        host.runBlocks (3, 0.5f);

        host.pause (c.pauseMs);
        host.frame.requestReset();
        // Doubling the gain moves the output from 0.5 to 1, which gives the reset a jump to hide.
        host.engine.gain = 2.0f;
        const auto out = host.runBlocks (1, 0.5f);

        // One reset comes from prepare and one from the request.
        EXPECT_EQ (host.engine.resetCalls, 2);
        EXPECT_TRUE (host.engine.lastProcessWasFirstBlock);
        EXPECT_EQ (host.frame.getDeclickLength(), 336);
        for (int s = 0; s < 512; ++s)
        {
            // The ramp falls from 1 to 0 over 336 samples. The output therefore starts at 1 - 0.5
            // = 0.5, the last value before the reset, passes 0.75 at sample 168 and reaches 1 at
            // 336.
            const auto ramp = s < 336 ? 0.5f * (1.0f + std::cos ((float) s * juce::MathConstants<float>::pi / 336.0f)) : 0.0f;
            const auto expected = c.declicks ? 1.0f - 0.5f * ramp : 1.0f;
            ASSERT_NEAR (out[(size_t) s], expected, tolerance) << s;
        }
    }
}

// A pause of 300 ms restarts the engine in all three cases, but only a transport that carries on
// from where it was gets the fade from dry to wet. After a jump or with the transport stopped the
// output is wet from the first sample.
TEST (ProcessingFrame, ProcessingGapsRestartTheEngine)
{
    enum class Transport
    {
        continues,
        jumps,
        stopped
    };

    const struct
    {
        Transport transport;
        bool fadesIn;
    } cases[] {
        { Transport::continues, true },
        { Transport::jumps, false },
        { Transport::stopped, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.transport);
        FrameHost host (48000.0, 512);
        host.latencyOnPrepare = host.engine.latencyAnswer = 100;
        host.engine.onProcess = negate;
        host.prepare();
        host.runBlocks (10);
        const auto resets = host.engine.resetCalls;

        host.pause (300);
        // Moves the position by 10 seconds at 48 kHz, so it no longer fits where playback left
        // off.
        if (c.transport == Transport::jumps)
            host.playHead.position += 480000;
        host.playHead.playing = c.transport != Transport::stopped;

        const auto out = host.runBlocks (4);
        EXPECT_EQ (host.engine.resetCalls, resets + 1);

        for (int k = 0; k < (int) out.size(); ++k)
        {
            // The restarted dry line holds silence for the first latency-many samples.
            const auto expected = ! c.fadesIn ? -1.0f
                                  : k < 100   ? 0.0f
                                              : 1.0f - 2.0f * rampIn (k - 100, 1440);
            // In the fading case the output is 0 up to k = 99, then goes from nearly 1 down to -1,
            // which it reaches at k = 1539.
            ASSERT_NEAR (out[(size_t) k], expected, tolerance) << k;
        }
    }
}

TEST (ProcessingFrame, AnOfflineRenderIsNeverTakenForAGap)
{
    FrameHost host (48000.0, 512);
    host.engine.onProcess = negate;
    host.prepare();
    host.offline = true;
    host.runBlocks (4);
    const auto resets = host.engine.resetCalls;

    host.clock += 5000; // a slow block in a bounce, the transport where it should be
    const auto out = host.runBlocks (2);
    EXPECT_EQ (host.engine.resetCalls, resets);
    // A constant -1 shows that no dry signal was faded in either.
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y)
                              { return y == -1.0f; }));
}

TEST (ProcessingFrame, OneChannelIsProcessedAsOne)
{
    FrameHost host (48000.0, 64, 1);
    host.prepare();

    const auto out = host.runBlocks (2, 0.3f);
    EXPECT_EQ (host.engine.lastProcessChannels, 1);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y)
                              { return y == 0.3f; }));

    // The declick bookkeeping touches no second channel.
    host.frame.requestReset();
    const auto afterReset = host.runBlocks (1, 0.6f);
    // The input steps from 0.3 to 0.6, but the declick starts from the last output, so the first
    // sample is still 0.3.
    EXPECT_NEAR (afterReset[0], 0.3f, tolerance);
}

TEST (ProcessingFrame, LevelMatchBringsALouderWetBackToTheDryLoudness)
{
    juce::Random random (7);
    const auto noise = [&random] (juce::int64)
    { return (random.nextFloat() - 0.5f) * 0.5f; };

    FrameHost host (48000.0, 512);
    // 6.0206 dB is a factor of 2, so the matching gain has to settle near -6.02 dB.
    host.engine.gain = juce::Decibels::decibelsToGain (6.0206f);
    host.prepare();
    host.frame.setLevelMatch (true);
    EXPECT_TRUE (host.frame.isLevelMatchOn());

    // 940 blocks of 512 samples are about 10 seconds, long enough for the slow gain to arrive.
    host.runBlocks (940, noise);
    EXPECT_NEAR (host.frame.getMatchGainDb(), -6.02f, 0.2f);

    host.bypassOn = true;
    // Lets the bypass ramp finish before the gain is read, since the blocks within the ramp are
    // not yet fully bypassed.
    host.runBlocks (10, noise);
    const auto frozen = host.frame.getMatchGainDb();
    host.runBlocks (100, noise);
    EXPECT_EQ (host.frame.getMatchGainDb(), frozen) << "a bypassed block leaves the matcher alone";

    host.bypassOn = false;
    host.frame.setLevelMatch (false);
    // About 21 seconds with matching off bring the gain back to exactly 0 dB.
    host.runBlocks (2000, noise);
    EXPECT_EQ (host.frame.getMatchGainDb(), 0.0f);
}
} // namespace velor
