#pragma once

#include "framework/processor/ProcessingFrame.h"

#include <atomic>
#include <functional>

namespace velor::test
{
/** A minimal engine for the processing frame: it applies a gain (and then whatever `onProcess`
    adds), answers the latency the test sets, and counts the calls it receives. */
class TestEngine : public ProcessingFrame::Engine
{
public:
    /** The linear gain the engine applies. */
    float gain = 1.0f;
    /** What latency() answers; negative means "cannot tell". */
    std::atomic<int> latencyAnswer { 0 };
    /** Runs inside process() after the gain: negate, keep state, change the latency... */
    std::function<void (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)> onProcess;

    int processCalls = 0, resetCalls = 0, bypassedCalls = 0;
    bool lastProcessWasFirstBlock = false;
    int lastProcessChannels = 0;

    void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, bool firstBlock) override
    {
        ++processCalls;
        lastProcessWasFirstBlock = firstBlock;
        lastProcessChannels = main.getNumChannels();
        main.applyGain (gain);
        if (onProcess)
            onProcess (main, sidechain);
    }

    void processBypassed (juce::AudioBuffer<float>&) override { ++bypassedCalls; }
    bool fillAlignedDry (juce::AudioBuffer<float>&, int, int) override { return false; }
    void reset() override { ++resetCalls; }
    int latency() override { return latencyAnswer.load(); }
};
} // namespace velor::test
