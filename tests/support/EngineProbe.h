#pragma once

#include "product/engine/FervoProcessor.h"
#include "support/ProcessorHost.h"

namespace fervo::test
{
/** The saturator with its engine hooks open to tests that drive the engine without the frame. */
class EngineProbe : public FervoProcessor
{
public:
    /** One call of the engine as the frame makes it; firstBlock is the frame's snap flag. */
    void runEngine (juce::AudioBuffer<float>& buffer, bool firstBlock)
    {
        engineFirstBlock = firstBlock;
        processEngine (buffer, nullptr);
        engineFirstBlock = false;
    }

    int engineLatency() { return getEngineLatency(); }
};

/** A saturator played block by block as a host does, stereo. */
using FervoHost = velor::test::ProcessorHost<EngineProbe>;
} // namespace fervo::test
