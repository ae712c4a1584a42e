/*
 * Checks the built VST3 bundle from the host's side: its factory data, library dependencies,
 * buses, parameters, saved state, audio and reported latency. Tests that need a running plug-in
 * load fresh instances through loadBundle() and reach parameters by position or through
 * hostedParameter(). State is also exchanged with a FervoProcessor created directly in the test,
 * which gives access to presets, A/B slots and editor properties that the hosted instance does not
 * expose here. Latency changes are awaited by pumping messages until the hosted plug-in reports
 * the expected number.
 */
#include "host/HostTestSupport.h"
#include "product/engine/FervoProcessor.h"
#include "support/FervoLayoutTable.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace velor::hosting
{
namespace
{
using namespace velor::test;

/** The hosted parameter whose VST3 id JUCE derived from our string id. */
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // The mask drops the top bit, because VST3 leaves ids from 0x80000000 upwards to the host. A
    // hash of -1, for example, becomes 2147483647, and the comparison is made on that number's
    // decimal text.
    const auto vstId = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter); hosted != nullptr && hosted->getParameterID() == vstId)
            return hosted;
    // Null means the plug-in publishes no such parameter. The tests below dereference the result
    // directly, so the ids they pass have to exist.
    return nullptr;
}

// Reads a parameter in its own units, from a processor whose parameters are JUCE's ranged ones and
// keep their string ids. An unknown id gives NaN, which fails every EXPECT_NEAR, even against
// another NaN, so a missing parameter cannot pass as equal.
float realValue (const juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
            return ranged->convertFrom0to1 (ranged->getValue());
    return std::numeric_limits<float>::quiet_NaN();
}
} // namespace

TEST (Vst3Bundle, FactoryDescribesBothClasses)
{
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    const auto factory = Vst3FactoryInfo::read (bundle());
    ASSERT_TRUE (factory.has_value());

    EXPECT_EQ (factory->vendor, "Kestlewood");
    EXPECT_EQ (factory->url, "");
    EXPECT_EQ (factory->email, "");
    EXPECT_EQ (factory->flags, 1 << 4) << "unicode strings, nothing else";

    // The loop below indexes two classes, so a different count has to stop the test here.
    ASSERT_EQ (factory->classes.size(), 2u);
    const char* categories[] { "Audio Module Class", "Component Controller Class" };

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& info = factory->classes[i];
        SCOPED_TRACE (categories[i]);
        EXPECT_EQ (info.category, categories[i]);
        EXPECT_EQ (info.name, "Orvane Saturator");
        EXPECT_EQ (info.vendor, "Kestlewood");
        EXPECT_EQ (info.version, "1.0.12");
        EXPECT_EQ (info.sdkVersion, "VST 3.8.0");
        EXPECT_EQ (info.subCategories, "Fx|Fx|Distortion");
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF) << "many instances";
        EXPECT_EQ (info.classFlags, 0u);
        // The class ids end in the manufacturer code and the plug-in code, "Vlau" and "Vrvo".
        EXPECT_TRUE (info.classId.endsWithIgnoreCase ("566c61755672766f")) << info.classId;
    }
    // Both ids passed the same suffix check, so the difference has to lie in the digits before it.
    EXPECT_NE (factory->classes[0].classId, factory->classes[1].classId);
}

TEST (Vst3Bundle, CarriesTheSharedLibrariesItNeedsBesideItsBinary)
{
    const auto folder = bundle().getChildFile ("Contents/x86_64-linux");
    // The search is not recursive and the pattern has to match the whole name, so a versioned
    // library such as libhwy.so.1 beside the plug-in is not counted as a second binary.
    const auto binaries = folder.findChildFiles (juce::File::findFiles, false, "*.so");
    ASSERT_EQ (binaries.size(), 1);

    // The dynamic loader's own answer: every library that is not part of the system resolves
    // inside the bundle, so a machine without it still loads the plug-in.
    juce::ChildProcess ldd;
    ASSERT_TRUE (ldd.start (juce::StringArray { "ldd", binaries[0].getFullPathName() }));
    const auto resolved = ldd.readAllProcessOutput();
    // Without this check the loop would pass with nothing to test if no line named the library.
    ASSERT_TRUE (resolved.contains ("libhwy.so.1")) << resolved;
    for (const auto& line : juce::StringArray::fromLines (resolved))
    {
        if (line.contains ("libhwy"))
        {
            // ldd prints the path a library resolved to. A copy found elsewhere, or a "not found",
            // lacks the bundle's folder and fails.
            EXPECT_TRUE (line.contains (folder.getFullPathName())) << line;
        }
    }
}

TEST (Vst3Bundle, DescriptionAndBuses)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (plugin->getName(), "Orvane Saturator");
    EXPECT_EQ (description.manufacturerName, "Kestlewood");
    EXPECT_EQ (description.version, "1.0.12");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // JUCE's VST3 wrapper publishes no program list for a single program.
    EXPECT_LE (plugin->getNumPrograms(), 1);

    plugin->prepareToPlay (48000.0, 512);
    // The latency is polled while messages are pumped, so the test does not depend on the host
    // knowing the number as soon as prepareToPlay returns.
    EXPECT_TRUE (test::pumpMessagesUntil ([&]
                                          { return plugin->getLatencySamples() == 68; }))
        << "the default Quality, 4x, adds 68 samples; the host sees " << plugin->getLatencySamples();
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 0.25, 1e-6);
    plugin->releaseResources();
}

TEST (Vst3Bundle, ParametersInHostOrder)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    // Equal sizes let one index serve both lists in the loop below. The order matters elsewhere
    // too: the state tests address parameters by position.
    ASSERT_EQ (parameters.size(), (int) fervo::test::expectedLayout.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = fervo::test::expectedLayout[(size_t) i];
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getName (100), expected.name);
        // This is the text of an untouched instance, so nothing may change a parameter before this
        // loop.
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        // VST3 parameter ids are numbers; JUCE derives them from our string ids.
        const auto vstId = (juce::uint32) juce::String (expected.id).hashCode() & 0x7fffffffu;
        EXPECT_EQ (parameter->getParameterID(), juce::String (vstId));
    }

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter(), parameters.getLast());
}

TEST (Vst3Bundle, BusLayouts)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const struct
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    } cases[] {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    // One instance goes through all the cases, so their order matters. After the second it is in
    // stereo, and the three refused layouts that follow have to leave it able to process.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->setBusesLayout (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();

        // Whatever the host asked for, the plug-in must go on processing in the layout it has.
        plugin->prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 10, 0.5f);
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        // The buffer always has two channels, but only those of the layout in force are checked:
        // one after the mono case, two afterwards.
        EXPECT_TRUE (isSaneAudio (buffer, plugin->getTotalNumOutputChannels()));
        plugin->releaseResources();
    }
}

TEST (Vst3Bundle, StateRoundTripIsByteIdentical)
{
    auto source = loadBundle();
    ASSERT_NE (source, nullptr);
    // This is a reference into source, which has to outlive the comparisons with the restored
    // instance.
    const auto& parameters = source->getParameters();
    parameters[0]->setValueNotifyingHost (0.6f); // drive
    parameters[1]->setValueNotifyingHost (0.5f); // style
    parameters[9]->setValueNotifyingHost (0.3f); // xover1

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadBundle();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    for (auto index : { 0, 1, 9 })
        EXPECT_NEAR (restored->getParameters()[index]->getValue(), parameters[index]->getValue(), 1e-6f) << index;

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Equal bytes require more than equal values: saving has to be deterministic, with nothing in
    // the state that differs between two instances holding the same settings.
    EXPECT_EQ (again, state);
}

TEST (Vst3Bundle, StateRoundTripKeepsEverythingTheUserSet)
{
    // The state a user builds in the editor: a preset, edits, B live, editor properties.
    fervo::FervoProcessor source;
    // The preset is loaded before the edits, and its name is still expected after the restore, so
    // changing parameters must not lose it.
    source.presetManager.loadPreset (13);
    // The fixed seed gives the same edits in every run, so a failure can be repeated.
    juce::Random random (42);
    for (auto* parameter : source.getParameters())
        if (parameter != source.getBypassParameter())
            parameter->setValueNotifyingHost (random.nextFloat());
    // Slot A's drive is noted before the switch to B, where drive is then set to 3.0. The last
    // check of this test needs it to tell the two slots apart.
    const auto driveInA = realValue (source, "drive");
    source.abCompare.switchTo (1);
    source.parameters.getParameter ("drive")->setValueNotifyingHost (source.parameters.getParameter ("drive")->convertTo0to1 (3.0f));
    source.parameters.state.setProperty ("uiScale", 1.25f, nullptr);
    source.parameters.state.setProperty ("fervoBand", 2, nullptr);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    // The processor's own block is not what a host stores, so it is wrapped for the hosted plug-in
    // here and taken out of that plug-in's saved state again further down.
    const auto hostSaved = hostStateWith (saved);
    plugin->setStateInformation (hostSaved.getData(), (int) hostSaved.getSize());
    // Values are compared by position, which relies on the hosted list and the processor's own
    // list having the same order.
    for (int i = 0; i < plugin->getParameters().size(); ++i)
        EXPECT_NEAR (plugin->getParameters()[i]->getValue(), source.getParameters()[i]->getValue(), 1e-6f) << i;

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto component = componentStateOf (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("savedBy"), "1.0.12");

    fervo::FervoProcessor restored;
    restored.setStateInformation (component.getData(), (int) component.getSize());
    // The version is written into the saved XML, as checked above, but must not remain in the live
    // state after loading.
    EXPECT_FALSE (restored.parameters.state.hasProperty ("stateVersion"));
    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.001 for a
        // value of 0.5, but 0.2 for a value of 200.
        EXPECT_NEAR (realValue (restored, id), realValue (source, id), 1e-3f * std::max (1.0f, std::abs (realValue (source, id)))) << id;
    }

    EXPECT_EQ ((float) restored.parameters.state["uiScale"], 1.25f);
    EXPECT_EQ ((int) restored.parameters.state["fervoBand"], 2);
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Bass Grit, Smooth Mids");
    EXPECT_EQ (restored.abCompare.getActiveSlot(), 1);

    // Going back to slot A has to bring back its own drive, which shows that the slot that was not
    // live was saved as well.
    restored.abCompare.switchTo (0);
    EXPECT_NEAR (realValue (restored, "drive"), driveInA, 1e-4f);
}

TEST (Vst3Bundle, ProcessesAtEveryRateAndBlockSize)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = loadBundle (rate, 512);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (rate, 4096);

        // The last size exceeds the prepared maximum, as some hosts do. The larger blocks run
        // three bands.
        for (const auto blockSize : { 1, 64, 512, 4096, 6000 })
        {
            // The setting stays on the instance, so the 6000-sample blocks that follow run with it
            // too.
            if (blockSize == 4096)
                hostedParameter (*plugin, "bands")->setValueNotifyingHost (0.5f);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (blockSize);
            // Small blocks repeat until 8192 samples have passed, and large ones run at least four
            // times: 8192 blocks of 1 sample, 16 of 512, but 4 of 4096 and 4 of 6000.
            for (int block = 0; block < juce::jmax (4, 8192 / blockSize); ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                plugin->processBlock (buffer, midi);
                ASSERT_TRUE (isSaneAudio (buffer, 2)) << rate << " Hz, " << blockSize << " samples";
            }
        }

        plugin->releaseResources();
    }
}

TEST (Vst3Bundle, LatencyReachesTheHostAfterEachChange)
{
    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    // The changes add up on one instance, so the rows depend on their order. The last one keeps
    // the bands from the row before it: 4608 samples plus 54 from the oversampling make 4662.
    const struct
    {
        const char* id;
        float normalised;
        int latency;
    } changes[] {
        { "oversampling", 1.0f, 78 },
        { "oversampling", 0.0f, 0 },
        { "bands", 0.5f, 4608 },
        { "oversampling", 0.25f, 4662 },
    };

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (const auto& change : changes)
    {
        SCOPED_TRACE (testing::Message() << change.id << " " << change.normalised);
        hostedParameter (*plugin, change.id)->setValueNotifyingHost (change.normalised);
        const auto reached = test::pumpMessagesUntil ([&]
                                                      {
            // Each poll also runs a block, so the plug-in keeps processing while it takes up the
            // change. The buffer is processed in place and therefore cleared every time.
            buffer.clear();
            plugin->processBlock (buffer, midi);
            return plugin->getLatencySamples() == change.latency; });
        EXPECT_TRUE (reached) << "the host sees " << plugin->getLatencySamples();
    }
    plugin->releaseResources();
}

TEST (Vst3Bundle, LatencyFollowsTheSettingsWhileBypassed)
{
    // Three bands at 8x: the crossover's 4608 samples and the oversampling filters' 75.
    constexpr int latency = 4683;
    constexpr int blockSize = 512;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silence (2, blockSize);
    // Runs silent blocks until the host sees the expected latency, and returns false if it never
    // does. Both halves of the test use it.
    const auto reachesHost = [&] (juce::AudioPluginInstance& plugin)
    {
        return test::pumpMessagesUntil ([&]
                                        {
            silence.clear();
            plugin.processBlock (silence, midi);
            return plugin.getLatencySamples() == latency; });
    };

    juce::MemoryBlock bypassedState;
    {
        SCOPED_TRACE ("changed while bypassed");
        auto plugin = loadBundle (48000.0, blockSize);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (48000.0, blockSize);
        // Bypass goes on and blocks run before the two settings change, so the new latency has to
        // come from a plug-in that is already running bypassed.
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        for (int block = 0; block < 8; ++block)
            plugin->processBlock (silence, midi);

        hostedParameter (*plugin, "bands")->setValueNotifyingHost (0.5f);
        hostedParameter (*plugin, "oversampling")->setValueNotifyingHost (0.75f);
        EXPECT_TRUE (reachesHost (*plugin)) << "the host sees " << plugin->getLatencySamples();
        plugin->getStateInformation (bypassedState);
        plugin->releaseResources();
    }

    SCOPED_TRACE ("restored into a prepared instance");
    auto plugin = loadBundle (48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, blockSize);
    // The state arrives after prepareToPlay, with no second prepare, so restoring it has to update
    // the latency of an instance already set up for another one.
    plugin->setStateInformation (bypassedState.getData(), (int) bypassedState.getSize());
    ASSERT_TRUE (reachesHost (*plugin)) << "the host sees " << plugin->getLatencySamples();

    // Bypassed, the output is the input delayed by the reported latency; bypass off with every
    // Mix at 0 keeps both the latency and that timing.
    for (const auto* mix : { "mix", "mix2", "mix3" })
        hostedParameter (*plugin, mix)->setValueNotifyingHost (0.0f);

    // That is 24576 samples. The halfway point, 12288, is a whole number of blocks, so the switch
    // below falls exactly on a block start, and each half is longer than the latency.
    constexpr int total = 48 * blockSize;
    juce::AudioBuffer<float> input (2, total), output (2, total);
    // The second channel runs 7 samples ahead of the first, so swapped channels would show. The
    // sine moves by up to 0.005 per sample, so a slip of one sample exceeds both tolerances below.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < total; ++i)
            input.setSample (ch, i, 0.5f * std::sin (0.01f * (float) (i + 7 * ch)));

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        if (start == total / 2)
            plugin->getBypassParameter()->setValueNotifyingHost (0.0f);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, start, blockSize);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, buffer, ch, 0, blockSize);
        // Checked after every block, so that not even the one where bypass goes off may report
        // another latency.
        ASSERT_EQ (plugin->getLatencySamples(), latency) << "at sample " << start;
    }

    // The first 4683 output samples have no input to match and are skipped; output sample 4683 is
    // compared with input sample 0. The bypassed half has to match within 1e-6, while the half
    // that runs with every Mix at 0 is allowed 1e-4.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency; i < total; ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i - latency), i < total / 2 ? 1e-6f : 1e-4f)
                << "channel " << ch << ", sample " << i;
    plugin->releaseResources();
}
} // namespace velor::hosting
