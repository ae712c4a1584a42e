/*
 * Times FervoProcessor's processBlock as constructed and at chosen band and quality settings, with
 * a plain stereo copy as the floor. Processing is in place, so every loop rewrites the working
 * buffer first and the figures include that copy. The first two benchmarks repeat a single block,
 * whereas plugin steps through 64 different ones and sets its parameters before prepareToPlay.
 */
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

// The processor with the parameter values it has after construction; compare it with copyBlock at
// the same block size.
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

namespace
{
/** The whole plug-in at range(0) bands and Quality index range(1), stereo, 512-sample blocks of
    noise at -12 dBFS. */
void plugin (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr int blockSize = 512;
    fervo::FervoProcessor processor;
    // Takes plain values and converts them, because the host-facing setter expects the normalised
    // 0 to 1 range. The id must name an existing parameter: the lookup gives null for an unknown
    // one and the result is used directly.
    const auto set = [&] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    // Both values are set before prepareToPlay so that preparation already runs with them.
    set ("bands", (float) state.range (0));
    set ("oversampling", (float) state.range (1));
    processor.prepareToPlay (sampleRate, blockSize);

    // 64 blocks make 32768 samples, a whole number of blocks, so a copy never runs past the end. A
    // level of 0.25 is 20 log10 (0.25) = -12.04 dB.
    const auto input = velor::bench::noise (2, 64 * blockSize, 0.25f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, position, blockSize);
        // The last block starts at 63 * 512 = 32256; adding 512 gives 32768, which wraps to 0.
        position = (position + blockSize) % input.getNumSamples();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // 1000 iterations hold 512000 / 48000 = 10.67 s of audio; if they take 0.1 s, the counter
    // shows about 107.
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
}
} // namespace

// The first three cases vary the band count at quality index 2; the fourth keeps five bands and
// changes only the quality index.
BENCHMARK (plugin)->Args ({ 1, 2 })->Args ({ 3, 2 })->Args ({ 5, 2 })->Args ({ 5, 4 })->ArgNames ({ "bands", "quality" })->Unit (benchmark::kMicrosecond);
