#pragma once

#include "support/BlockHost.h"
#include "support/TestEngine.h"

namespace velor::test
{
/** A processing frame around a TestEngine, played block by block as a host would play the
    processor that owns them, with the host's wall clock, transport and bypass switch. */
class FrameHost : public BlockHost
{
public:
    FrameHost (double sampleRate, int blockSize, int channels = 2)
        : BlockHost (sampleRate, blockSize, channels)
    {
        processBlock = [this] (juce::AudioBuffer<float>& buffer)
        {
            const auto position = playHead.playing ? playHead.position : (juce::int64) -1;
            frame.process (buffer, nullptr, { clock, position, bypassOn, offline });
        };
    }

    /** Prepares the frame as a processor does: the engine reports latencyOnPrepare while it is
        prepared, then the frame starts. */
    void prepare()
    {
        frame.prepare (rate, size, numChannels, bypassOn);
        frame.setLatency (latencyOnPrepare, true);
        frame.start();
    }

    /** Stands in for an engine that reports a new latency while processing. */
    void reportLatency (int samples)
    {
        engine.latencyAnswer = samples;
        frame.setLatency (samples, false);
    }

    /** The host's bypass switch and offline flag, read at every block. */
    bool bypassOn = false, offline = false;
    /** Reported while the engine is prepared. */
    int latencyOnPrepare = 0;

    TestEngine engine;
    ProcessingFrame frame { engine };
};
} // namespace velor::test
