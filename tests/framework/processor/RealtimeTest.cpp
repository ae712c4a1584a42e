/*
 * Checks that processing audio neither allocates memory nor takes a lock, even right after
 * settings, latency or transport have changed. The first test proves that the guard counts at all,
 * since a blind guard would let the second one pass. The second applies a list of changes on the
 * test thread, one at a time, and after each runs a batch of blocks on a new thread with a guard
 * around processBlock. The changes build on one another, so their order matters.
 */
#include "support/MessagePump.h"
#include "support/ProcessorHost.h"
#include "support/RealtimeGuard.h"
#include "support/TestLabels.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace velor
{
using test::RealtimeGuard;

namespace
{
// Where the test's allocations escape to, so that the compiler cannot leave them out.
int* volatile kept = nullptr;
// Holds only an address: the block it points to is freed when the guard's scope ends, so never
// read through it.
float* volatile keptBlock = nullptr;
} // namespace

VELOR_TEST_LABELS (Realtime, TheGuardSeesAllocationsAndLocks, "threads");
TEST (Realtime, TheGuardSeesAllocationsAndLocks)
{
    std::mutex mutex;
    int allocations = 0, locks = 0;
    {
        RealtimeGuard guard;
        kept = new int (3);
        juce::HeapBlock<float> block (64);
        keptBlock = block.get();
        mutex.lock();
        mutex.unlock();
        // Read before the scope ends, so the frees come later. HeapBlock uses malloc, not new, so
        // reaching 2 needs both routes to be counted.
        allocations = guard.allocations();
        locks = guard.locks();
    }
    delete kept;
    ASSERT_TRUE (RealtimeGuard::countsAllocations());
    EXPECT_EQ (allocations, 2);
    // Where locks cannot be counted the answer is 0, and the lock checks of the next test then
    // hold trivially.
    EXPECT_EQ (locks, RealtimeGuard::countsLocks() ? 1 : 0);
}

VELOR_TEST_LABELS (Realtime, TheFrameNeitherAllocatesNorLocks, "threads");
TEST (Realtime, TheFrameNeitherAllocatesNorLocks)
{
    test::ProcessorHost<test::TestProduct> host (48000.0, 512, test::TestProduct::Options { .sidechainBus = true, .monoToStereo = true });
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    ASSERT_TRUE (host.processor.setBusesLayout (layout));

    // A one-shot request: a step sets it while no audio thread runs, and the next block reports it
    // once and clears it. Starting and joining the thread orders the accesses, so it needs no
    // lock.
    auto nextLatency = 0;
    host.processor.onProcess = [&] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
    {
        main.applyGain (-1.0f);
        if (nextLatency != 0)
        {
            host.processor.engineLatency = nextLatency;
            host.processor.reportLatency (nextLatency);
            nextLatency = 0;
        }
    };
    host.prepare();

    juce::Random random (3);
    const auto noise = [&random] (juce::int64)
    { return random.nextFloat() - 0.5f; };
    auto* bypass = host.processor.getBypassParameter();

    // Every change happens between blocks, as the editor or the host would make it; only the
    // blocks themselves are watched.
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] {
        { "steady", [] {} },
        { "bypass on", [&]
          { bypass->setValueNotifyingHost (1.0f); } },
        { "latency while bypassed", [&]
          { host.processor.engineLatency = 700; } },
        { "bypass off", [&]
          { bypass->setValueNotifyingHost (0.0f); } },
        { "latency grows in the settle", [&]
          { nextLatency = 3000; } },
        { "delta on", [&]
          { host.processor.setDeltaListening (true); } },
        { "match on", [&]
          { host.processor.setLevelMatch (true); } },
        { "matched compare", [&]
          { host.processor.toggleMatchedCompare(); } },
        { "compare off", [&]
          { host.processor.toggleMatchedCompare(); } },
        { "delta off", [&]
          { host.processor.setDeltaListening (false); } },
        { "reset", [&]
          { host.processor.reset(); } },
        { "gap", [&]
          { host.pause (400); } },
        { "transport jump", [&]
          { host.pause (400); host.playHead.position += 100000; } },
        { "latency drops", [&]
          { nextLatency = 10; } },
    };

    // One mono input channel plus two sidechain channels make three; the stereo output reuses the
    // first two.
    juce::AudioBuffer<float> buffer (3, 512);
    juce::MidiBuffer midi;
    int allocations = 0, locks = 0;
    const auto processBlocks = [&]
    {
        // 120 blocks of 512 samples are 61440 samples, or 1.28 s at 48 kHz, so work spread over
        // many blocks is watched too. The noise is written before the guard exists.
        for (int block = 0; block < 120; ++block)
        {
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, noise (0));

            RealtimeGuard guard;
            host.processor.processBlock (buffer, midi);
            allocations += guard.allocations();
            locks += guard.locks();
        }
    };

    for (const auto& step : steps)
    {
        step.change();
        allocations = locks = 0;
        // A thread of its own, as in a host: some work is only deferred off the audio thread.
        std::thread audio (processBlocks);
        // The counters are plain ints written by the audio thread, so they may be read only after
        // the join.
        audio.join();
        EXPECT_EQ (allocations, 0) << step.name;
        EXPECT_EQ (locks, 0) << step.name;
    }

    EXPECT_TRUE (test::pumpMessagesUntil ([&]
                                          { return host.processor.getLatencySamples() == 10; }))
        << "the latency reached the host through the message thread";
}
} // namespace velor
