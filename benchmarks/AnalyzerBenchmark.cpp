/*
 * Times a plain JUCE transform, RealFft on equally long noise, and a whole display frame that
 * pushes samples through two FIFOs into their FeedAnalysis objects. Buffers and objects are built
 * before each timed loop, so only the repeated work counts.
 */
#include "framework/processor/AnalyzerFifo.h"
#include "framework/processor/RealFft.h"
#include "framework/quarn/controls/FeedAnalysis.h"

#include "BenchmarkSignals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace
{
constexpr int samplesPerFrame = 1024;
constexpr int displayPoints = 480;

/** The yardstick: one 4096-point magnitude spectrum. */
void fft (benchmark::State& state)
{
    juce::dsp::FFT transform (12);
    const auto input = velor::bench::noise (1, 4096);
    // Twice the transform size, which JUCE's frequency-only transform needs as working space.
    std::vector<float> buffer (8192, 0.0f);

    for (auto _ : state)
    {
        // The transform works in place, so without a fresh copy each pass would transform the
        // previous magnitudes; the copy is part of the measured time.
        std::copy_n (input.getReadPointer (0), 4096, buffer.data());
        transform.performFrequencyOnlyForwardTransform (buffer.data(), true);
        benchmark::DoNotOptimize (buffer.data());
    }
}

/** The analyser's own transform of the same 4096 samples, to the complex bins. */
void realFft (benchmark::State& state)
{
    velor::RealFft transform;
    transform.prepare (4096);
    const auto input = velor::bench::noise (1, 4096);
    // 4096 real samples give 4096 / 2 + 1 = 2049 distinct bins.
    std::vector<float> real (2049), imag (2049);

    for (auto _ : state)
    {
        transform.forward (input.getReadPointer (0), real.data(), imag.data());
        benchmark::DoNotOptimize (real.data());
        benchmark::DoNotOptimize (imag.data());
    }
}

/** One analyser display frame: both feeds drained of 1024 new samples each, transformed and
    eased over 480 display points. */
void analyserFrame (benchmark::State& state)
{
    auto preFifo = std::make_unique<velor::AnalyzerFifo>();
    auto postFifo = std::make_unique<velor::AnalyzerFifo>();
    velor::FeedAnalysis pre (preFifo.get()), post (postFifo.get());
    const auto block = velor::bench::noise (2, samplesPerFrame);
    const auto timing = velor::AnalyzerSettings::timing (velor::AnalyzerSettings::medium);

    for (auto _ : state)
    {
        preFifo->push (block);
        postFifo->push (block);
        for (auto* feed : { &pre, &post })
            benchmark::DoNotOptimize (feed->process (20.0f, 20000.0f, displayPoints, 1.0 / 60.0, timing, 4.5f));
    }
    // The text after "vs " must equal a benchmark's name; if fft is filtered out of the run, no
    // ratio is printed.
    state.SetLabel ("vs fft");
}
} // namespace

BENCHMARK (fft);
BENCHMARK (realFft);
BENCHMARK (analyserFrame);
