#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace velor
{
/** Carries a mono stream (the average of the first two channels) from the audio thread to a
    spectrum analyser. Nothing is written while no analyser shows the stream; samples that find
    the ring full are dropped. Single writer, single reader, no locks. */
class AnalyzerFifo
{
public:
    static constexpr int capacity = 32768;

    /** Audio thread, no allocation. */
    void push (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Reader: copies up to maxSamples ready samples into destination and returns how many. */
    int read (float* destination, int maxSamples) noexcept;
    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** Set by the editor while the stream is displayed. */
    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }
    bool isActive() const noexcept { return active.load(); }

    void setSampleRate (double newRate) noexcept { sampleRate = newRate; }
    double getSampleRate() const noexcept { return sampleRate.load(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<float, capacity> samples {};
    std::atomic<bool> active { false };
    std::atomic<double> sampleRate { 44100.0 };
};
} // namespace velor
