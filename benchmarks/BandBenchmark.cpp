/*
 * Times a single band between its upsampling and downsampling, over a grid of qualities and
 * styles, next to an oversampled tanh. Both restore the same seeded stereo block before each pass
 * and process it in place, and both report time per host-rate sample, so costs compare across
 * oversampling factors.
 */
#include "product/engine/BandChannel.h"
#include "product/engine/BandOversampler.h"
#include "product/engine/FervoProcessor.h"

#include "JuceOversampledTanh.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Peaks stay within 0.45: a 0.4 sine plus noise of at most 0.05 either way. The channel number
// shifts the sine by one radian, so left and right differ.
juce::AudioBuffer<float> music()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.4f * std::sin (0.07f * (float) i + (float) ch) + 0.1f * (random.nextFloat() - 0.5f));
    return buffer;
}

// An inverted rate: 1000 iterations in 0.512 s are 512000 samples, so 1 us each. A stereo pair
// counts as one sample.
void reportPerHostSample (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** One band at Quality range(0) and Style range(1): up, the band channel, down. */
void band (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto quality = (int) state.range (0);
    // Quality 0 to 4 gives factors 1 to 16; at 2 the channel is prepared for 4 x 48 = 192 kHz.
    const auto factor = 1 << quality;
    fervo::FervoProcessor processor;
    const auto& parameters = processor.getBandParameters (0);
    parameters.style->setValueNotifyingHost (parameters.style->convertTo0to1 ((float) state.range (1)));

    fervo::BandChannel channel (parameters);
    fervo::BandOversampler oversampler;
    channel.prepare (sampleRate * factor, sampleRate, true, false);
    channel.reset();
    oversampler.prepare (2, blockSize);
    oversampler.select (quality);

    const auto input = music();
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto firstBlock = true;

    for (auto _ : state)
    {
        // Downsampling writes back into buffer, so without this copy each pass would process its
        // own output.
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);
        channel.update (true, true, factor, firstBlock);
        firstBlock = false;
        auto top = oversampler.upsample (block);
        float* channels[] { top.getChannelPointer (0), top.getChannelPointer (1) };
        channel.process (channels, 2, (int) top.getNumSamples());
        oversampler.downsample (top, block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerHostSample (state);
}

/** The baseline: JUCE's own oversampling at its best quality around a plain tanh. */
void juceOversampledTanh (benchmark::State& state)
{
    velor::bench::JuceOversampledTanh baseline (juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, (int) state.range (0), blockSize);
    const auto input = music();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        baseline.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerHostSample (state);
}
} // namespace

// Here the argument is the number of 2x stages, so 1 to 4 means 2x to 16x, the band's factors at
// the same quality.
BENCHMARK (juceOversampledTanh)->DenseRange (1, 4)->ArgName ("quality");
BENCHMARK (band)->ArgsProduct ({ benchmark::CreateDenseRange (0, 4, 1), benchmark::CreateDenseRange (0, 6, 1) })->ArgNames ({ "quality", "style" });
