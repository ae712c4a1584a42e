/*
 * Drives a small test product through the calls a host makes and checks what comes out: its fixed
 * answers and bus layouts, its latency reports and saved state, and the audio of processBlock. The
 * test engine is steered through plain fields and a process hook that are set before the call
 * under test, and it counts the calls it receives. Tests that need continuous audio, a clock or a
 * play head run the product inside a host rig, which feeds signals by sample index and returns the
 * output for comparison sample by sample.
 */
#include "support/ProcessorHost.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
using juce::AudioChannelSet;
using test::ProcessorHost;
using test::TestProduct;

void setBypass (TestProduct& product, bool on)
{
    // The value is normalised, and going through the notifying setter makes listeners hear the
    // change as they would from a host.
    product.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f);
}
} // namespace

TEST (VelorProcessor, FixedIdentityAnswers)
{
    TestProduct product;
    EXPECT_EQ (product.getNumPrograms(), 1);
    EXPECT_EQ (product.getCurrentProgram(), 0);
    EXPECT_EQ (product.getProgramName (0), "Default");
    // An index past the single program still gets the name rather than an empty answer.
    EXPECT_EQ (product.getProgramName (7), "Default");
    EXPECT_FALSE (product.acceptsMidi());
    EXPECT_FALSE (product.producesMidi());
    EXPECT_FALSE (product.isMidiEffect());
    EXPECT_FALSE (product.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (product.hasEditor());
    EXPECT_EQ (product.getTailLengthSeconds(), 0.0); // no sample rate yet: no division by zero

    auto* bypass = product.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The pointer handed to the host is the one in the parameter tree, so host automation and
    // saved state act on a single value.
    EXPECT_EQ (bypass, product.parameters.getParameter ("bypass"));
    EXPECT_EQ (bypass->getName (20), "Bypass");
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
    EXPECT_EQ (product.getParameters().getLast(), bypass);
    // Saved states are recognised by this type: the state tests below build a root of this name by
    // hand and expect a root of another name to be ignored.
    EXPECT_EQ (product.parameters.state.getType().toString(), "VELOR_STATE");
}

TEST (VelorProcessor, BusLayoutRule)
{
    const auto mono = AudioChannelSet::mono();
    const auto stereo = AudioChannelSet::stereo();
    const auto surround = AudioChannelSet::create5point1();

    // Equal mono or equal stereo sides pass. Mono to stereo passes only with spreading switched
    // on, and stereo to mono fails either way. Surround is refused even when both sides match.
    const struct
    {
        AudioChannelSet in, out;
        bool monoToStereo, accepted;
    } cases[] {
        { mono, mono, false, true },
        { stereo, stereo, false, true },
        { mono, stereo, false, false },
        { stereo, mono, false, false },
        { surround, surround, false, false },
        { stereo, surround, false, false },
        { mono, stereo, true, true },
        { stereo, mono, true, false },
    };

    for (const auto& c : cases)
    {
        // The options are fixed at construction, so each case needs its own product. The first one
        // is the sidechain bus, the second the spreading of mono.
        TestProduct product ({ false, c.monoToStereo });
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (product.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << (c.monoToStereo ? " (spreading mono)" : "");
    }
}

TEST (VelorProcessor, SidechainBusIsOptionalAndNeverMoreThanStereo)
{
    TestProduct plain;
    EXPECT_EQ (plain.getBusCount (true), 1);

    TestProduct product ({ true, false });
    ASSERT_EQ (product.getBusCount (true), 2);
    EXPECT_EQ (product.getBus (true, 1)->getName(), "Sidechain");
    // The bus exists but starts disabled, so a host that does not know about it can leave it
    // alone.
    EXPECT_FALSE (product.getBus (true, 1)->isEnabled());

    for (const auto& [sidechain, accepted] : { std::pair { AudioChannelSet::disabled(), true },
                                               std::pair { AudioChannelSet::mono(), true },
                                               std::pair { AudioChannelSet::stereo(), true },
                                               std::pair { AudioChannelSet::quadraphonic(), false } })
    {
        // The disabled set is added as well, because JUCE turns down a layout whose number of
        // buses differs from the processor's own before it asks about the channel sets.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (AudioChannelSet::stereo());
        layout.inputBuses.add (sidechain);
        layout.outputBuses.add (AudioChannelSet::stereo());
        EXPECT_EQ (product.checkBusesLayoutSupported (layout), accepted) << sidechain.getDescription();
    }
}

TEST (VelorProcessor, PrepareGivesTheSampleRateToTheFeeds)
{
    // A new product for each rate shows that the rate comes from this prepareToPlay and is not
    // left over from an earlier one.
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        TestProduct product;
        product.prepareToPlay (rate, 512);
        EXPECT_EQ (product.preAnalyzer.getSampleRate(), rate);
        EXPECT_EQ (product.postAnalyzer.getSampleRate(), rate);
        EXPECT_EQ (product.getMatchGainDb(), 0.0f);
    }
}

TEST (VelorProcessor, PrepareCallsTheEngineHooksInOrder)
{
    TestProduct product;
    product.latencyOnPrepare = 1234;
    // The engine has two ways to state its latency: what it reports while being prepared, and what
    // it answers when asked. Here both agree.
    product.engineLatency = 1234;
    product.prepareToPlay (48000.0, 256);

    EXPECT_EQ (product.prepareCalls, 1);
    EXPECT_EQ (product.resetCalls, 1);
    // The order matters because a reset clears buffers that the prepare hook has to size first.
    EXPECT_TRUE (product.preparedBeforeReset);
    EXPECT_EQ (product.getLatencySamples(), 1234);
    // The tail is the latency in seconds, here 1234 / 48000, or about 0.0257 s.
    EXPECT_NEAR (product.getTailLengthSeconds(), 1234.0 / 48000.0, 1e-12);
}

TEST (VelorProcessor, TheDryPathIsDelayedByTheLatencyTheEngineReports)
{
    // An engine that cannot tell its latency leaves the dry delay to what it reports.
    ProcessorHost<TestProduct> host (48000.0, 512);
    host.processor.engineLatency = -1;
    host.processor.latencyOnPrepare = 1234;
    // With bypass on, the output is the dry path alone, so its delay can be read directly from the
    // samples. The fields and the bypass are set before prepare, which takes the reported latency
    // over.
    setBypass (host.processor, true);
    host.prepare();

    // The steps are multiples of 1/4096, which a float holds exactly, so the comparison needs no
    // tolerance. The ramp repeats only after 4096 samples, more than either delay tested, so a
    // wrong delay cannot pass for the right one.
    const auto ramp = [] (juce::int64 i)
    { return (float) (i % 4096) / 4096.0f; };
    const auto delayedBy = [&] (int latency, const std::vector<float>& out, juce::int64 first)
    {
        for (int k = 0; k < (int) out.size(); ++k)
        {
            // Turns the index within this output into a position in the host's whole run. With a
            // delay of 1234, sample 1240 must equal ramp (6).
            const auto i = first + k;
            // A failed ASSERT leaves just the lambda, so a wrong delay is reported once and not
            // for thousands of samples.
            ASSERT_EQ (out[(size_t) k], i < latency ? 0.0f : ramp (i - latency)) << "delay " << latency << ", sample " << i;
        }
    };
    delayedBy (1234, host.run (4096, ramp), 0);

    host.processor.reportLatency (300);
    // These samples are run but not compared, which leaves the change from 1234 to 300 time to
    // finish. The start position is read after them for the same reason.
    host.run (2048, ramp);
    const auto first = host.samplesRun;
    delayedBy (300, host.run (4096, ramp), first);
}

TEST (VelorProcessor, ALatencyReportedWhileProcessingReachesTheHostAsTheEngineTellsIt)
{
    /** One report: what the engine answers when asked, and the latency it reports. */
    struct Report
    {
        int engineAnswer, reported;
    };
    // In the third case the engine answers 100 but reports 2000. The host is told neither, and the
    // latency stays at the 0 it had after prepare.
    const struct
    {
        const char* what;
        bool bypassed;
        std::vector<Report> reports;
        int expected;
    } cases[] {
        { "beyond the dry delay", false, { { 70000, 70000 } }, 70000 },
        { "a negative latency counts as zero", false, { { 0, 500 }, { -1, -300 } }, 0 },
        { "the engine's own answer wins over a disagreeing report", false, { { 100, 2000 } }, 0 },
        { "while bypassed", true, { { 2000, 2000 } }, 2000 },
    };

    for (const auto& c : cases)
    {
        // Latency stays with a product once it has been accepted, so a shared one would carry a
        // value from case to case.
        TestProduct product;
        if (c.bypassed)
            setBypass (product, true);
        product.prepareToPlay (48000.0, 512);
        for (const auto& report : c.reports)
        {
            // The answer has to be in place before the report, since the report is checked against
            // it. An answer of -1 means the engine cannot tell, and then the report itself counts.
            product.engineLatency = report.engineAnswer;
            product.reportLatency (report.reported);
        }
        EXPECT_EQ (product.getLatencySamples(), c.expected) << c.what;
    }
}

TEST (VelorProcessor, ParameterChangeOnTheMessageThreadReReportsLatency)
{
    TestProduct product;
    auto* gain = product.parameters.getParameter ("gain");

    product.engineLatency = 300;
    gain->setValueNotifyingHost (0.7f);
    // The engine would already answer 300, but before prepareToPlay a parameter change must not
    // publish it.
    EXPECT_EQ (product.getLatencySamples(), 0) << "not prepared yet";

    product.prepareToPlay (48000.0, 512);
    // Preparing does not pick up the 300 either; the next parameter change does.
    EXPECT_EQ (product.getLatencySamples(), 0);
    gain->setValueNotifyingHost (0.2f);
    EXPECT_EQ (product.getLatencySamples(), 300);

    product.engineLatency = -1;
    gain->setValueNotifyingHost (0.4f);
    EXPECT_EQ (product.getLatencySamples(), 300) << "an engine that cannot tell changes nothing";

    product.releaseResources();
    product.engineLatency = 900;
    gain->setValueNotifyingHost (0.5f);
    // After the release the answer of 900 is ignored and the host keeps the last published
    // latency.
    EXPECT_EQ (product.getLatencySamples(), 300) << "released";
}

TEST (VelorProcessor, UiScaleLivesOnTheStateTreeOutsideTheUndoHistory)
{
    TestProduct product;
    EXPECT_EQ (product.getUiScale(), 1.0f);

    product.setUiScale (1.5f);
    EXPECT_EQ (product.getUiScale(), 1.5f);
    // The scale is a property of the tree's root, which is why it travels with the saved state
    // although it is no parameter.
    EXPECT_EQ ((float) product.parameters.state.getProperty ("uiScale"), 1.5f);
    // Resizing the window must not become a step that undo would take back in place of a sound
    // edit.
    EXPECT_FALSE (product.undoManager.canUndo());
}

TEST (VelorProcessor, ProcessBlockSanitisesTheInputBeforeTheEngine)
{
    TestProduct product;
    product.prepareToPlay (48000.0, 8);

    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    // One sample for each rule: NaN and both infinities become 0, finite values are limited to one
    // million either way, so 2.0e6 becomes 1.0e6 and -3.0e7 becomes -1.0e6, and 999999 just under
    // the limit passes unchanged.
    const float input[] { std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          2.0e6f,
                          -3.0e7f,
                          0.25f,
                          -1.0f,
                          999999.0f };
    // The bad samples go into the second channel while the first stays silent, so cleaning just
    // the first channel would fail.
    std::copy (std::begin (input), std::end (input), buffer.getWritePointer (1));

    juce::MidiBuffer midi;
    product.processBlock (buffer, midi);

    const float expected[] { 0.0f, 0.0f, 0.0f, 1.0e6f, -1.0e6f, 0.25f, -1.0f, 999999.0f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (buffer.getSample (1, i), expected[i]) << i;

    EXPECT_EQ (product.processCalls, 1);
    EXPECT_EQ (product.lastProcessChannels, 2);
}

TEST (VelorProcessor, EngineFirstBlockMarksTheFirstBlockAfterPrepareAndReset)
{
    TestProduct product;
    product.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;

    // The flag is collected for each block, because the engine field holds only the latest call.
    std::vector<bool> firstBlocks;
    for (int block = 0; block < 4; ++block)
    {
        // The reset falls between the second and third block, so the third counts as a first block
        // again.
        if (block == 2)
            product.reset();
        product.processBlock (buffer, midi);
        firstBlocks.push_back (product.lastProcessWasFirstBlock);
    }

    EXPECT_EQ (firstBlocks, (std::vector<bool> { true, false, true, false }));
    // One reset comes from prepareToPlay, the other from the loop.
    EXPECT_EQ (product.resetCalls, 2);
}

TEST (VelorProcessor, StateRoundTripKeepsParametersAndRootProperties)
{
    TestProduct source;
    source.parameters.getParameter ("gain")->setValueNotifyingHost (0.75f);
    // The null undo manager keeps this write out of the undo history.
    source.parameters.state.setProperty ("uiScale", 1.5f, nullptr);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    // Unpacks the blob to XML to look at the two attributes that are written for the file and
    // dropped again on loading.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("savedBy"), "1.0.12");

    TestProduct restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (restored.parameters.getParameter ("gain")->getValue(), 0.75f);
    EXPECT_FLOAT_EQ ((float) restored.parameters.state.getProperty ("uiScale"), 1.5f);
    // If these stayed on the live tree, they would sit beside the real properties and could go
    // stale there.
    EXPECT_FALSE (restored.parameters.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (restored.parameters.state.hasProperty ("savedBy"));

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Saving what was just loaded must give the same bytes, which catches a property lost, added
    // or rounded on the way.
    EXPECT_EQ (again, blob);
}

TEST (VelorProcessor, UnreadableStatesChangeNothing)
{
    TestProduct product;
    // A value away from the default of 0.5 shows the difference between a state that was ignored
    // and one that reset everything.
    product.parameters.getParameter ("gain")->setValueNotifyingHost (0.25f);

    // The first blob is readable binary XML with a foreign root, the second is not in that format
    // at all. The 18 is the length of the text without its closing zero.
    juce::MemoryBlock foreignTree, garbage ("not a state at all", 18);
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_STATE"), foreignTree);

    for (const auto* blob : { &foreignTree, &garbage })
    {
        product.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_FLOAT_EQ (product.parameters.getParameter ("gain")->getValue(), 0.25f);
    }
    // A null pointer with size 0 must be turned away before anything reads from it.
    product.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (product.parameters.getParameter ("gain")->getValue(), 0.25f);
}

TEST (VelorProcessor, MissingParametersTakeTheirDefaults)
{
    TestProduct product;
    // Both parameters are moved off their defaults, so the load has something to change.
    product.parameters.getParameter ("gain")->setValueNotifyingHost (0.9f);
    setBypass (product, true);

    // A state written by hand that knows only the bypass. Loading it must not keep the 0.9 of the
    // missing gain, or the result would depend on what was set before.
    juce::XmlElement older ("VELOR_STATE");
    auto* bypass = older.createNewChildElement ("PARAM");
    bypass->setAttribute ("id", "bypass");
    bypass->setAttribute ("value", 1.0);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (older, blob);

    product.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (product.parameters.getParameter ("gain")->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (product.getBypassParameter()->getValue(), 1.0f);
}
TEST (VelorProcessor, MonoLayoutsProcessOneChannel)
{
    ProcessorHost<TestProduct> host (48000.0, 64);
    // The layout has to be chosen before prepare, which sizes the processing for the channels it
    // finds.
    ASSERT_TRUE (host.processor.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    host.prepare();

    const auto out = host.runBlocks (2, 0.3f);
    EXPECT_EQ (host.processor.lastProcessChannels, 1);
    // The test engine passes its input through, so the level must come back exactly, from the
    // first sample on.
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float y)
                              { return y == 0.3f; }));

    // A reset followed by another block must leave the meter at one channel and not return it to
    // stereo.
    host.processor.reset();
    host.runBlocks (1, 0.6f);
    EXPECT_EQ (host.processor.outputMeter.getNumChannels(), 1);
}

TEST (VelorProcessor, MonoInputSpreadsToStereoAndKeepsTheSidechainIntact)
{
    TestProduct product ({ .sidechainBus = true, .monoToStereo = true });
    juce::AudioProcessor::BusesLayout layout;
    // One main and two sidechain inputs need three channels, while the output uses only the first
    // two. That is why the buffer below has three.
    layout.inputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    ASSERT_TRUE (product.setBusesLayout (layout));
    product.prepareToPlay (48000.0, 16);

    float sidechainSeen[2] {}, rightSeen = 0.0f;
    // The hook copies out what the engine sees during the call, because the buffers may be
    // overwritten by the time processBlock returns.
    product.onProcess = [&] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
    {
        ASSERT_NE (sidechain, nullptr);
        sidechainSeen[0] = sidechain->getSample (0, 5);
        sidechainSeen[1] = sidechain->getSample (1, 5);
        rightSeen = main.getSample (1, 5);
    };

    // The host shares channel 1 between the sidechain's left input and the main right output.
    juce::AudioBuffer<float> buffer (3, 16);
    // The channels hold 0.25, 0.5 and 0.75, so each reading below tells which channel it came
    // from.
    for (int ch = 0; ch < 3; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f * (float) (ch + 1), 16);
    juce::MidiBuffer midi;
    product.processBlock (buffer, midi);

    // Spreading mono writes 0.25 into channel 1. Without saving the sidechain first, the engine
    // would read 0.25 here instead of 0.5.
    EXPECT_EQ (sidechainSeen[0], 0.5f);
    EXPECT_EQ (sidechainSeen[1], 0.75f);
    EXPECT_EQ (rightSeen, 0.25f);
    EXPECT_EQ (buffer.getSample (0, 5), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 5), 0.25f);
}

TEST (VelorProcessor, TheAnalysersSeeTheInputBeforeTheFrameAndItsOutputAfterIt)
{
    const auto sine = [] (juce::int64 i)
    { return 0.5f * std::sin ((float) i * 0.05f); };

    ProcessorHost<TestProduct> host (48000.0, 480);
    host.prepare();
    host.runBlocks (2, sine);

    host.processor.setDeltaListening (true);
    EXPECT_TRUE (host.processor.isDeltaListening());
    // The feeds are switched on only after the first two blocks, so they hold just the four blocks
    // that follow: 4 * 480 = 1920 samples.
    host.processor.preAnalyzer.setActive (true);
    host.processor.postAnalyzer.setActive (true);
    const auto first = host.samplesRun;
    const auto out = host.runBlocks (4, sine);

    std::vector<float> pre (1920), post (1920);
    ASSERT_EQ (host.processor.preAnalyzer.read (pre.data(), 1920), 1920);
    ASSERT_EQ (host.processor.postAnalyzer.read (post.data(), 1920), 1920);
    EXPECT_EQ (pre[1500], sine (first + 1500));
    // The engine changes nothing, so once the ramp is over the difference between output and input
    // is zero. Sample 1500 lies well past its 960 samples.
    EXPECT_EQ (post[1500], 0.0f);
    // Delta listening over its 20 ms ramp: the frame was prepared at the host's rate.
    for (int k = 0; k < (int) out.size(); ++k)
    {
        // At k = 479 the ramp stands at 480 / 960, so half of the input is still heard; from k =
        // 959 on nothing is.
        const auto x = sine (first + k);
        ASSERT_NEAR (out[(size_t) k], x - std::min (1.0f, (float) (k + 1) / 960.0f) * x, 5.0e-5f) << k;
    }
}

TEST (VelorProcessor, ProcessingGapsFollowTheHostsClockAndTransport)
{
    enum class Transport
    {
        continues,
        stopped,
        absent,
        offline
    };

    // A gap in real time restarts the engine, and the fade-in comes only when the transport is
    // playing across it. Offline, blocks may arrive at any pace, so a gap means nothing there.
    const struct
    {
        Transport transport;
        bool restarts, fadesIn;
    } cases[] {
        { Transport::continues, true, true },
        { Transport::stopped, true, false },
        { Transport::absent, true, false },
        { Transport::offline, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.transport);
        ProcessorHost<TestProduct> host (48000.0, 512);
        host.processor.latencyOnPrepare = host.processor.engineLatency = 100;
        // Turning the polarity round tells the paths apart: the dry signal reads 1 and the
        // engine's output -1.
        host.processor.onProcess = [] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
        { main.applyGain (-1.0f); };
        host.prepare();
        host.processor.setNonRealtime (c.transport == Transport::offline);
        host.runBlocks (10);
        // Prepare has already caused resets, so only the difference from this count is checked.
        const auto resets = host.processor.resetCalls;

        host.pause (300);
        // The transport changes before the next block runs, so the block that ends the gap already
        // sees the new state.
        host.playHead.playing = c.transport != Transport::stopped;
        if (c.transport == Transport::absent)
            host.processor.setPlayHead (nullptr);

        const auto out = host.runBlocks (4);
        EXPECT_EQ (host.processor.resetCalls, resets + (c.restarts ? 1 : 0));

        // With a fade, k = 99 is still silent, k = 819 is the middle with 1 - 2 * 720 / 1440 = 0,
        // and from k = 1539 only the engine is heard. Four blocks give 2048 samples, enough for
        // the whole course.
        for (int k = 0; k < (int) out.size(); ++k)
        {
            // The restarted dry line holds silence for the first latency-many samples.
            const auto expected = ! c.fadesIn ? -1.0f
                                  : k < 100   ? 0.0f
                                              : 1.0f - 2.0f * std::min (1.0f, (float) (k - 100 + 1) / 1440.0f);
            ASSERT_NEAR (out[(size_t) k], expected, 5.0e-5f) << k;
        }
    }
}

TEST (VelorProcessor, LevelMatchReachesTheFrame)
{
    juce::Random random (7);
    const auto noise = [&random] (juce::int64)
    { return (random.nextFloat() - 0.5f) * 0.5f; };

    ProcessorHost<TestProduct> host (48000.0, 512);
    // A gain of 6.0206 dB doubles the signal, so the match has to settle near -6.02 dB. The
    // parameter takes normalised values, hence the conversion through its range.
    host.processor.parameters.getParameter ("gain")->setValueNotifyingHost (
        host.processor.parameters.getParameterRange ("gain").convertTo0to1 (6.0206f));
    host.prepare();
    host.processor.setLevelMatch (true);
    EXPECT_TRUE (host.processor.isLevelMatchOn());

    // 940 blocks of 512 samples are about 10 s at 48 kHz, time for the measured loudness to
    // settle.
    host.runBlocks (940, noise);
    EXPECT_NEAR (host.processor.getMatchGainDb(), -6.02f, 0.2f);

    host.processor.setLevelMatch (false);
    EXPECT_FALSE (host.processor.isLevelMatchOn());
    host.runBlocks (2000, noise);
    // Switched off, the gain has to arrive at exactly 0 dB and not merely come close.
    EXPECT_EQ (host.processor.getMatchGainDb(), 0.0f);
}

TEST (VelorProcessor, MatchedCompareSwitchesMatchAndBypassTogether)
{
    const auto bypassOn = [] (TestProduct& p)
    { return p.getBypassParameter()->getValue() >= 0.5f; };

    // Ending a compare gives back the match setting from before it: off returns to off, and on
    // stays on. Bypass ends up off in both cases.
    for (const auto matchedBefore : { false, true })
    {
        TestProduct product;
        product.setLevelMatch (matchedBefore);

        EXPECT_TRUE (product.toggleMatchedCompare());
        EXPECT_TRUE (product.isLevelMatchOn());
        EXPECT_TRUE (bypassOn (product));

        EXPECT_FALSE (product.toggleMatchedCompare());
        EXPECT_EQ (product.isLevelMatchOn(), matchedBefore);
        EXPECT_FALSE (bypassOn (product));
    }

    TestProduct product;
    product.toggleMatchedCompare();
    product.setLevelMatch (false);
    EXPECT_TRUE (bypassOn (product)) << "ending the compare from the Match chip leaves bypass alone";
    // Had the first compare still counted as running, this toggle would have ended it and returned
    // false.
    EXPECT_TRUE (product.toggleMatchedCompare()) << "the next toggle starts a new compare";
}

TEST (VelorProcessor, NothingSubnormalLeavesProcessBlockAsAFeedbackEngineDecays)
{
    // A one-pole feedback decays through the subnormal range unless denormals are flushed.
    struct Decay
    {
        // One value per channel, so the channels decay independently and the state lasts from
        // block to block.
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
    // The state climbs to about 89 and then shrinks by 1 % a sample, so it needs some 9100 silent
    // samples, or 18 blocks, to reach the subnormal range. Forty blocks leave ample time in it.
    constexpr int blocks = 40;

    // The same engine outside the processor does go subnormal, so the check below means something.
    Decay unflushed;
    juce::AudioBuffer<float> block (2, 512);
    int subnormalsOutside = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
            block.setSample (0, i, loudThenSilent (b * 512 + i));
        // The second channel gets the same signal, although only the first one is counted.
        block.copyFrom (1, 0, block, 0, 0, 512);
        unflushed (block, nullptr);
        subnormalsOutside += (int) std::count_if (block.getReadPointer (0), block.getReadPointer (0) + 512, isSubnormal);
    }
    ASSERT_GT (subnormalsOutside, 0);

    ProcessorHost<TestProduct> host (48000.0, 512);
    // A fresh Decay starts from zero, so the run inside the processor repeats the one above under
    // the same conditions.
    host.processor.onProcess = Decay {};
    host.prepare();
    const auto out = host.runBlocks (blocks, loudThenSilent);
    EXPECT_EQ (std::count_if (out.begin(), out.end(), isSubnormal), 0);
}
} // namespace velor
