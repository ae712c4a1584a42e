/*
 * Drives the plug-in the way a host does and judges it by what comes back: audio blocks, state
 * bytes, bus answers and latency. Most tests are SettingsTest bodies, run once for each entry of
 * allSettings and starting from loadWith, which gives a new instance restored to that setting.
 * processChecked then generates input, processes it in place and stops at the first bad block.
 * Random sources have fixed seeds, mostly derived from the setting's index, so generated input
 * repeats between runs. Tests with a second thread keep their result until that thread is joined.
 * The last two tests use the default state.
 */
#include "host/HostTestSupport.h"
#include "product/engine/FervoProcessor.h"
#include "support/MessagePump.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

/** What hosts and users do to a plug-in, through the built VST3 bundle, for the default setting and
    every factory preset. The full rate × block-size matrix runs on the default setting; each preset
    runs two of the rates (every rate is covered across the presets) with the block sizes that stress
    the engine most: 1, 17, 8192 and one larger than prepared. */
namespace velor::hosting
{
namespace
{
using namespace velor::test;

const double rates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
const int blockSizes[] { 1, 2, 17, 64, 512, 1024, 8192 };
constexpr int preparedSize = 8192;
// 9192 samples, 1000 more than prepareToPlay is told to expect.
constexpr int oversizedBlock = preparedSize + 1000;

/** Music-like input: a low sine under noise, at about -6 dBFS. */
void fillInput (juce::AudioBuffer<float>& buffer, juce::Random& random, double& phase, double sampleRate)
{
    // The caller keeps the phase, so the sine runs on smoothly from one block to the next. It is
    // the same in both channels, while the noise is drawn per channel. The sine peaks at 0.3 and
    // the noise adds at most 0.1 either way, so no sample goes beyond 0.4.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto sine = 0.3f * (float) std::sin (phase);
        phase += juce::MathConstants<double>::twoPi * 110.0 / sampleRate;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, sine + 0.2f * (random.nextFloat() - 0.5f));
    }
}

/** Processes `samples` samples in blocks of `blockSize`, checking every block. */
::testing::AssertionResult processChecked (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, int samples, juce::Random& random)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // Blocks are not shortened at the end, so the total rounds up: 2048 samples in blocks of 17
    // become 121 blocks, or 2057 samples.
    for (int done = 0; done < samples; done += blockSize)
    {
        fillInput (buffer, random, phase, sampleRate);
        plugin.processBlock (buffer, midi);
        // The buffer has two channels whatever the layout, so with a mono layout the check covers
        // just the first.
        if (auto sane = isSaneAudio (buffer, plugin.getTotalNumOutputChannels()); ! sane)
            return sane << " (" << sampleRate << " Hz, blocks of " << blockSize << ")";
    }
    return ::testing::AssertionSuccess();
}

/** A setting a host can restore: the default (no state at all) or a factory preset. */
struct Setting
{
    juce::String name;
    // Empty for the default setting; code that restores settings tests the size and skips an empty
    // block.
    juce::MemoryBlock hostState;
    int index = 0; // 0 for the default, 1 + the preset's index otherwise
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the object's
// raw bytes, so it has to stay in the same namespace as Setting.
void PrintTo (const Setting& setting, std::ostream* os)
{
    *os << setting.name;
}

// Presets are loaded into a processor inside the test program and their states wrapped in the
// host's container, because a hosted instance has no preset manager to ask. The default comes
// first with index 0, so preset i gets index i + 1.
std::vector<Setting> allSettings()
{
    std::vector<Setting> settings { { "default", {}, 0 } };
    fervo::FervoProcessor processor;
    for (int i = 0; i < processor.presetManager.getNumPresets(); ++i)
    {
        processor.presetManager.loadPreset (i);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        settings.push_back ({ processor.presetManager.getCurrentPresetName(), hostStateWith (state), i + 1 });
    }
    return settings;
}

// Returns null when the bundle does not load, so callers assert on the result before using it. The
// default setting leaves the new instance untouched.
std::unique_ptr<juce::AudioPluginInstance> loadWith (const Setting& setting, double sampleRate = 48000.0, int blockSize = 512)
{
    auto plugin = loadBundle (sampleRate, blockSize);
    if (plugin != nullptr && setting.hostState.getSize() > 0)
        plugin->setStateInformation (setting.hostState.getData(), (int) setting.hostState.getSize());
    return plugin;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    // The first match wins, and an unknown name gives null. The 100 is the longest name asked for,
    // so that short display forms are not returned.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

class SettingsTest : public ::testing::TestWithParam<Setting>
{
};

// GoogleTest accepts just letters, digits and underscores here and needs unique names, so the
// index is used instead of the preset's own name, which SCOPED_TRACE reports.
std::string settingName (const ::testing::TestParamInfo<Setting>& info)
{
    return info.param.index == 0 ? std::string ("Default") : "Preset" + std::to_string (info.param.index);
}
} // namespace

TEST_P (SettingsTest, ProcessesAtEveryRateAndBlockSize)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);

    std::vector<double> chosenRates (std::begin (rates), std::end (rates));
    std::vector<int> chosenSizes (std::begin (blockSizes), std::end (blockSizes));
    // The two rates lie three places apart in the table. Index 1 gets 44100 and 96000, index 2
    // gets 48000 and 192000, and index 3 gets 88200 and 22050, so three consecutive presets cover
    // all six.
    if (setting.index > 0)
    {
        chosenRates = { rates[(size_t) setting.index % 6], rates[(size_t) (setting.index + 3) % 6] };
        chosenSizes = { 1, 17, 8192 };
    }
    // Added after the choice above, so the default and the presets both get it.
    chosenSizes.push_back (oversizedBlock);

    juce::Random random (setting.index);
    for (const auto rate : chosenRates)
    {
        // Prepared once per rate with the largest regular size; the block size then changes from
        // run to run without preparing again, as hosts may do.
        plugin->prepareToPlay (rate, preparedSize);
        // Small blocks run for at least 2048 samples, while 8192 and the oversized block are a
        // single call each.
        for (const auto blockSize : chosenSizes)
            ASSERT_TRUE (processChecked (*plugin, rate, blockSize, juce::jmax (blockSize, 2048), random));
        plugin->releaseResources();
    }
}

TEST_P (SettingsTest, SampleAccurateAutomationOfEveryParameter)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    juce::Random random (1000 + setting.index);
    // Blocks of 32 in a plug-in prepared for 512, as when a host splits its block at automation
    // points. The 400 blocks make 12800 samples, a little over a quarter of a second.
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int block = 0; block < 400; ++block)
    {
        // Bypass is among the parameters too, so it also jumps about during the run.
        for (auto* parameter : plugin->getParameters())
            parameter->setValue (random.nextFloat());
        fillInput (buffer, random, phase, 48000.0);
        plugin->processBlock (buffer, midi);
        ASSERT_TRUE (isSaneAudio (buffer, 2)) << "sub-block " << block;
    }
    plugin->releaseResources();
}

VELOR_TEST_LABELS (SettingsTest, ParameterChangesFromAnotherThreadWhileProcessing, "threads");
TEST_P (SettingsTest, ParameterChangesFromAnotherThreadWhileProcessing)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    // Atomic because one thread writes it while the other polls it.
    std::atomic<bool> done { false };
    std::thread changer ([&]
                         {
        juce::Random random (2000 + setting.index);
        const auto& parameters = plugin->getParameters();
        while (! done.load())
            parameters[random.nextInt (parameters.size())]->setValue (random.nextFloat()); });

    juce::Random random (setting.index);
    // Kept in a variable instead of asserted here: an ASSERT would return from the test with the
    // thread still joinable, and destroying such a thread ends the program.
    const auto result = processChecked (*plugin, 48000.0, 256, 48000, random);
    done = true;
    changer.join();
    EXPECT_TRUE (result);
    plugin->releaseResources();
}

TEST_P (SettingsTest, StateSurvivesAFreshInstanceByteForByte)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto source = loadWith (setting);
    ASSERT_NE (source, nullptr);
    juce::MemoryBlock state;
    // The reference is what the source instance saves, not the setting's hostState, so the
    // default, which has no stored state, is covered as well.
    source->getStateInformation (state);

    auto fresh = loadBundle();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock again;
    fresh->getStateInformation (again);
    EXPECT_EQ (again, state);
}

TEST_P (SettingsTest, GarbageStateChangesNothing)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock before;
    plugin->getStateInformation (before);

    juce::Random random (3000 + setting.index);
    juce::MemoryBlock noise (512);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryBlock truncatedComponent (before.getData(), before.getSize() / 2);
    // The entries built with hostStateWith sit in a well-formed container, so their bytes get as
    // far as the plug-in's component. The others damage the container itself.
    const juce::MemoryBlock garbage[] {
        noise,
        hostStateWith (noise),
        hostStateWith (truncatedComponent),
        juce::MemoryBlock (before.getData(), before.getSize() - 7),
        juce::MemoryBlock (1),
    };

    // The same instance takes all the blocks without being restored in between, so a change let in
    // by one would also show up after the next.
    for (const auto& state : garbage)
    {
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        EXPECT_EQ (after, before) << state.getSize() << " bytes";
    }
}

TEST_P (SettingsTest, BusLayoutsThenProcessing)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();
    // The order matters, since one instance goes through the whole table. A refused layout is
    // followed by processing in the layout that was accepted before it: surround is refused while
    // mono is active, and stereo to mono while stereo is.
    const struct
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    } cases[] {
        { mono, mono, true },
        { surround, surround, false },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
        { mono, mono, true },
    };

    juce::Random random (setting.index);
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->setBusesLayout (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();

        plugin->prepareToPlay (44100.0, 512);
        EXPECT_TRUE (processChecked (*plugin, 44100.0, 512, 4096, random)) << c.in.getDescription();
        // Released before the next round, so that the layout is not changed on a prepared plug-in.
        plugin->releaseResources();
    }
}

TEST_P (SettingsTest, ResetReleaseAndPrepareCycles)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);

    juce::Random random (setting.index);
    // The cycle number indexes the rate table directly, so the count must not exceed its six
    // entries.
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        const auto rate = rates[(size_t) cycle];
        // Even cycles use 512 and then 1024, odd ones 64 and then 128, so the second prepare in a
        // cycle always asks for a larger block.
        const auto blockSize = cycle % 2 == 0 ? 512 : 64;
        plugin->prepareToPlay (rate, blockSize);
        ASSERT_TRUE (processChecked (*plugin, rate, blockSize, 4096, random));
        plugin->reset();
        ASSERT_TRUE (processChecked (*plugin, rate, blockSize, 2048, random));
        // Some hosts prepare again without releasing first.
        plugin->prepareToPlay (rate, blockSize * 2);
        ASSERT_TRUE (processChecked (*plugin, rate, blockSize * 2, 2048, random));
        plugin->releaseResources();
    }
}

namespace
{
/** The latency this build's own processor reports for a setting. */
int expectedLatency (const Setting& setting, double sampleRate, int blockSize)
{
    // A processor in the test program gives a reference that does not pass through the VST3 host.
    // It takes the component's own bytes, so the host's container has to be removed first.
    fervo::FervoProcessor processor;
    if (setting.hostState.getSize() > 0)
    {
        const auto component = componentStateOf (setting.hostState);
        processor.setStateInformation (component.getData(), (int) component.getSize());
    }
    // The latency is read after preparing, with the same rate and block size as the hosted
    // instance, so both values describe the same configuration.
    processor.prepareToPlay (sampleRate, blockSize);
    return processor.getLatencySamples();
}
} // namespace

TEST_P (SettingsTest, HostBypassPassesTheInputThrough)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    constexpr int blockSize = 256;
    plugin->prepareToPlay (48000.0, blockSize);
    juce::Random random (setting.index);
    // Some audio goes through first, so that bypass is switched on in a running engine and not in
    // a silent one.
    ASSERT_TRUE (processChecked (*plugin, 48000.0, blockSize, 4096, random));

    bypass->setValue (1.0f);
    // A second of input: the bypass crossfade is long over by its last block, and the output is
    // the input delayed by the latency the plug-in reports.
    constexpr int total = 48000;
    // The input is kept apart because the plug-in overwrites the buffer it is given, and the
    // comparison needs the original samples.
    juce::AudioBuffer<float> input (2, total), output (2, total);
    double phase = 0.0;
    fillInput (input, random, phase, 48000.0);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start + blockSize <= total; start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, start, blockSize);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, buffer, ch, 0, blockSize);
    }

    // The host learns a latency set while preparing through its message thread.
    const auto latency = expectedLatency (setting, 48000.0, blockSize);
    ASSERT_TRUE (test::pumpMessagesUntil ([&]
                                          { return plugin->getLatencySamples() == latency; }))
        << "the host sees " << plugin->getLatencySamples() << " samples instead of " << latency;
    // 48000 / 256 leaves a half block over, so 187 blocks are processed and last is 47872. Samples
    // 47616 to 47871 are compared, each with the input sample one latency earlier; the latency
    // must be no more than 47616 for that index to stay in range.
    const auto last = (total / blockSize) * blockSize;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = last - blockSize; i < last; ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i - latency), 1e-5f) << "channel " << ch << ", sample " << i;

    // Coming back from bypass is checked as well, though just for sane output.
    bypass->setValue (0.0f);
    EXPECT_TRUE (processChecked (*plugin, 48000.0, blockSize, 4096, random));
    plugin->releaseResources();
}

VELOR_TEST_LABELS (SettingsTest, RestoringStatesWhileProcessing, "threads");
TEST_P (SettingsTest, RestoringStatesWhileProcessing)
{
    const auto& setting = GetParam();
    SCOPED_TRACE (setting.name);
    auto plugin = loadWith (setting);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 128);

    // Static, so the presets are loaded once and the list is shared by all the parameterised runs
    // of this test.
    static const auto settings = allSettings();
    std::atomic<bool> done { false };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    std::thread audio ([&]
                       {
        juce::Random random (setting.index);
        // Stops at the first failure so that its message is kept. The main thread reads the result
        // after join, so the result itself needs no lock.
        while (! done.load() && result)
            result = processChecked (*plugin, 48000.0, 128, 1024, random); });

    // Each preset state is restored three times while audio runs; the default is skipped because
    // it has no bytes to restore.
    for (int round = 0; round < 3; ++round)
        for (const auto& other : settings)
            if (other.hostState.getSize() > 0)
                plugin->setStateInformation (other.hostState.getData(), (int) other.hostState.getSize());

    done = true;
    audio.join();
    EXPECT_TRUE (result);
    plugin->releaseResources();
}

// allSettings runs here while GoogleTest registers the tests, before any test body.
INSTANTIATE_TEST_SUITE_P (Conformance, SettingsTest, ::testing::ValuesIn (allSettings()), settingName);

VELOR_TEST_LABELS (Conformance, EditorOpensAndClosesWhileProcessing, "threads");
TEST (Conformance, EditorOpensAndClosesWhileProcessing)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";

    auto plugin = loadBundle();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    std::thread audio ([&]
                       {
        juce::Random random (7);
        // Audio keeps running through all the rounds below, so opening, painting and closing each
        // overlap with processing.
        while (! done.load() && result)
            result = processChecked (*plugin, 48000.0, 256, 2048, random); });

    for (int round = 0; round < 8; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        // The condition is never true, so messages are pumped for the full time limit and the open
        // editor gets a chance to paint.
        test::pumpMessagesUntil ([]
                                 { return false; },
                                 150);
        // The processor remembers its active editor. Without this call before the deletion it
        // would keep the old pointer, and createEditorIfNeeded would hand that out in the next
        // round.
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        test::pumpMessagesUntil ([]
                                 { return false; },
                                 50);
    }

    done = true;
    audio.join();
    EXPECT_TRUE (result);
    plugin->releaseResources();
}

TEST (Conformance, SoakWithRandomAutomationAtFiveBandsAndSixteenTimes)
{
    // Sixty seconds by default; VELOR_SOAK_SECONDS asks for a longer run.
    const auto seconds = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("VELOR_SOAK_SECONDS", "60").getIntValue());
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    auto plugin = loadBundle (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* bands = parameterNamed (*plugin, "Bands");
    auto* quality = parameterNamed (*plugin, "Quality");
    ASSERT_NE (bands, nullptr);
    ASSERT_NE (quality, nullptr);
    // 1.0 is the top of the normalised range. The text checks below confirm that it means five
    // bands and 16x, so a change to the choices fails here instead of quietly testing something
    // lighter.
    bands->setValue (1.0f);
    quality->setValue (1.0f);
    ASSERT_EQ (bands->getCurrentValueAsText(), "5");
    ASSERT_EQ (quality->getCurrentValueAsText(), "16x");
    plugin->prepareToPlay (rate, blockSize);

    std::vector<juce::AudioProcessorParameter*> automated;
    // Bands and quality stay where they were set, and bypass is left out because it would take the
    // engine out of the signal path.
    for (auto* parameter : plugin->getParameters())
        if (parameter != bands && parameter != quality && parameter != plugin->getBypassParameter())
            automated.push_back (parameter);

    // The input's steepest step is 2π · 30 / 48000 · 0.1 ≈ 4e-4; the steepest shaper slope at the
    // largest drive (+36 dB) and output (+24 dB) turns that into about 0.4. A step of 2 between
    // neighbouring samples is a click, not saturation.
    constexpr float clickLimit = 2.0f;
    juce::Random random (9);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    float previous[2] {};
    // The cast covers the product, and the division is between integers: 60 seconds give 2880000 /
    // 256 = 11250 blocks.
    const auto blocks = (int) (seconds * rate) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        // A new automation point every 64 ms or so, as a drawn envelope would give.
        if (block % 12 == 0)
            automated[(size_t) random.nextInt ((int) automated.size())]->setValue (random.nextFloat());

        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = 0.1f * (float) std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * 30.0 / rate;
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        plugin->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto y = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (y)) << "at " << (block * blockSize + i) / rate << " s";
                // The very first sample has no neighbour to compare with. After that, previous
                // carries over from block to block, so a jump at a block boundary counts as a
                // click too.
                if (block > 0 || i > 0)
                {
                    ASSERT_LT (std::abs (y - previous[ch]), clickLimit) << "click at " << (block * blockSize + i) / rate << " s";
                }
                previous[ch] = y;
            }
    }
    plugin->releaseResources();
}
} // namespace velor::hosting
