/*
 * Runs the processor on a spawned thread, as a host would, and counts the allocations and locks
 * that happen while a block is processed. The tests share one helper: it fills a buffer with
 * noise, opens a guard around processBlock alone and adds up the guard's readings. The calling
 * thread prepares the processor, loads presets or restores state, waits for the audio thread and
 * then checks that both totals are zero. What one step sets on the processor stays in force for
 * the next within a test.
 */
#include "product/engine/FervoProcessor.h"

#include "support/RealtimeGuard.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace fervo
{
using velor::test::RealtimeGuard;

namespace
{
// Totals over the blocks of one run. They are checked on the calling thread, after the audio
// thread has ended.
struct Counts
{
    int allocations = 0, locks = 0;
};

/** Processes `samples` samples in blocks of `blockSize` on a thread of its own, as a host's audio
        thread would, calling `betweenBlocks` before each block outside the watch; meanwhile the
        calling (message) thread runs `meanwhile` over and over. */
Counts processOnAudioThread (FervoProcessor& processor,
                             int channels,
                             int blockSize,
                             int samples,
                             const std::function<void()>& betweenBlocks = {},
                             const std::function<void()>& meanwhile = {})
{
    // Written only by the audio thread and read after the join, so plain integers are enough.
    Counts counts;
    // Atomic because the calling thread polls it while the audio thread is still running.
    std::atomic<bool> finished { false };
    std::thread audio ([&]
                       {
            // Allocated before the first guard exists, so the buffers' own memory doesn't enter
            // the counts.
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            // Seeded with the block size, so a failing size gets the same noise again on the next
            // run.
            juce::Random random (blockSize);
            // Rounds up to whole blocks: 1024 samples in blocks of 17 make 61 blocks, 1037 samples
            // in all.
            for (int done = 0; done < samples; done += blockSize)
            {
                // The callback is optional, and calling an empty std::function throws.
                if (betweenBlocks)
                    betweenBlocks();
                // Refilled for each block because processBlock leaves its output in the same
                // buffer. The noise lies between -0.5 and 0.5.
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                // Built after the callback and the noise, so that only processBlock lies between
                // its construction and the readings. Each block gets a new guard, and its readings
                // are added to the totals.
                RealtimeGuard guard;
                processor.processBlock (buffer, midi);
                counts.allocations += guard.allocations();
                counts.locks += guard.locks();
            }
            finished = true; });
    // With no callback this goes straight to the join. With one, the flag is tested first, so a
    // very short run may end before the callback is ever called.
    while (meanwhile && ! finished.load())
        meanwhile();
    // The thread works on this function's locals by reference, so it has to end before they go out
    // of scope. The join also makes its counts visible here.
    audio.join();
    return counts;
}

// The callers dereference the result at once, so the id has to exist.
juce::AudioProcessorParameter* parameterWithId (FervoProcessor& processor, const juce::String& id)
{
    return processor.parameters.getParameter (id);
}
} // namespace

VELOR_TEST_LABELS (Realtime, TheSaturatorNeitherAllocatesNorLocksAtAnyRateOrBlockSize, "threads");
// One processor goes through the six rates in turn, prepared and released for each, so later rates
// also cover preparing again after a release.
TEST (Realtime, TheSaturatorNeitherAllocatesNorLocksAtAnyRateOrBlockSize)
{
    FervoProcessor processor;
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        processor.prepareToPlay (rate, 8192);
        // Up to the prepared size: the VST3 wrapper splits longer blocks before they arrive, and the
        // processor grows its buffers for the other formats' hosts that overstep it.
        for (const auto blockSize : { 1, 2, 17, 64, 512, 1024, 8192 })
        {
            // At least 1024 samples or one whole block: size 1 gives 1024 calls, 512 gives two and
            // 8192 gives one.
            const auto counts = processOnAudioThread (processor, 2, blockSize, juce::jmax (blockSize, 1024));
            EXPECT_EQ (counts.allocations, 0) << rate << " Hz, blocks of " << blockSize;
            EXPECT_EQ (counts.locks, 0) << rate << " Hz, blocks of " << blockSize;
        }
        processor.releaseResources();
    }
}

VELOR_TEST_LABELS (Realtime, TheSaturatorNeitherAllocatesNorLocksUnderAutomationPresetsAndState, "threads");
// Works in three stages on one processor: presets under automation, switches at the highest
// setting, then a state restored during processing.
TEST (Realtime, TheSaturatorNeitherAllocatesNorLocksUnderAutomationPresetsAndState)
{
    FervoProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::Random random (11);
    // Kept out of the random automation; the steps further down switch it on and off by
    // themselves.
    auto* bypass = processor.getBypassParameter();
    // Runs on the audio thread between blocks. Parameter values are normalised, so a random number
    // from 0 to 1 reaches the whole of each range. The generator is shared by reference, which
    // works because the calling thread only waits meanwhile.
    const auto automateEverything = [&]
    {
        for (auto* parameter : processor.getParameters())
            if (parameter != bypass)
                parameter->setValueNotifyingHost (random.nextFloat());
    };

    // Index -1 stands for the processor as constructed, before a preset is loaded. Presets load
    // while no audio thread exists, and each run then automates 256 blocks of 32 samples.
    for (int preset = -1; preset < processor.presetManager.getNumPresets(); ++preset)
    {
        if (preset >= 0)
            processor.presetManager.loadPreset (preset);
        const auto counts = processOnAudioThread (processor, 2, 32, 8192, automateEverything);
        EXPECT_EQ (counts.allocations, 0) << "preset " << preset;
        EXPECT_EQ (counts.locks, 0) << "preset " << preset;
    }

    // At the most demanding setting: five bands at the highest quality.
    parameterWithId (processor, "bands")->setValueNotifyingHost (1.0f);
    parameterWithId (processor, "oversampling")->setValueNotifyingHost (1.0f);
    // Same rate and block size as before, but the steps now start from a processor prepared with
    // the new band count and quality in place.
    processor.prepareToPlay (48000.0, 512);

    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another: the second bypass step undoes the first, and the 96 kHz of
    // the last one remains for the state test below.
    const Step steps[] {
        { "steady", [] {} },
        { "bypass on", [&]
          { bypass->setValueNotifyingHost (1.0f); } },
        { "bypass off", [&]
          { bypass->setValueNotifyingHost (0.0f); } },
        { "reset", [&]
          { processor.reset(); } },
        { "prepare again", [&]
          { processor.prepareToPlay (96000.0, 512); } },
    };
    for (const auto& step : steps)
    {
        // The previous audio thread has been joined by now, so reset and prepareToPlay don't
        // overlap with processBlock here.
        step.change();
        const auto counts = processOnAudioThread (processor, 2, 512, 16384);
        EXPECT_EQ (counts.allocations, 0) << step.name;
        EXPECT_EQ (counts.locks, 0) << step.name;
    }

    // Restoring a state on the message thread while the audio thread runs.
    juce::MemoryBlock saved;
    processor.presetManager.loadPreset (3);
    processor.getStateInformation (saved);
    // Only this run passes the second callback: the calling thread restores the saved bytes again
    // and again while 188 blocks of 256 samples go through.
    const auto counts = processOnAudioThread (processor, 2, 256, 48000, {}, [&]
                                              { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    EXPECT_EQ (counts.allocations, 0) << "restoring state";
    EXPECT_EQ (counts.locks, 0) << "restoring state";
}

VELOR_TEST_LABELS (Realtime, TheSaturatorNeitherAllocatesNorLocksInMono, "threads");
TEST (Realtime, TheSaturatorNeitherAllocatesNorLocksInMono)
{
    FervoProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    // Stops the test if mono is refused, as the one-channel buffer wouldn't fit a stereo layout.
    // The layout is set before prepareToPlay, so the processor is prepared for one channel.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (44100.0, 512);
    const auto counts = processOnAudioThread (processor, 1, 512, 16384);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
}
} // namespace fervo
