/*
 * Times the product frame's processBlock against a fixed stereo low-pass biquad, both fed the same
 * kind of 512-sample noise block at 48 kHz. Each benchmark does its set-up before the timed loop,
 * refreshes its working buffer from the untouched input in every iteration, and ends in perSample,
 * which turns the iteration count into figures that can be compared directly.
 */
#include "support/TestProduct.h"

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void perSample (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    // kIsRate divides the sample count by the elapsed time and kInvert flips the result to seconds
    // per sample; the console's SI prefix then supplies the nano. An iteration of 5.12 us gives
    // 512 / 5.12e-6 = 1e8 samples/s, inverted to 1e-8 s and printed as 10n.
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
}

/** The yardstick: one low-pass biquad over each channel of the block. */
void stereoBiquad (benchmark::State& state)
{
    juce::dsp::IIR::Filter<float> filters[2];
    for (auto& filter : filters)
    {
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 1000.0f);
        // Needs the coefficients in place, since it sizes the delay state from their order; done
        // here, that allocation stays out of the timed loop.
        filter.reset();
    }
    const auto input = velor::bench::noise (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        // Filtering is in place, so without a fresh copy each pass would filter the last pass's
        // output. The true argument avoids reallocating the buffer.
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto channel = block.getSingleChannelBlock (ch);
            filters[ch].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    perSample (state);
}

/** The frame's own cost: steady wet state around an engine that passes audio unchanged. The
    block copy both share is measured as part of each. */
void frame (benchmark::State& state)
{
    // Declared first so that it is destroyed last and JUCE stays initialised for the product's
    // whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    velor::test::TestProduct product;
    product.prepareToPlay (sampleRate, blockSize);
    product.setLevelMatch (state.range (0) != 0);
    const auto input = velor::bench::noise (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        product.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    perSample (state);
    state.SetLabel ("vs stereoBiquad");
}
} // namespace

BENCHMARK (stereoBiquad);
BENCHMARK (frame)->ArgName ("match")->Arg (0)->Arg (1);
