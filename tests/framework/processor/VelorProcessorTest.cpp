#include "support/TestProduct.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
using juce::AudioChannelSet;
using test::TestProduct;

void setBypass (TestProduct& product, bool on)
{
    product.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f);
}
} // namespace

TEST (VelorProcessor, FixedIdentityAnswers)
{
    TestProduct product;
    EXPECT_EQ (product.getNumPrograms(), 1);
    EXPECT_EQ (product.getCurrentProgram(), 0);
    EXPECT_EQ (product.getProgramName (0), "Default");
    EXPECT_EQ (product.getProgramName (7), "Default");
    EXPECT_FALSE (product.acceptsMidi());
    EXPECT_FALSE (product.producesMidi());
    EXPECT_FALSE (product.isMidiEffect());
    EXPECT_FALSE (product.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (product.hasEditor());
    EXPECT_EQ (product.getTailLengthSeconds(), 0.0); // no sample rate yet: no division by zero

    auto* bypass = product.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, product.parameters.getParameter ("bypass"));
    EXPECT_EQ (bypass->getName (20), "Bypass");
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
    EXPECT_EQ (product.getParameters().getLast(), bypass);
    EXPECT_EQ (product.parameters.state.getType().toString(), "VELOR_STATE");
}

TEST (VelorProcessor, BusLayoutRule)
{
    const auto mono = AudioChannelSet::mono();
    const auto stereo = AudioChannelSet::stereo();
    const auto surround = AudioChannelSet::create5point1();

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
    EXPECT_FALSE (product.getBus (true, 1)->isEnabled());

    for (const auto& [sidechain, accepted] : { std::pair { AudioChannelSet::disabled(), true },
                                               std::pair { AudioChannelSet::mono(), true },
                                               std::pair { AudioChannelSet::stereo(), true },
                                               std::pair { AudioChannelSet::quadraphonic(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (AudioChannelSet::stereo());
        layout.inputBuses.add (sidechain);
        layout.outputBuses.add (AudioChannelSet::stereo());
        EXPECT_EQ (product.checkBusesLayoutSupported (layout), accepted) << sidechain.getDescription();
    }
}

TEST (VelorProcessor, PrepareSizesTheFrameFromTheSampleRate)
{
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
        TestProduct product;
        product.prepareToPlay (c.rate, 512);
        EXPECT_EQ (product.getCrossfadeLength(), c.crossfade) << c.rate;
        EXPECT_EQ (product.getBypassRampLength(), c.bypassRamp) << c.rate;
        EXPECT_EQ (product.getDeltaRampLength(), c.deltaRamp) << c.rate;
        EXPECT_EQ (product.getDeclickLength(), c.declick) << c.rate;
        EXPECT_EQ (product.getDryDelay().getCapacity(), 131072);
        EXPECT_EQ (product.preAnalyzer.getSampleRate(), c.rate);
        EXPECT_EQ (product.postAnalyzer.getSampleRate(), c.rate);
        EXPECT_EQ (product.getMatchGainDb(), 0.0f);
    }
}

TEST (VelorProcessor, PrepareCallsTheEngineHooksInOrder)
{
    TestProduct product;
    product.latencyOnPrepare = 1234;
    product.engineLatency = 1234;
    product.prepareToPlay (48000.0, 256);

    EXPECT_EQ (product.prepareCalls, 1);
    EXPECT_EQ (product.resetCalls, 1);
    EXPECT_TRUE (product.preparedBeforeReset);
    EXPECT_EQ (product.getLatencySamples(), 1234);
    EXPECT_EQ (product.getDryDelay().getCurrentDelay(), 1234);
    EXPECT_FALSE (product.getDryDelay().isCrossfading());
    EXPECT_NEAR (product.getTailLengthSeconds(), 1234.0 / 48000.0, 1e-12);
}

TEST (VelorProcessor, LatencyBeyondTheDryDelayIsStillReported)
{
    TestProduct product;
    product.prepareToPlay (48000.0, 512);
    product.engineLatency = 70000;
    product.reportLatency (70000);
    EXPECT_EQ (product.getDryDelay().getCurrentDelay(), 65536);
    EXPECT_EQ (product.getLatencySamples(), 70000);
}

TEST (VelorProcessor, NegativeLatencyCountsAsZero)
{
    TestProduct product;
    product.prepareToPlay (48000.0, 512);
    product.reportLatency (500);
    product.engineLatency = -1;
    product.reportLatency (-300);
    EXPECT_EQ (product.getDryDelay().getCurrentDelay(), 0);
    EXPECT_EQ (product.getLatencySamples(), 0);
}

TEST (VelorProcessor, TheEnginesOwnAnswerWinsOverADisagreeingReport)
{
    TestProduct product;
    product.prepareToPlay (48000.0, 512);
    product.engineLatency = 100;
    product.reportLatency (2000);
    EXPECT_EQ (product.getLatencySamples(), 0);
    EXPECT_EQ (product.getDryDelay().getCurrentDelay(), 2000);
}

TEST (VelorProcessor, DryDelayJumpsWhileWetAndCrossfadesWhileBypassed)
{
    TestProduct wet;
    wet.prepareToPlay (48000.0, 512);
    wet.engineLatency = 2000;
    wet.reportLatency (2000);
    EXPECT_EQ (wet.getDryDelay().getCurrentDelay(), 2000);
    EXPECT_FALSE (wet.getDryDelay().isCrossfading());

    TestProduct bypassed;
    setBypass (bypassed, true);
    bypassed.prepareToPlay (48000.0, 512);
    bypassed.engineLatency = 2000;
    bypassed.reportLatency (2000);
    EXPECT_EQ (bypassed.getDryDelay().getCurrentDelay(), 2000);
    EXPECT_TRUE (bypassed.getDryDelay().isCrossfading());
    EXPECT_EQ (bypassed.getLatencySamples(), 2000);
}

TEST (VelorProcessor, ParameterChangeOnTheMessageThreadReReportsLatency)
{
    TestProduct product;
    auto* gain = product.parameters.getParameter ("gain");

    product.engineLatency = 300;
    gain->setValueNotifyingHost (0.7f);
    EXPECT_EQ (product.getLatencySamples(), 0) << "not prepared yet";

    product.prepareToPlay (48000.0, 512);
    EXPECT_EQ (product.getLatencySamples(), 0);
    gain->setValueNotifyingHost (0.2f);
    EXPECT_EQ (product.getLatencySamples(), 300);

    product.engineLatency = -1;
    gain->setValueNotifyingHost (0.4f);
    EXPECT_EQ (product.getLatencySamples(), 300) << "an engine that cannot tell changes nothing";

    product.releaseResources();
    product.engineLatency = 900;
    gain->setValueNotifyingHost (0.5f);
    EXPECT_EQ (product.getLatencySamples(), 300) << "released";
}

TEST (VelorProcessor, UiScaleLivesOnTheStateTreeOutsideTheUndoHistory)
{
    TestProduct product;
    EXPECT_EQ (product.getUiScale(), 1.0f);

    product.setUiScale (1.5f);
    EXPECT_EQ (product.getUiScale(), 1.5f);
    EXPECT_EQ ((float) product.parameters.state.getProperty ("uiScale"), 1.5f);
    EXPECT_FALSE (product.undoManager.canUndo());
}

TEST (VelorProcessor, ProcessBlockSanitisesTheInputBeforeTheEngine)
{
    TestProduct product;
    product.prepareToPlay (48000.0, 8);

    juce::AudioBuffer<float> buffer (2, 8);
    buffer.clear();
    const float input[] { std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          2.0e6f,
                          -3.0e7f,
                          0.25f,
                          -1.0f,
                          999999.0f };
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

    std::vector<bool> firstBlocks;
    for (int block = 0; block < 4; ++block)
    {
        if (block == 2)
            product.reset();
        product.processBlock (buffer, midi);
        firstBlocks.push_back (product.lastProcessWasFirstBlock);
    }

    EXPECT_EQ (firstBlocks, (std::vector<bool> { true, false, true, false }));
    EXPECT_EQ (product.resetCalls, 2);
}

TEST (VelorProcessor, StateRoundTripKeepsParametersAndRootProperties)
{
    TestProduct source;
    source.parameters.getParameter ("gain")->setValueNotifyingHost (0.75f);
    source.parameters.state.setProperty ("uiScale", 1.5f, nullptr);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("savedBy"), "1.0.12");

    TestProduct restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (restored.parameters.getParameter ("gain")->getValue(), 0.75f);
    EXPECT_FLOAT_EQ ((float) restored.parameters.state.getProperty ("uiScale"), 1.5f);
    EXPECT_FALSE (restored.parameters.state.hasProperty ("stateVersion"));
    EXPECT_FALSE (restored.parameters.state.hasProperty ("savedBy"));

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    EXPECT_EQ (again, blob);
}

TEST (VelorProcessor, UnreadableStatesChangeNothing)
{
    TestProduct product;
    product.parameters.getParameter ("gain")->setValueNotifyingHost (0.25f);

    juce::MemoryBlock foreignTree, garbage ("not a state at all", 18);
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_STATE"), foreignTree);

    for (const auto* blob : { &foreignTree, &garbage })
    {
        product.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_FLOAT_EQ (product.parameters.getParameter ("gain")->getValue(), 0.25f);
    }
    product.setStateInformation (nullptr, 0);
    EXPECT_FLOAT_EQ (product.parameters.getParameter ("gain")->getValue(), 0.25f);
}

TEST (VelorProcessor, MissingParametersTakeTheirDefaults)
{
    TestProduct product;
    product.parameters.getParameter ("gain")->setValueNotifyingHost (0.9f);
    setBypass (product, true);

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
} // namespace velor
