#include "VelorProcessor.h"

#include "PluginState.h"

namespace velor
{
VelorProcessor::VelorProcessor (ParameterList productParameters,
                                const juce::String& productShortName,
                                std::vector<FactoryPreset> presets,
                                Options options)
    : juce::AudioProcessor (makeBusesProperties (options))
    , parameters (*this, &undoManager, "VELOR_STATE", makeLayout (std::move (productParameters)))
    , presetManager (parameters, productShortName, std::move (presets))
    , abCompare (parameters)
    , bypassParameter (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass")))
    , monoToStereo (options.monoToStereo)
    , shortName (productShortName)
{
    jassert (bypassParameter != nullptr);
    addListener (this);
}

VelorProcessor::~VelorProcessor()
{
    removeListener (this);
}

juce::AudioProcessor::BusesProperties VelorProcessor::makeBusesProperties (Options options)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    if (options.sidechainBus)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout VelorProcessor::makeLayout (ParameterList productParameters)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout (std::make_move_iterator (productParameters.begin()),
                                                               std::make_move_iterator (productParameters.end()));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

const juce::String VelorProcessor::getName() const
{
    return JucePlugin_Name;
}

double VelorProcessor::getTailLengthSeconds() const
{
    // Hosts announce the rate before preparing; a processor prepared directly only knows its own.
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : (prepared.load() ? currentSampleRate : 0.0);
    return rate > 0.0 ? (double) getLatencySamples() / rate : 0.0;
}

juce::AudioProcessorParameter* VelorProcessor::getBypassParameter() const
{
    return bypassParameter;
}

juce::AudioProcessorEditor* VelorProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool VelorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.getMainInputChannelSet();
    const auto spreadsMono = monoToStereo && in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo();
    if (in != out && ! spreadsMono)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto sidechain = layouts.getChannelSet (true, 1);
        return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo();
    }

    return true;
}

bool VelorProcessor::fillAlignedDry (juce::AudioBuffer<float>&, int, int)
{
    return false;
}

void VelorProcessor::processEngineBypassed (juce::AudioBuffer<float>&) {}

void VelorProcessor::upgradeState (juce::ValueTree&, int) {}

bool VelorProcessor::isBypassOn() const noexcept
{
    return bypassParameter->get();
}

void VelorProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparing = true;

    const auto* outputBus = getBus (false, 0);
    const auto numChannels = outputBus != nullptr ? outputBus->getNumberOfChannels() : 0;
    dryBuffer.setSize (numChannels, maximumBlockSize);
    alignedDryBuffer.setSize (numChannels, maximumBlockSize);
    if (monoToStereo)
        sidechainScratch.setSize (2, maximumBlockSize);

    dryDelay.prepare (juce::jmax (1, numChannels), dryDelayCapacity);

    crossfadeLength = juce::jmax (1, (int) std::nearbyint (sampleRate * 0.01));

    const auto wet = isBypassOn() ? 0.0f : 1.0f;
    bypassGain.reset ((int) std::floor (sampleRate * 0.03));
    bypassGain.setCurrentAndTargetValue (wet);
    deltaGain.reset ((int) std::floor (sampleRate * 0.02));
    deltaGain.setCurrentAndTargetValue (deltaListening.load() ? 1.0f : 0.0f);

    loudnessMatcher.prepare (sampleRate);

    currentSampleRate = sampleRate;
    declickLength = juce::jmax (1, (int) std::lround (sampleRate * 0.007));
    declickPosition = declickLength;

    preAnalyzer.setSampleRate (sampleRate);
    postAnalyzer.setSampleRate (sampleRate);

    prepareEngine (sampleRate, maximumBlockSize);

    preparing = false;
    prepared = true;
    resetEngine();

    engineFirstBlock = true;
    resetPending = false;
    wetMuteRemaining = 0;
    settleActive = false;
    fadeOutRemaining = 0;
    snapBypass = true;

    dryDelay.setDelayNow (juce::jlimit (0, maximumDryDelay, reportedLatency));
}

void VelorProcessor::releaseResources()
{
    prepared = false;
}

void VelorProcessor::reset()
{
    resetPending = true;
}

bool VelorProcessor::mayDryBeHeard() const noexcept
{
    return bypassGain.isSmoothing() || bypassGain.getTargetValue() < 1.0f
        || wetMuteRemaining > 0 || fadeOutRemaining > 0
        || deltaGain.isSmoothing() || deltaGain.getTargetValue() > 0.0f || deltaListening.load();
}

void VelorProcessor::setEngineLatency (int samples)
{
    if (samples != reportedLatency)
    {
        reportedLatency = samples;
        const auto delay = juce::jlimit (0, maximumDryDelay, samples);
        const auto fade = ! preparing.load()
                       && (mayDryBeHeard() || (settleActive && samples > settleElapsed));

        if (fade)
            dryDelay.setDelayWithCrossfade (delay, crossfadeLength);
        else
            dryDelay.setDelayNow (delay);
    }

    // Hosts cannot compensate a negative latency; it counts as none.
    const auto hostLatency = juce::jmax (0, samples);
    if (hostLatency != getLatencySamples())
    {
        if (preparing.load())
        {
            setLatencySamples (hostLatency);
        }
        else
        {
            const auto engineLatency = getEngineLatency();
            if (engineLatency < 0 || engineLatency == samples)
                setLatencySamples (hostLatency);
        }
    }
}

void VelorProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (gesturesInProgress.count (parameterIndex) > 0)
        recordInUndoHistory (parameterIndex);

    if (! prepared.load() || preparing.load())
        return;

    const auto engineLatency = getEngineLatency();
    if (engineLatency >= 0 && engineLatency != getLatencySamples())
        setLatencySamples (engineLatency);
}

void VelorProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Gestures that overlap in time form one undo step; a begin without an end starts afresh.
    if (gesturesInProgress.empty() || gesturesInProgress.count (parameterIndex) > 0)
    {
        gesturesInProgress.clear();
        undoManager.beginNewTransaction();
    }

    gesturesInProgress.insert (parameterIndex);
}

void VelorProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        gesturesInProgress.erase (parameterIndex);
}

void VelorProcessor::recordInUndoHistory (int parameterIndex)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[parameterIndex]);
    if (parameter == nullptr)
        return;

    // The tree would otherwise catch up on its next timer sync, in whatever transaction is
    // current by then. The value is the one the parameter tree itself holds, so writing it back
    // does not set the parameter again.
    auto child = parameters.state.getChildWithProperty ("id", parameter->paramID);
    if (child.isValid())
        child.setProperty ("value", parameters.getRawParameterValue (parameter->paramID)->load(), &undoManager);
}

void VelorProcessor::sanitise (juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr auto limit = 1000000.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = data[i];
            if (! std::isfinite (x))
                data[i] = 0.0f;
            else if (std::abs (x) > limit)
                data[i] = std::copysign (limit, x);
        }
    }
}

void VelorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (resetPending.exchange (false))
    {
        resetEngine();
        engineFirstBlock = true;
    }

    const auto numSamples = buffer.getNumSamples();
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);
    sanitise (main);

    processEngine (main, nullptr);
    engineFirstBlock = false;
}

void VelorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    abCompare.appendTo (state);
    state.setProperty ("stateVersion", PluginState::currentVersion, nullptr);
    state.setProperty ("savedBy", JucePlugin_VersionString, nullptr);
    PluginState::write (state, destData);
}

void VelorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = PluginState::read (data, sizeInBytes, parameters.state.getType());
    if (! state.isValid())
        return;

    // A damaged blob can carry any number here; versions below 0 do not exist.
    const auto version = juce::jmax (0, (int) state.getProperty ("stateVersion", 0));
    for (auto from = version; from <= 0; ++from)
        upgradeState (state, from);

    PluginState::fillMissingParameters (state, *this);
    state.removeProperty ("stateVersion", nullptr);
    state.removeProperty ("savedBy", nullptr);
    const auto compare = PluginState::takeChild (state, "AB_COMPARE");

    // Replacing the tree sets every parameter and clears the undo history.
    parameters.replaceState (state);
    abCompare.restoreFrom (compare);
}
} // namespace velor
