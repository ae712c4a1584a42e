/*
 * Feeds a recording block by block through a processor and cuts the reported latency off the front
 * of what comes out. A layout is agreed first, then a pass prepares, processes and releases the
 * processor. The latency read before and after the pass decides whether the alignment holds or a
 * second pass is needed.
 */
#include "OfflineRenderer.h"

#include "hosting/HostedPlugin.h"

namespace velor::render
{
OfflineRenderer::OfflineRenderer (double rate, int size)
    : sampleRate (rate)
    , blockSize (juce::jmax (1, size))
{
}

int OfflineRenderer::chooseLayout (juce::AudioProcessor& processor, int inputChannels)
{
    // Mono input tries one channel, then two; stereo tries only two. Input with more than two
    // channels skips the loop and is refused.
    for (auto channels = inputChannels; channels <= 2; ++channels)
    {
        // Read afresh for each attempt, so buses other than the first input and output keep the
        // processor's current arrangement.
        auto layout = processor.getBusesLayout();
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            return 0;

        const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;
        if (processor.setBusesLayout (layout))
            return channels;
    }
    return 0;
}

juce::Result OfflineRenderer::render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, Rendered& result) const
{
    const auto channels = chooseLayout (processor, input.getNumChannels());
    if (channels == 0)
        return juce::Result::fail (processor.getName() + " takes neither a mono nor a stereo input");

    processor.setNonRealtime (true);

    // An engine may learn its latency from the settings only once it processes; prepared again,
    // it reports that latency from the start.
    int latencyBefore = 0, latencyAfter = 0;
    // If a pass starts at latency 0 and ends at 64, its output was shifted by the wrong amount.
    // The second pass then prepares again, and it succeeds if 64 is reported at both ends. Each
    // pass rewrites the whole result.
    for (int pass = 0; pass < 2; ++pass)
    {
        latencyAfter = renderPass (processor, input, channels, result);
        latencyBefore = result.latency;
        if (latencyAfter == latencyBefore)
            return juce::Result::ok();
    }

    return juce::Result::fail (processor.getName() + " changed its latency from " + juce::String (latencyBefore) + " to "
                               + juce::String (latencyAfter) + " samples while rendering, so its output cannot be aligned");
}

int OfflineRenderer::renderPass (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int channels, Rendered& result) const
{
    hosting::HostedPlugin::prepareWithLatency (processor, sampleRate, blockSize);

    const auto length = input.getNumSamples();
    const auto latency = juce::jmax (0, processor.getLatencySamples());
    const auto total = (juce::int64) length + latency;

    result.latency = latency;
    result.output.setSize (channels, length);
    result.output.clear();
    result.processingSeconds = 0.0;

    // Input and output share this buffer in processBlock, so it needs as many channels as the
    // wider side, including any buses beyond the main one.
    juce::AudioBuffer<float> block (juce::jmax (channels, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) blockSize, total - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
        view.clear();

        // Past the end of the input this is 0, and the cleared view feeds silence that pushes out
        // the delayed tail. With 1000 samples, latency 100 and blocks of 512, the blocks carry
        // 512, 488 and 0 input samples.
        const auto available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, (juce::int64) length - position);
        // A mono recording in a stereo layout has its one channel copied to both sides.
        for (int ch = 0; ch < channels; ++ch)
            if (available > 0)
                view.copyFrom (ch, 0, input, juce::jmin (ch, input.getNumChannels() - 1), (int) position, available);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.processBlock (view, midi);
        result.processingSeconds += (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
        // Events the processor may have written must not come back as input to the next block.
        midi.clear();

        // Output sample i of the processor is input sample i - latency.
        const auto from = juce::jmax (position, (juce::int64) latency);
        const auto to = position + n;
        // Blocks wholly inside the latency yield nothing. In the example above, the first block
        // gives samples 100 to 511, which land at 0 to 411 of the output.
        if (to > from)
            for (int ch = 0; ch < channels; ++ch)
                result.output.copyFrom (ch, (int) (from - latency), view, ch, (int) (from - position), (int) (to - from));

        if (onProgress)
            onProgress ((double) to / (double) total);
    }

    // Read before the resources are released, so it reflects the state the processing ended in.
    const auto latencyAtEnd = juce::jmax (0, processor.getLatencySamples());
    processor.releaseResources();
    return latencyAtEnd;
}
} // namespace velor::render
