/*
 * Checks that an offline render comes back lined up with its input although the processor delays
 * the audio. delayBy turns the test product into a pure delay, so once the latency is taken out
 * the output must equal the input sample for sample, which sameAudio tests. The cases cover a
 * latency known before the render, one reported only from the first block on, and one that never
 * settles and has to be refused.
 */
#include "OfflineRenderer.h"
#include "support/TestProduct.h"

#include <gtest/gtest.h>

#include <deque>

namespace velor::test
{
namespace
{
constexpr double rate = 48000.0;

// Steps by 0.037 and wraps within -0.5 to 0.499: samples 0 and 1 are -0.5 and -0.463. As 37 shares
// no factor with 1000, the pattern repeats only after 1000 samples, so a smaller misalignment
// shows. The channel offset of 11 makes swapped channels show too.
juce::AudioBuffer<float> ramp (int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, (float) ((i * 37 + ch * 11) % 1000) / 1000.0f - 0.5f);
    return audio;
}

/** Makes the product's engine a pure delay of `latency` samples, emptied on every prepare. */
void delayBy (TestProduct& product, const std::function<int()>& latency)
{
    // The state sits behind shared pointers so that copies of the callback, such as the one a
    // later test wraps, work on the same delay lines.
    auto lines = std::make_shared<std::vector<std::deque<float>>>();
    auto prepares = std::make_shared<int> (-1);
    product.onProcess = [&product, lines, prepares, latency] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
    {
        // A new prepare count refills the lines with zeros, so a repeated pass starts from silence
        // and not from the tail of the previous one. Starting at -1 makes the first block do this
        // too.
        if (*prepares != product.prepareCalls)
        {
            *prepares = product.prepareCalls;
            lines->assign ((size_t) main.getNumChannels(), std::deque<float> ((size_t) latency(), 0.0f));
        }
        for (int ch = 0; ch < main.getNumChannels(); ++ch)
        {
            auto& line = (*lines)[(size_t) ch];
            for (int i = 0; i < main.getNumSamples(); ++i)
            {
                // Pushing before reading keeps the line from being empty at a latency of 0, when
                // the front is the sample just pushed. With a latency of 3, the first three reads
                // return the zeros.
                line.push_back (main.getSample (ch, i));
                main.setSample (ch, i, line.front());
                line.pop_front();
            }
        }
    };
}

::testing::AssertionResult sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // The shapes must match before the loops, which index both buffers by the size of `a`.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << a.getNumChannels() << " x " << a.getNumSamples() << " against " << b.getNumChannels()
                                             << " x " << b.getNumSamples();
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return ::testing::AssertionFailure() << "channel " << ch << ", sample " << i;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (OfflineRenderer, TakesOutTheReportedLatencyWhateverTheBlocks)
{
    // The latencies are none, less than a block, longer than the whole input (1000 against 777),
    // one sample more than a block with a single sample of input, and 9.6 blocks in mono.
    const struct
    {
        int latency, blockSize, length, channels;
    } cases[] {
        { 0, 512, 4800, 2 },
        { 300, 512, 4800, 2 },
        { 1000, 64, 777, 2 },
        { 513, 512, 1, 2 },
        { 4608, 480, 20000, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.latency) + " samples latency, blocks of " + juce::String (c.blockSize));
        TestProduct product;
        product.latencyOnPrepare = c.latency;
        product.engineLatency = c.latency;
        delayBy (product, [&c]
                 { return c.latency; });

        const auto input = ramp (c.channels, c.length);
        render::OfflineRenderer renderer (rate, c.blockSize);
        std::vector<double> progress;
        renderer.onProgress = [&progress] (double fraction)
        { progress.push_back (fraction); };

        render::OfflineRenderer::Rendered rendered;
        const auto result = renderer.render (product, input, rendered);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (rendered.latency, c.latency);
        EXPECT_TRUE (sameAudio (rendered.output, input));
        // Progress may repeat a value but not go back, and it has to end at exactly 1.
        EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
        ASSERT_FALSE (progress.empty());
        EXPECT_EQ (progress.back(), 1.0);
        EXPECT_EQ (product.getTotalNumOutputChannels(), c.channels);
    }
}

TEST (OfflineRenderer, RendersAgainWhenTheLatencyIsOnlyKnownOnceProcessing)
{
    constexpr int latency = 777;
    TestProduct product;
    delayBy (product, []
             { return latency; });
    // The wrapper needs its own copy: calling product.onProcess from inside would call the wrapper
    // itself without end.
    auto delay = product.onProcess;
    product.onProcess = [&product, delay] (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
    {
        // Learns its latency on the first block and reports it from then on, prepares included.
        product.latencyOnPrepare = latency;
        product.engineLatency = latency;
        product.reportLatency (latency);
        delay (main, sidechain);
    };

    const auto input = ramp (2, 5000);
    render::OfflineRenderer::Rendered rendered;
    const auto result = render::OfflineRenderer (rate, 256).render (product, input, rendered);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (rendered.latency, latency);
    EXPECT_TRUE (sameAudio (rendered.output, input));
}

TEST (OfflineRenderer, RefusesAProcessorWhoseLatencyKeepsChanging)
{
    TestProduct product;
    product.onProcess = [&product] (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*)
    {
        // The latency grows by one with each block, so the four blocks of 512 in 2048 samples
        // report 1, 2, 3 and 4 and no value holds.
        product.engineLatency = product.engineLatency + 1;
        product.reportLatency (product.engineLatency);
    };

    render::OfflineRenderer::Rendered rendered;
    const auto result = render::OfflineRenderer (rate, 512).render (product, ramp (2, 2048), rendered);
    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("changed its latency")) << result.getErrorMessage();
}
} // namespace velor::test
