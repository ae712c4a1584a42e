#pragma once

#include "ABCompare.h"
#include "AnalyzerFifo.h"
#include "HostLatency.h"
#include "LevelMeterSource.h"
#include "ProcessingFrame.h"
#include "StateProperties.h"
#include "UndoGestureRecorder.h"
#include "framework/presets/FactoryPreset.h"
#include "framework/presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace velor
{
/** What a product asks of the framework: its buses, the maker's folder and the parameters that
    preset loads leave alone. */
struct ProcessorOptions
{
    /** Adds a "Sidechain" input bus, stereo and disabled by default. */
    bool sidechainBus = false;
    /** Accepts a mono input on a stereo output and spreads it to both channels. */
    bool monoToStereo = false;
    /** The maker's folder name, required: it holds the user presets in the documents folder and
        the editor settings file in the application-data folder. */
    juce::String vendor {};
    /** Parameters that describe the listening situation rather than a sound: every preset load
        keeps their values and the edited marker ignores them. */
    juce::StringArray keptParameterIds {};
};

/** The framework processor every product derives from. It owns the parameter tree, the undo
    history, the plug-in bypass and the processing frame with its latency-aligned dry path, and
    reaches the product's engine only through the virtual hooks below: the framework decides when
    the engine runs, the engine decides how audio is processed. */
class VelorProcessor : public juce::AudioProcessor, private juce::AudioProcessorListener
{
public:
    using Options = ProcessorOptions;

    using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

    /** The product's parameters in host order; the framework appends "bypass". */
    VelorProcessor (ParameterList productParameters,
                    const juce::String& shortName,
                    std::vector<FactoryPreset> factoryPresets,
                    Options options = {});
    ~VelorProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Any thread: the reset itself happens on the audio thread at the start of the next block. */
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool supportsDoublePrecisionProcessing() const override { return false; }
    double getTailLengthSeconds() const override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The product's engine reports its latency here, from prepareEngine or processEngine only. */
    void setEngineLatency (int samples);

    const juce::String& getShortName() const noexcept { return shortName; }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return presetManager.getFactoryPresets(); }

    /** Delta listening: the output becomes wet minus the aligned dry. */
    void setDeltaListening (bool shouldListen) noexcept { frame.setDeltaListening (shouldListen); }
    bool isDeltaListening() const noexcept { return frame.isDeltaListening(); }

    /** Level-matched listening; ends a matched compare without touching "bypass". */
    void setLevelMatch (bool shouldMatch);
    bool isLevelMatchOn() const noexcept { return frame.isLevelMatchOn(); }

    /** The match gain applied to the wet signal, in dB; 0 once matching is off and back at unity. */
    float getMatchGainDb() const noexcept { return frame.getMatchGainDb(); }

    /** Compares dry and wet at equal loudness: turns matching and "bypass" on together, and
        restores both on the second call. Returns the new state. */
    bool toggleMatchedCompare();

    /** The editor's scale, kept with the host state but outside the undo history. */
    float getUiScale() const;
    void setUiScale (float newScale);

    /** Message thread: sets one of the editor's own properties of the state tree, outside the undo
        history; safe while a host saves or restores the state on a thread of its own. */
    void setStateProperty (const juce::Identifier& name, const juce::var& value) { stateProperties.set (name, value); }

    /** The wall clock in milliseconds, read once per block to notice gaps in processing. Tests
        replace it to simulate a gap without sleeping; set it before processing starts. */
    std::function<juce::uint32()> millisecondCounter = juce::Time::getMillisecondCounter;

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState parameters;

private:
    StateProperties stateProperties { parameters };

public:
    /** Built once the parameters are complete: it may apply the user's default preset. */
    PresetManager presetManager;
    ABCompare abCompare;

    /** Audio-to-editor feeds: the sanitised input and the final output of every block. */
    LevelMeterSource inputMeter, outputMeter;
    AnalyzerFifo preAnalyzer, postAnalyzer;

protected:
    /** Sizes everything the engine needs for blocks of up to maximumBlockSize samples. Longer host
        blocks can still arrive; the engine must cope, for example by working in sub-blocks. */
    virtual void prepareEngine (double sampleRate, int maximumBlockSize) = 0;
    /** Audio thread: processes `main` (the main bus, already sanitised) in place. */
    virtual void processEngine (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
    /** Clears all engine state; called after prepare and on the audio thread after resets and gaps. */
    virtual void resetEngine() {}
    /** Lets a product deliver a dry signal with the exact latency of its wet path. */
    virtual bool fillAlignedDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples);
    virtual void processEngineBypassed (juce::AudioBuffer<float>& main);
    /** Migrates a state tree written by an older state version. */
    virtual void upgradeState (juce::ValueTree& state, int fromVersion);
    /** The engine's true latency in samples, or a negative value when it cannot tell. */
    virtual int getEngineLatency() { return -1; }

    /** True while processEngine runs for the first time after a prepare, a reset or a fully
        bypassed block: the engine jumps its smoothers to their targets instead of ramping. */
    bool engineFirstBlock = true;

private:
    /** The frame's way into the product's hooks. */
    class EngineHooks final : public ProcessingFrame::Engine
    {
    public:
        explicit EngineHooks (VelorProcessor& owner)
            : processor (owner)
        {
        }

        void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, bool firstBlock) override;
        void processBypassed (juce::AudioBuffer<float>& main) override;
        bool fillAlignedDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples) override { return processor.fillAlignedDry (dry, numChannels, numSamples); }
        void reset() override { processor.resetEngine(); }
        int latency() override { return processor.getEngineLatency(); }

    private:
        VelorProcessor& processor;
    };

    static BusesProperties makeBusesProperties (Options options);
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout (ParameterList productParameters);
    bool isBypassOn() const noexcept;
    void setBypassFromEditor (bool on);
    static void sanitise (juce::AudioBuffer<float>& buffer) noexcept;
    juce::int64 readPlayPosition() const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    juce::AudioParameterBool* bypassParameter = nullptr;
    const bool monoToStereo;
    const juce::String shortName;
    UndoGestureRecorder undoGestures { parameters };

    juce::AudioBuffer<float> sidechainScratch;
    EngineHooks engineHooks { *this };
    ProcessingFrame frame { engineHooks };

    bool matchedCompare = false, savedLevelMatch = false;
    std::atomic<bool> prepared { false };
    std::atomic<bool> preparing { false };
    /** Last, so that its timer stops before anything else is released. */
    HostLatency hostLatency;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VelorProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelorProcessor)
};
} // namespace velor
