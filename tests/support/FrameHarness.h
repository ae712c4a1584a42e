#pragma once

#include "support/TestProduct.h"

#include <vector>

namespace velor::test
{
/** A host's transport that the test moves by hand. */
class ManualPlayHead : public juce::AudioPlayHead
{
public:
    bool playing = true;
    juce::int64 position = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);
        return info;
    }
};

/** Drives a TestProduct block by block the way a host does, with a wall clock and a transport
    that move with the audio unless the test moves them itself. */
class FrameHarness
{
public:
    FrameHarness (double sampleRate, int blockSize, TestProduct::Options options = {})
        : product (options)
        , rate (sampleRate)
        , size (blockSize)
    {
        product.millisecondCounter = [this]
        { return clock; };
        product.setPlayHead (&playHead);
    }

    void prepare() { product.prepareToPlay (rate, size); }

    /** Runs numBlocks blocks whose every channel holds `input(sampleIndex)`; returns channel 0. */
    template <typename Signal>
    std::vector<float> run (int numBlocks, Signal input)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (product.getTotalNumOutputChannels(), size);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, input (samplesRun + i));

            product.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + size);
            advance (size);
        }
        return out;
    }

    std::vector<float> run (int numBlocks, float constant = 1.0f)
    {
        return run (numBlocks, [constant] (juce::int64)
                    { return constant; });
    }

    /** Time passes and the transport moves on without any block being processed. */
    void pause (juce::uint32 milliseconds)
    {
        clock += milliseconds;
        playHead.position += (juce::int64) std::llround (milliseconds * 0.001 * rate);
    }

    TestProduct product;
    ManualPlayHead playHead;
    juce::uint32 clock = 1000;
    double rate;
    int size;
    juce::int64 samplesRun = 0;

private:
    void advance (int numSamples)
    {
        samplesRun += numSamples;
        playHead.position += numSamples;
        clockRemainder += numSamples * 1000.0 / rate;
        const auto whole = std::floor (clockRemainder);
        clock += (juce::uint32) whole;
        clockRemainder -= whole;
    }

    double clockRemainder = 0.0;
};
} // namespace velor::test
