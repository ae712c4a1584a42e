#include "support/FrameHarness.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
using test::FrameHarness;

// Ramps are sums of up to a few thousand float steps, so their values drift by some ulps.
constexpr float tolerance = 5.0e-5f;

void setBypass (test::TestProduct& product, bool on)
{
    product.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void negate (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    main.applyGain (-1.0f);
}

/** With a constant input of 1 and a negating engine, dry is 1 and wet is -1, so every output
        sample tells the share of wet in it. */
std::vector<float> wetShares (const std::vector<float>& output)
{
    std::vector<float> shares;
    for (auto y : output)
        shares.push_back ((1.0f - y) * 0.5f);
    return shares;
}

/** A linear smoother's values while it moves from 0 to 1 over `length` steps. */
float rampIn (int step, int length)
{
    return juce::jlimit (0.0f, 1.0f, (float) (step + 1) / (float) length);
}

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
    FrameHarness host (44100.0, 512);
    host.product.onProcess = [&host, engineCall, calls = 0] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*) mutable
    {
        main.applyGain (-1.0f);
        if (++calls == engineCall)
        {
            host.product.engineLatency = 2000;
            host.product.reportLatency (2000);
        }
    };
    setBypass (host.product, true);
    host.prepare();
    host.run (8);

    setBypass (host.product, false);
    LatencyGrowth growth;
    growth.shares = wetShares (host.run (numBlocks));
    growth.crossfadeLength = host.product.getCrossfadeLength();
    growth.delay = host.product.getDryDelay().getCurrentDelay();
    growth.crossfading = host.product.getDryDelay().isCrossfading();
    return growth;
}
} // namespace

TEST (Frame, BypassFadesToTheAlignedDryAndBackAfterTheLatency)
{
    FrameHarness host (44100.0, 512);
    host.product.latencyOnPrepare = host.product.engineLatency = 300;
    host.product.onProcess = negate;
    host.prepare();
    host.run (4);
    const auto callsWhileWet = host.product.processCalls;

    setBypass (host.product, true);
    const auto leaving = wetShares (host.run (4));
    expectShares (leaving, 2048, [] (int k)
                  { return 1.0f - rampIn (k, 1323); });
    EXPECT_EQ (host.product.processCalls, callsWhileWet + 3) << "the engine rests once the 30 ms ramp is over";

    setBypass (host.product, false);
    const auto returning = wetShares (host.run (5));
    expectShares (returning, 2560, [] (int k)
                  { return k < 300 ? 0.0f : rampIn (k - 300, 1323); });
}

TEST (Frame, LatencyGrowingEarlyInTheSettleFadesTheWetOutAndBackIn)
{
    const auto growth = leaveBypassAndGrowLatency (2, 8);

    // A 110-sample fade-out from where the ramp had got to, dry until the engine has produced
    // 2000 samples since the restart, then the 30 ms fade-in.
    const auto expected = [startGain = 512.0f / 1323.0f] (int k)
    {
        if (k < 512)
            return rampIn (k, 1323);
        if (k < 512 + 110)
            return startGain * 0.5f * (1.0f + std::cos ((float) (k - 512 + 1) * juce::MathConstants<float>::pi / 110.0f));
        if (k < 2000)
            return 0.0f;
        return rampIn (k - 2000, 1323);
    };
    expectShares (growth.shares, 4096, expected);

    EXPECT_EQ (growth.crossfadeLength, 441);
    EXPECT_EQ (growth.delay, 2000);
    EXPECT_FALSE (growth.crossfading) << "the dry delay's 441-sample fade ended within a block";
}

TEST (Frame, LatencyChangeAfterTheSettleWindowMutesNothing)
{
    // The settle window is 65536 samples: 128 blocks.
    const auto growth = leaveBypassAndGrowLatency (129, 132);
    const auto afterChange = growth.shares.begin() + 128 * 512;
    EXPECT_TRUE (std::all_of (afterChange, growth.shares.end(), [] (float share)
                              { return share == 1.0f; }));
    EXPECT_FALSE (growth.crossfading) << "the dry delay jumps while nobody hears it";
    EXPECT_EQ (growth.delay, 2000);
}

TEST (Frame, DeltaSubtractsTheAlignedDryOverTwentyMilliseconds)
{
    const auto sine = [] (juce::int64 i)
    { return 0.5f * std::sin ((float) i * 0.05f); };

    FrameHarness host (48000.0, 480);
    host.prepare();
    host.run (2, sine);

    host.product.setDeltaListening (true);
    EXPECT_TRUE (host.product.isDeltaListening());
    host.product.preAnalyzer.setActive (true);
    host.product.postAnalyzer.setActive (true);
    const auto first = host.samplesRun;
    const auto out = host.run (4, sine);

    // The analysers see the input before the frame and its output after it.
    std::vector<float> pre (1920), post (1920);
    ASSERT_EQ (host.product.preAnalyzer.read (pre.data(), 1920), 1920);
    ASSERT_EQ (host.product.postAnalyzer.read (post.data(), 1920), 1920);
    EXPECT_EQ (pre[1500], sine (first + 1500));
    EXPECT_EQ (post[1500], 0.0f);
    for (int k = 0; k < (int) out.size(); ++k)
    {
        const auto x = sine (first + k);
        ASSERT_NEAR (out[(size_t) k], x - rampIn (k, 960) * x, tolerance) << k;
    }
    EXPECT_TRUE (std::all_of (out.begin() + 960, out.end(), [] (float y)
                              { return y == 0.0f; }));

    setBypass (host.product, true);
    host.run (4, sine);
    const auto bypassed = host.run (2, sine);
    EXPECT_TRUE (std::all_of (bypassed.begin(), bypassed.end(), [] (float y)
                              { return y == 0.0f; }))
        << "delta while bypassed is silence";
}

TEST (Frame, ResetWhileAudioFlowsRampsOutTheJump)
{
    const struct
    {
        juce::uint32 pauseMs;
        bool declicks;
    } cases[] { { 0, true }, { 80, true }, { 150, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pause " << c.pauseMs << " ms");
        FrameHarness host (48000.0, 512);
        auto scale = 1.0f;
        host.product.onProcess = [&scale] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
        { main.applyGain (scale); };
        host.prepare();
        host.run (3, 0.5f);

        host.pause (c.pauseMs);
        host.product.reset();
        scale = 2.0f;
        const auto out = host.run (1, 0.5f);

        EXPECT_EQ (host.product.getDeclickLength(), 336);
        for (int s = 0; s < 512; ++s)
        {
            const auto ramp = s < 336 ? 0.5f * (1.0f + std::cos ((float) s * juce::MathConstants<float>::pi / 336.0f)) : 0.0f;
            const auto expected = c.declicks ? 1.0f - 0.5f * ramp : 1.0f;
            ASSERT_NEAR (out[(size_t) s], expected, tolerance) << s;
        }
    }
}

TEST (Frame, ProcessingGapsRestartTheEngine)
{
    enum class Transport
    {
        continues,
        jumps,
        stopped,
        absent
    };

    const struct
    {
        Transport transport;
        bool fadesIn;
    } cases[] {
        { Transport::continues, true },
        { Transport::jumps, false },
        { Transport::stopped, false },
        { Transport::absent, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.transport);
        FrameHarness host (48000.0, 512);
        host.product.latencyOnPrepare = host.product.engineLatency = 100;
        host.product.onProcess = negate;
        host.prepare();
        host.run (10);
        const auto resets = host.product.resetCalls;

        host.pause (300);
        if (c.transport == Transport::jumps)
            host.playHead.position += 480000;
        host.playHead.playing = c.transport != Transport::stopped;
        if (c.transport == Transport::absent)
            host.product.setPlayHead (nullptr);

        const auto out = host.run (4);
        EXPECT_EQ (host.product.resetCalls, resets + 1);

        for (int k = 0; k < (int) out.size(); ++k)
        {
            // The restarted dry line holds silence for the first latency-many samples.
            const auto expected = ! c.fadesIn ? -1.0f
                                  : k < 100   ? 0.0f
                                              : 1.0f - 2.0f * rampIn (k - 100, 1440);
            ASSERT_NEAR (out[(size_t) k], expected, tolerance) << k;
        }
    }
}

TEST (Frame, AnOfflineRenderIsNeverTakenForAGap)
{
    FrameHarness host (48000.0, 512);
    host.product.onProcess = negate;
    host.prepare();
    host.product.setNonRealtime (true);
    host.run (4);
    const auto resets = host.product.resetCalls;

    host.clock += 5000; // a slow block in a bounce, the transport where it should be
    const auto out = host.run (2);
    EXPECT_EQ (host.product.resetCalls, resets);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y)
                              { return y == -1.0f; }));
}

TEST (Frame, MonoLayoutsProcessOneChannel)
{
    FrameHarness host (48000.0, 64);
    ASSERT_TRUE (host.product.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    host.prepare();

    const auto out = host.run (2, 0.3f);
    EXPECT_EQ (host.product.lastProcessChannels, 1);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y)
                              { return y == 0.3f; }));

    host.product.reset();
    host.run (1, 0.6f);
    EXPECT_EQ (host.product.outputMeter.getNumChannels(), 1);
}

TEST (Frame, MonoInputSpreadsToStereoAndKeepsTheSidechainIntact)
{
    test::TestProduct product ({ .sidechainBus = true, .monoToStereo = true });
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    ASSERT_TRUE (product.setBusesLayout (layout));
    product.prepareToPlay (48000.0, 16);

    float sidechainSeen[2] {}, rightSeen = 0.0f;
    product.onProcess = [&] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
    {
        ASSERT_NE (sidechain, nullptr);
        sidechainSeen[0] = sidechain->getSample (0, 5);
        sidechainSeen[1] = sidechain->getSample (1, 5);
        rightSeen = main.getSample (1, 5);
    };

    // The host shares channel 1 between the sidechain's left input and the main right output.
    juce::AudioBuffer<float> buffer (3, 16);
    for (int ch = 0; ch < 3; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f * (float) (ch + 1), 16);
    juce::MidiBuffer midi;
    product.processBlock (buffer, midi);

    EXPECT_EQ (sidechainSeen[0], 0.5f);
    EXPECT_EQ (sidechainSeen[1], 0.75f);
    EXPECT_EQ (rightSeen, 0.25f);
    EXPECT_EQ (buffer.getSample (0, 5), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 5), 0.25f);
}

TEST (Frame, LevelMatchBringsALouderWetBackToTheDryLoudness)
{
    juce::Random random (7);
    const auto noise = [&random] (juce::int64)
    { return (random.nextFloat() - 0.5f) * 0.5f; };

    FrameHarness host (48000.0, 512);
    host.product.parameters.getParameter ("gain")->setValueNotifyingHost (
        host.product.parameters.getParameterRange ("gain").convertTo0to1 (6.0206f));
    host.prepare();
    host.product.setLevelMatch (true);
    EXPECT_TRUE (host.product.isLevelMatchOn());

    host.run (940, noise);
    EXPECT_NEAR (host.product.getMatchGainDb(), -6.02f, 0.2f);

    setBypass (host.product, true);
    host.run (10, noise);
    const auto frozen = host.product.getMatchGainDb();
    host.run (100, noise);
    EXPECT_EQ (host.product.getMatchGainDb(), frozen) << "a bypassed block leaves the matcher alone";

    setBypass (host.product, false);
    host.product.setLevelMatch (false);
    host.run (2000, noise);
    EXPECT_EQ (host.product.getMatchGainDb(), 0.0f);
}

TEST (Frame, MatchedCompareSwitchesMatchAndBypassTogether)
{
    const auto bypassOn = [] (test::TestProduct& p)
    { return p.getBypassParameter()->getValue() >= 0.5f; };

    for (const auto matchedBefore : { false, true })
    {
        test::TestProduct product;
        product.setLevelMatch (matchedBefore);

        EXPECT_TRUE (product.toggleMatchedCompare());
        EXPECT_TRUE (product.isLevelMatchOn());
        EXPECT_TRUE (bypassOn (product));

        EXPECT_FALSE (product.toggleMatchedCompare());
        EXPECT_EQ (product.isLevelMatchOn(), matchedBefore);
        EXPECT_FALSE (bypassOn (product));
    }

    test::TestProduct product;
    product.toggleMatchedCompare();
    product.setLevelMatch (false);
    EXPECT_TRUE (bypassOn (product)) << "ending the compare from the Match chip leaves bypass alone";
    EXPECT_TRUE (product.toggleMatchedCompare()) << "the next toggle starts a new compare";
}

TEST (Frame, NothingSubnormalLeavesTheFrameAsAFeedbackEngineDecays)
{
    // A one-pole feedback decays through the subnormal range unless denormals are flushed.
    struct Decay
    {
        float state[2] {};
        void operator() (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
        {
            for (int ch = 0; ch < main.getNumChannels(); ++ch)
                for (int i = 0; i < main.getNumSamples(); ++i)
                    main.setSample (ch, i, state[ch] = main.getSample (ch, i) + 0.99f * state[ch]);
        }
    };

    const auto isSubnormal = [] (float y)
    { return std::fpclassify (y) == FP_SUBNORMAL; };
    const auto loudThenSilent = [] (juce::int64 i)
    { return i < 512 ? 0.9f : 0.0f; };
    constexpr int blocks = 40;

    // The same engine outside the frame does go subnormal, so the check below means something.
    Decay unflushed;
    juce::AudioBuffer<float> block (2, 512);
    int subnormalsOutside = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
            block.setSample (0, i, loudThenSilent (b * 512 + i));
        block.copyFrom (1, 0, block, 0, 0, 512);
        unflushed (block, nullptr);
        subnormalsOutside += (int) std::count_if (block.getReadPointer (0), block.getReadPointer (0) + 512, isSubnormal);
    }
    ASSERT_GT (subnormalsOutside, 0);

    FrameHarness host (48000.0, 512);
    host.product.onProcess = Decay {};
    host.prepare();
    const auto out = host.run (blocks, loudThenSilent);
    EXPECT_EQ (std::count_if (out.begin(), out.end(), isSubnormal), 0);
}
} // namespace velor
