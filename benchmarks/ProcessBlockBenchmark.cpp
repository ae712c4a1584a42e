#include "product/engine/FervoProcessor.h"

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The floor: copying a stereo block, which any processing has to beat by a wide margin. */
void copyBlock (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto input = velor::bench::noise (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    fervo::FervoProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const auto input = velor::bench::noise (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Real-time factor: seconds of audio per second of processing.
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (copyBlock)->Arg (64)->Arg (512);
BENCHMARK (processBlock)->Arg (64)->Arg (512);
