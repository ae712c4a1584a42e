#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace velor::render
{
/** Runs a whole recording through an audio processor as a host renders offline: prepared at the
    recording's rate, fed in blocks of the host's size, with the latency the processor reports
    taken out again, so the output lines up with the input and is exactly as long. Uses only the
    processor's public interface, so it renders our own processor and hosted plug-ins alike.
    Message thread only. */
class OfflineRenderer
{
public:
    struct Rendered
    {
        juce::AudioBuffer<float> output;
        /** The latency that was compensated, in samples. */
        int latency = 0;
        /** Wall-clock time spent in processBlock. */
        double processingSeconds = 0.0;
    };

    OfflineRenderer (double sampleRate, int blockSize);

    /** Called after every block with the part done so far, 0 to 1. */
    std::function<void (double)> onProgress;

    /** Renders `input` (one or two channels). A mono recording goes through a mono layout, or
        through stereo when the processor offers none (the output is then stereo). Fails when the
        processor takes neither, or when its latency changes while it renders even after it was
        prepared a second time. */
    juce::Result render (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, Rendered& result) const;

private:
    /** Chooses the layout; returns the channel count to feed, 0 when no layout fits. */
    static int chooseLayout (juce::AudioProcessor& processor, int inputChannels);
    /** One pass: prepare, process input plus latency, release. Returns the latency at the end. */
    int renderPass (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int channels, Rendered& result) const;

    double sampleRate;
    int blockSize;
};
} // namespace velor::render
