#pragma once

#include "framework/processor/Params.h"
#include "framework/processor/VelorProcessor.h"

#include <atomic>
#include <functional>

namespace velor::test
{
/** A minimal product on the framework processor: one gain parameter, an engine that applies it
    (and then whatever `onProcess` adds), and an engine latency that the test sets. It counts the
    hook calls it receives. */
class TestProduct : public VelorProcessor
{
public:
    explicit TestProduct (Options options = {})
        : VelorProcessor (makeParameters(), "Test", {}, options)
    {
    }

    /** What getEngineLatency() answers; negative means "cannot tell". */
    std::atomic<int> engineLatency { 0 };
    /** Reported through setEngineLatency from prepareEngine. */
    int latencyOnPrepare = 0;
    /** Runs inside processEngine after the gain: negate, keep state, change the latency... */
    std::function<void (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)> onProcess;

    int prepareCalls = 0, resetCalls = 0, processCalls = 0;
    bool lastProcessWasFirstBlock = false;
    int lastProcessChannels = 0;
    bool preparedBeforeReset = false;

    /** Stands in for an engine that reports a new latency while processing. */
    void reportLatency (int samples) { setEngineLatency (samples); }

    int getCrossfadeLength() const { return crossfadeLength; }
    int getDeclickLength() const { return declickLength; }
    const DryDelayLine& getDryDelay() const { return dryDelay; }
    static int rampLength (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother)
    {
        smoother.setTargetValue (smoother.getTargetValue() > 0.5f ? 0.0f : 1.0f);
        int steps = 0;
        while (smoother.isSmoothing())
        {
            smoother.getNextValue();
            ++steps;
        }
        return steps;
    }
    int getBypassRampLength() const { return rampLength (bypassGain); }
    int getDeltaRampLength() const { return rampLength (deltaGain); }

protected:
    void prepareEngine (double, int) override
    {
        ++prepareCalls;
        setEngineLatency (latencyOnPrepare);
    }

    void processEngine (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override
    {
        ++processCalls;
        lastProcessWasFirstBlock = engineFirstBlock;
        lastProcessChannels = main.getNumChannels();
        main.applyGain (juce::Decibels::decibelsToGain (parameters.getRawParameterValue ("gain")->load()));
        if (onProcess)
            onProcess (main, sidechain);
    }

    void resetEngine() override
    {
        ++resetCalls;
        preparedBeforeReset = prepareCalls > 0;
    }

    int getEngineLatency() override { return engineLatency.load(); }

private:
    static ParameterList makeParameters()
    {
        ParameterList list;
        list.push_back (params::decibels ("gain", "Gain", -24.0f, 24.0f, 0.0f, 0.0f));
        return list;
    }
};
} // namespace velor::test
