#pragma once

#include "PinkNoise.h"
#include "framework/processor/AnalyzerFifo.h"
#include "framework/quarn/controls/AnalyzerDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>

namespace velor::test
{
/** A sine of fixed frequency and amplitude that continues across blocks. */
struct Tone
{
    double hz = 1000.0;
    float amplitude = 0.5f;
    double phase = 0.0;

    float next (double sampleRate)
    {
        const auto value = amplitude * (float) std::sin (phase);
        phase = std::fmod (phase + juce::MathConstants<double>::twoPi * hz / sampleRate, juce::MathConstants<double>::twoPi);
        return value;
    }
};

/** Two analyser feeds at 48 kHz, an analyser reading them in a window of its own, and simulated
    display frames 1/60 s apart. Each source is asked for one sample at a time; an empty source
    leaves its feed silent. */
struct AnalyzerRig
{
    static constexpr double sampleRate = 48000.0;
    static constexpr double frameSeconds = 1.0 / 60.0;
    static constexpr int samplesPerFrame = 800;

    explicit AnalyzerRig (bool withPre = true, bool withPost = true, int width = 480, int height = 200)
        : analyzer (withPre ? pre.get() : nullptr, withPost ? post.get() : nullptr)
    {
        pre->setSampleRate (sampleRate);
        post->setSampleRate (sampleRate);
        analyzer.setSize (width, height);
        analyzer.addToDesktop (0);
        analyzer.setVisible (true);
    }

    /** Pushes `samples` samples of each source into its feed, as one block. */
    void push (int samples)
    {
        block.setSize (1, samples, false, false, true);
        for (auto [fifo, source] : { std::pair { pre.get(), &preSource }, std::pair { post.get(), &postSource } })
        {
            if (! *source)
                continue;
            auto* data = block.getWritePointer (0);
            for (int i = 0; i < samples; ++i)
                data[i] = (*source)();
            fifo->push (block);
        }
    }

    /** Runs display frames, feeding samplesPerFrame samples before each one when `feeding`. */
    void run (int frames, bool feeding = true)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (feeding)
                push (samplesPerFrame);
            time += frameSeconds;
            analyzer.frame (time);
        }
    }

    void runSeconds (double seconds, bool feeding = true) { run (juce::roundToInt (seconds / frameSeconds), feeding); }

    /** The display point whose centre frequency is nearest `hz`. */
    int pointNear (double hz) const
    {
        return juce::roundToInt (analyzer.xForFrequency ((float) hz) / 2.0f - 0.5f);
    }

    std::unique_ptr<AnalyzerFifo> pre = std::make_unique<AnalyzerFifo>();
    std::unique_ptr<AnalyzerFifo> post = std::make_unique<AnalyzerFifo>();
    std::function<float()> preSource, postSource;
    SpectrumAnalyzer analyzer;
    juce::AudioBuffer<float> block { 1, AnalyzerFifo::capacity };
    double time = 100.0;
};
} // namespace velor::test
