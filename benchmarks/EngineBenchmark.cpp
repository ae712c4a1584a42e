#include "product/engine/FervoEngine.h"
#include "product/engine/FervoProcessor.h"

#include "BenchmarkSignals.h"
#include "JuceOversampledTanh.h"

#include <benchmark/benchmark.h>

// The saturator's engine on its own against a fixed yardstick timed in the same run: 48 kHz,
// stereo, 512-sample blocks of pink noise peaking at -12 dBFS. Run with repetitions and random
// interleaving (scripts/bench does) so that the medians of alternating runs are compared; the
// reporter prints each engine's time as a multiple of the yardstick's.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int inputBlocks = 64;

const juce::AudioBuffer<float>& input()
{
    static const auto noise = velor::bench::pinkNoise (2, inputBlocks * blockSize, 0.25f);
    return noise;
}

void reportRealTime (benchmark::State& state)
{
    // Seconds of audio per second of processing.
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

/** What a typical band of a typical multiband saturator costs: JUCE's 4x oversampling with
    polyphase IIR half-bands at maximum quality around std::tanh, stereo. */
void juceBaseline (benchmark::State& state)
{
    velor::bench::JuceOversampledTanh baseline (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input(), ch, position, blockSize);
        position = (position + blockSize) % input().getNumSamples();

        baseline.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTime (state);
}

/** The engine at range(0) bands, Quality index range(1) and Style range(2) in every band, after a
    second of warm-up (the crossovers designed, every smoother settled). */
void engine (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    fervo::FervoProcessor processor;
    const auto set = [&] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("bands", (float) state.range (0));
    set ("oversampling", (float) state.range (1));
    for (int band = 0; band < fervo::maxBands; ++band)
        set (fervo::bandParameterId ("style", band), (float) state.range (2));

    fervo::FervoEngine engine (processor.getEngineParameters());
    engine.prepare (sampleRate, blockSize);
    engine.reset();

    juce::AudioBuffer<float> buffer (2, blockSize);
    int position = 0;
    const auto processNext = [&] (bool firstBlock)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input(), ch, position, blockSize);
        position = (position + blockSize) % input().getNumSamples();
        engine.process (buffer, firstBlock);
    };

    for (int block = 0; block < (int) sampleRate / blockSize; ++block)
        processNext (block == 0);

    for (auto _ : state)
    {
        processNext (false);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRealTime (state);
    state.SetLabel ("vs juceBaseline");
}
} // namespace

BENCHMARK (juceBaseline)->Unit (benchmark::kMicrosecond);
// Every style at the default setting (one band, 4x), then the band counts at Off, 4x and 16x (Tube).
BENCHMARK (engine)
    ->ArgNames ({ "bands", "quality", "style" })
    ->ArgsProduct ({ { 1 }, { 2 }, benchmark::CreateDenseRange (0, 6, 1) })
    ->Args ({ 1, 0, 0 })
    ->Args ({ 1, 4, 0 })
    ->ArgsProduct ({ { 3, 4, 5 }, { 0, 2, 4 }, { 0 } })
    ->Unit (benchmark::kMicrosecond);
