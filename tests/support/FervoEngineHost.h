#pragma once

#include "product/engine/FervoProcessor.h"
#include "support/BlockHost.h"
#include "support/ParameterEdits.h"
#include "support/ProcessorHost.h"

namespace fervo::test
{
/** The saturator played block by block as a host does, stereo, through the framework's frame. */
using FervoHost = velor::test::ProcessorHost<FervoProcessor>;

/** The saturator's engine on its own, played block by block without the framework's frame: a
    processor supplies the parameters, the engine is the test's. The first block after prepare()
    is a first block as the frame would flag it; firstBlockNext flags the next one again. */
class FervoEngineHost : public velor::test::BlockHost
{
public:
    FervoEngineHost (double sampleRate, int blockSize)
        : BlockHost (sampleRate, blockSize, 2)
    {
        engine.onLatencyChange = [this] (int samples)
        { reportedLatency = samples; };
        processBlock = [this] (juce::AudioBuffer<float>& buffer)
        {
            engine.process (buffer, firstBlockNext);
            firstBlockNext = false;
        };
    }

    /** Prepares the engine for blocks of up to maximumBlock samples (the host's block size when 0). */
    void prepare (int maximumBlock = 0)
    {
        engine.prepare (rate, maximumBlock > 0 ? maximumBlock : size);
        engine.reset();
        firstBlockNext = true;
    }

    /** Moves a parameter to `value` in its own units: one complete gesture. */
    void set (const juce::String& id, float value) { velor::test::editParameter (processor.parameters, id, value); }

    FervoProcessor processor;
    FervoEngine engine { processor.getEngineParameters() };
    /** The last latency the engine reported. */
    int reportedLatency = 0;
    bool firstBlockNext = true;
};
} // namespace fervo::test
