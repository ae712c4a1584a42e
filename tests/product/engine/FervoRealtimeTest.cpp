/*
 * Takes one processor through a list of setting changes and checks after each that processing
 * neither allocates nor locks. A step may change settings on the calling thread before its run,
 * automate them on the audio thread before each block, or do both. The audio thread adds its
 * counts to shared variables, which the calling thread resets before the run and reads after the
 * join.
 */
#include "product/engine/FervoProcessor.h"

#include "support/RealtimeGuard.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace fervo
{
using velor::test::RealtimeGuard;

VELOR_TEST_LABELS (Realtime, ThePluginNeitherAllocatesNorLocks, "threads");
TEST (Realtime, ThePluginNeitherAllocatesNorLocks)
{
    constexpr int blockSize = 512;
    FervoProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    // Dereferences the lookup directly, so the id must exist.
    const auto parameter = [&] (const juce::String& id) -> juce::AudioProcessorParameter&
    { return *processor.parameters.getParameter (id); };
    // Takes the value in the parameter's own unit and normalises it. It also notifies listeners,
    // as an edit in the user interface would, and is used on the calling thread while no audio
    // thread runs.
    const auto edit = [&] (const juce::String& id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };
    // Automation as a host applies it, on the audio thread between blocks.
    const auto automate = [&] (const juce::String& id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        // setValue stores the value without calling the parameter's listeners, unlike the
        // notifying call in the helper above.
        static_cast<juce::AudioProcessorParameter*> (p)->setValue (p->convertTo0to1 (value));
    };

    // The automation may be empty; the change is called unconditionally and so needs at least an
    // empty lambda.
    struct Step
    {
        const char* name;
        std::function<void()> change;
        std::function<void (int block)> automation;
    };
    // The order matters because settings carry over: the first crossover drag needs the three
    // bands set before it, and the styles step needs five to reach bands three and four. Over 60
    // blocks the drags run from 400 to 2760 Hz and from 30 to 325 Hz, while block % 7 goes through
    // the seven styles.
    const Step steps[] {
        { "steady", [] {}, {} },
        { "three bands", [&]
          { edit ("bands", 3.0f); },
          {} },
        { "crossover drag", [] {}, [&] (int block)
          { automate ("xover2", 400.0f + 40.0f * (float) block); } },
        { "five bands", [&]
          { edit ("bands", 5.0f); },
          {} },
        { "styles", [] {}, [&] (int block)
          { automate ("style3", (float) (block % 7)); automate ("drive4", (float) (block % 36)); } },
        { "Quality 16x", [&]
          { edit ("oversampling", 4.0f); },
          {} },
        { "crossover drag at 16x", [] {}, [&] (int block)
          { automate ("xover1", 30.0f + 5.0f * (float) block); } },
        { "Quality Off", [&]
          { edit ("oversampling", 0.0f); },
          {} },
        { "solo", [&]
          { edit ("solo2", 1.0f); },
          {} },
        { "emphasis, sag and tone", [&]
          { edit ("emphasis2", 50.0f); edit ("sag2", 60.0f); edit ("tone2", -30.0f); },
          {} },
        { "two bands", [&]
          { edit ("bands", 2.0f); },
          {} },
        { "one band at 4x", [&]
          { edit ("bands", 1.0f); edit ("oversampling", 2.0f); },
          {} },
        { "reset", [&]
          { processor.reset(); },
          {} },
        { "bypass", [&]
          { parameter ("bypass").setValueNotifyingHost (1.0f); },
          {} },
        { "back from bypass with four bands", [&]
          { parameter ("bypass").setValueNotifyingHost (0.0f); edit ("bands", 4.0f); },
          {} },
    };

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (5);
    int allocations = 0, locks = 0;
    // Tells the audio thread which step it is in. It is set before the thread starts and left
    // alone until the thread has ended.
    const Step* current = nullptr;

    // Reads and writes the variables above by reference. Starting and joining the thread order
    // these accesses, so no atomics are needed.
    const auto processBlocks = [&]
    {
        // Long enough for the switches' fades and for two filter designs (20 hops each).
        for (int block = 0; block < 60; ++block)
        {
            // Comes before the guard, so the cost of setting parameters isn't counted. The 60
            // blocks last 0.64 seconds at 48 kHz.
            if (current->automation)
                current->automation (block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));

            // Covers processBlock alone; the noise has already been written.
            RealtimeGuard guard;
            processor.processBlock (buffer, midi);
            allocations += guard.allocations();
            locks += guard.locks();
        }
    };

    for (const auto& step : steps)
    {
        // The last thread has been joined, so the change can't overlap with processing.
        step.change();
        current = &step;
        // Cleared for each step, so a failure is reported under the step that caused it.
        allocations = locks = 0;
        std::thread audio (processBlocks);
        audio.join();
        EXPECT_EQ (allocations, 0) << step.name;
        EXPECT_EQ (locks, 0) << step.name;
    }
}
} // namespace fervo
