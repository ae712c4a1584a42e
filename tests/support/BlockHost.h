#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>
#include <vector>

namespace velor::test
{
/** Plays audio through something block by block as a host does: every channel of each block
    holds the test's signal, and a wall clock and a transport move on with the audio unless the
    test moves them itself. What the blocks go through is `processBlock`, which the owner sets. */
class BlockHost
{
public:
    /** A host's transport that the test moves by hand. */
    class PlayHead : public juce::AudioPlayHead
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

    using Signal = std::function<float (juce::int64 sampleIndex)>;

    BlockHost (double sampleRate, int blockSize, int channels)
        : rate (sampleRate)
        , size (blockSize)
        , numChannels (channels)
    {
    }

    /** Processes one block in place. */
    std::function<void (juce::AudioBuffer<float>&)> processBlock;

    /** Processes numSamples samples in whole blocks and returns the first numSamples of channel 0.
        beforeBlock runs before each block with the index of its first sample. */
    std::vector<float> run (int numSamples, const Signal& input, const std::function<void (juce::int64)>& beforeBlock = {})
    {
        std::vector<float> out;
        out.reserve ((size_t) numSamples);
        juce::AudioBuffer<float> buffer (numChannels, size);

        for (int done = 0; done < numSamples; done += size)
        {
            if (beforeBlock)
                beforeBlock (samplesRun);

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, input (samplesRun + i));

            processBlock (buffer);
            const auto keep = std::min (size, numSamples - done);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + keep);
            advance (size);
        }
        return out;
    }

    std::vector<float> runBlocks (int numBlocks, const Signal& input) { return run (numBlocks * size, input); }

    std::vector<float> runBlocks (int numBlocks, float constant = 1.0f)
    {
        return runBlocks (numBlocks, [constant] (juce::int64)
                          { return constant; });
    }

    /** Time passes and the transport moves on without any block being processed. */
    void pause (juce::uint32 milliseconds)
    {
        clock += milliseconds;
        playHead.position += (juce::int64) std::llround (milliseconds * 0.001 * rate);
    }

    PlayHead playHead;
    juce::uint32 clock = 1000;
    const double rate;
    const int size;
    int numChannels;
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
