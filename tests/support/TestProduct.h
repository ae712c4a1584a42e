#pragma once

#include "framework/processor/Params.h"
#include "framework/processor/VelorProcessor.h"
#include "support/ParameterEdits.h"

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
    explicit TestProduct (Options options = {}, std::vector<FactoryPreset> factoryPresets = {})
        : VelorProcessor (makeParameters(), "Test", std::move (factoryPresets), withMaker (std::move (options)))
    {
    }

    /** The saturator's maker folder, so the test product's presets and settings lie where a
        product's do. */
    static constexpr const char* vendor = "Kestlewood";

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

    /** Moves a parameter to `value` in its own units as a control would: one complete gesture. */
    void edit (const juce::String& id, float value) { editParameter (parameters, id, value); }

    /** A parameter's current value in its own units. */
    float valueOf (const juce::String& id) const
    {
        auto* parameter = parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** The versions upgradeState was asked to migrate from, in order. */
    std::vector<int> upgradedFrom;

    /** Stands in for an engine that reports a new latency while processing. */
    void reportLatency (int samples) { setEngineLatency (samples); }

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

    void upgradeState (juce::ValueTree&, int fromVersion) override { upgradedFrom.push_back (fromVersion); }

private:
    /** The maker folder and the kept parameters of the saturator, whatever else the test asks for. */
    static Options withMaker (Options options)
    {
        options.vendor = vendor;
        options.keptParameterIds = { "autoGain", "levelMatch" };
        return options;
    }

    /** The gain the engine applies, then one parameter of each other kind for the state and
        preset tests. */
    static ParameterList makeParameters()
    {
        ParameterList list;
        list.push_back (params::decibels ("gain", "Gain", -24.0f, 24.0f, 0.0f, 0.0f));
        list.push_back (params::decibels ("drive", "Drive", 0.0f, 36.0f, 9.0f, 0.0f));
        list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "style", 1 }, "Style", juce::StringArray { "Soft", "Hard", "Fold" }, 0));
        list.push_back (params::frequency ("xover", "Crossover", 20.0f, 20000.0f, 150.0f));
        list.push_back (std::make_unique<params::IntParam> ("bands", "Bands", 1, 5, 1));
        list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "autoGain", 1 }, "Auto Gain", true));
        return list;
    }
};
} // namespace velor::test
