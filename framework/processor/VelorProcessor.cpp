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
    , presetManager (parameters, options.vendor, productShortName, std::move (presets), options.keptParameterIds)
    , abCompare (parameters)
    , bypassParameter (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass")))
    , monoToStereo (options.monoToStereo)
    , shortName (productShortName)
{
    jassert (bypassParameter != nullptr);
    addListener (this);

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            messageThread = juce::Thread::getCurrentThreadId();
        startTimerHz (30);
    }
}

VelorProcessor::~VelorProcessor()
{
    stopTimer();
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
    return rate > 0.0 ? (double) hostLatencyNow.load() / rate : 0.0;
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
    declickPending = false;
    lastOutput = {};
    declickOffset = {};
    lastBlockTime = 0;
    expectedPlayPosition = -1;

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
    if (hostLatency != hostLatencyNow.load())
    {
        if (preparing.load())
        {
            applyHostLatency (hostLatency);
        }
        else
        {
            const auto engineLatency = getEngineLatency();
            if (engineLatency < 0 || engineLatency == samples)
                reportToHost (hostLatency);
        }
    }
}

void VelorProcessor::reportToHost (int hostLatency)
{
    // Telling the host locks JUCE's listener list and posts a message: on the audio thread that
    // is left to the message thread, which picks the value up on its next timer tick. (Asking
    // JUCE which thread this is would itself take a lock.)
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || juce::Thread::getCurrentThreadId() == messageThread.load())
        applyHostLatency (hostLatency);
    else
        latencyForHost = hostLatency;
}

void VelorProcessor::timerCallback()
{
    messageThread = juce::Thread::getCurrentThreadId();
    const auto latency = latencyForHost.exchange (-1);
    if (latency >= 0 && latency != hostLatencyNow.load())
        applyHostLatency (latency);
}

void VelorProcessor::applyHostLatency (int samples)
{
    // JUCE keeps the host's latency in a plain int that only the message thread may read.
    hostLatencyNow = samples;
    setLatencySamples (samples);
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
    if (engineLatency >= 0 && engineLatency != hostLatencyNow.load())
        applyHostLatency (engineLatency);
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

void VelorProcessor::setLevelMatch (bool shouldMatch)
{
    matchedCompare = false;
    levelMatch = shouldMatch;
}

bool VelorProcessor::toggleMatchedCompare()
{
    if (! matchedCompare)
    {
        savedLevelMatch = levelMatch.load();
        matchedCompare = true;
        levelMatch = true;
        setBypassFromEditor (true);
    }
    else
    {
        matchedCompare = false;
        levelMatch = savedLevelMatch;
        setBypassFromEditor (false);
    }

    return matchedCompare;
}

void VelorProcessor::setBypassFromEditor (bool on)
{
    bypassParameter->beginChangeGesture();
    bypassParameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    bypassParameter->endChangeGesture();
}

float VelorProcessor::getUiScale() const
{
    return (float) parameters.state.getProperty ("uiScale", 1.0f);
}

void VelorProcessor::setUiScale (float newScale)
{
    parameters.state.setProperty ("uiScale", newScale, nullptr);
}

void VelorProcessor::restartEngine (bool snapToTarget)
{
    dryDelay.clear();
    dryDelay.setDelayNow (juce::jlimit (0, maximumDryDelay, reportedLatency));
    resetEngine();
    engineFirstBlock = true;
    wetMuteRemaining = 0;
    settleActive = false;
    fadeOutRemaining = 0;
    snapBypass = snapToTarget;
}

void VelorProcessor::handleResetRequest (juce::uint32 now)
{
    if (! resetPending.exchange (false))
        return;

    restartEngine (true);
    // Only a reset while audio was flowing leaves a jump worth ramping out.
    declickPending = lastBlockTime != 0 && now - lastBlockTime < 100;
}

juce::int64 VelorProcessor::readPlayPosition() const
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (position->getIsPlaying())
                if (const auto samples = position->getTimeInSamples())
                    return *samples;

    return -1;
}

void VelorProcessor::handleProcessingGap (juce::uint32 now, juce::int64 playPosition, bool bypassOn)
{
    // An offline render may take any time over a block: the wall clock says nothing there.
    if (lastBlockTime == 0 || now - lastBlockTime <= 250 || isNonRealtime())
        return;

    // The host stopped calling us for a while. If its transport kept running at our rate, the
    // music goes on where it was expected: bring the wet back with a fade rather than a jump.
    const auto elapsed = (double) (now - lastBlockTime) * 0.001 * currentSampleRate;
    const auto continued = playPosition >= 0 && expectedPlayPosition >= 0
                           && std::abs ((double) (playPosition - expectedPlayPosition) - elapsed) <= 0.1 * elapsed + 0.15 * currentSampleRate;

    restartEngine (! continued);

    if (continued && ! bypassOn)
        bypassGain.setCurrentAndTargetValue (0.0f);
}

void VelorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto now = millisecondCounter();
    const auto numSamples = buffer.getNumSamples();
    const auto bypassOn = isBypassOn();

    handleResetRequest (now);
    const auto playPosition = readPlayPosition();
    handleProcessingGap (now, playPosition, bypassOn);

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);

    juce::AudioBuffer<float> sidechainView;
    juce::AudioBuffer<float>* sidechain = nullptr;
    if (getBusCount (true) > 1 && getBus (true, 1)->isEnabled() && getBus (true, 1)->getNumberOfChannels() > 0)
    {
        sidechainView = getBusBuffer (buffer, true, 1);
        sidechain = &sidechainView;
    }

    if (getMainBusNumInputChannels() == 1 && main.getNumChannels() == 2)
    {
        // The host may have placed the sidechain in the channel the spread is about to overwrite.
        if (sidechain != nullptr)
        {
            const auto scChannels = sidechain->getNumChannels();
            sidechainScratch.setSize (juce::jmax (scChannels, sidechainScratch.getNumChannels()),
                                      juce::jmax (numSamples, sidechainScratch.getNumSamples()),
                                      false,
                                      false,
                                      true);
            for (int ch = 0; ch < scChannels; ++ch)
                sidechainScratch.copyFrom (ch, 0, *sidechain, ch, 0, numSamples);
            sidechainView.setDataToReferTo (sidechainScratch.getArrayOfWritePointers(), scChannels, numSamples);
        }

        if (! main.hasBeenCleared())
            main.copyFrom (1, 0, main, 0, 0, numSamples);
    }

    if (numSamples > dryBuffer.getNumSamples())
    {
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);
        alignedDryBuffer.setSize (alignedDryBuffer.getNumChannels(), numSamples, false, false, true);
    }

    sanitise (main);
    if (sidechain != nullptr)
        sanitise (*sidechain);

    inputMeter.write (main);
    preAnalyzer.push (main);

    if (snapBypass && bypassOn)
        if (const auto latency = getEngineLatency(); latency >= 0)
            dryDelay.setDelayNow (juce::jmin (latency, maximumDryDelay));

    const auto numChannels = juce::jmin (dryBuffer.getNumChannels(), main.getNumChannels());
    dryDelay.process (main, dryBuffer, numChannels, numSamples);

    const auto wetTarget = bypassOn ? 0.0f : 1.0f;
    if (snapBypass)
    {
        snapBypass = false;
        bypassGain.setCurrentAndTargetValue (wetTarget);
    }
    else
    {
        bypassGain.setTargetValue (wetTarget);
    }

    if (bypassGain.isSmoothing() || bypassGain.getTargetValue() != 0.0f)
        processWet (main, sidechain, numChannels, numSamples, wetTarget);
    else
        processBypassed (main, numChannels);

    applyDelta (main, numChannels, numSamples);
    applyDeclick (main, numChannels, numSamples);

    if (numSamples >= 1)
    {
        for (int ch = 0; ch < juce::jmin (numChannels, 2); ++ch)
            lastOutput[(size_t) ch] = main.getSample (ch, numSamples - 1);
        lastBlockTime = now != 0 ? now : 1;
    }

    expectedPlayPosition = playPosition < 0 ? -1 : playPosition + numSamples;

    outputMeter.write (main);
    postAnalyzer.push (main);
}

void VelorProcessor::processWet (juce::AudioBuffer<float>& main,
                                 juce::AudioBuffer<float>* sidechain,
                                 int numChannels,
                                 int numSamples,
                                 float wetTarget)
{
    const auto first = engineFirstBlock;
    const auto startsSettle = first && bypassGain.isSmoothing();
    if (startsSettle)
    {
        // The engine restarts from silence: until it has produced latency-many samples its
        // output is not yet the delayed input, so the dry signal stands in for it.
        wetMuteRemaining = reportedLatency;
        settleActive = true;
        settleElapsed = 0;
        fadeOutRemaining = 0;
    }

    const auto latencyBefore = reportedLatency;
    processEngine (main, sidechain);
    const auto latencyAfter = reportedLatency;

    if (startsSettle && latencyAfter != latencyBefore)
    {
        wetMuteRemaining = latencyAfter;
    }
    else if (latencyAfter != latencyBefore && settleActive && latencyAfter > settleElapsed)
    {
        // The latency grew before the engine produced that many samples: the wet is briefly
        // not yet valid again, so fade it out, fill with dry and fade it back in.
        const auto missing = latencyAfter - settleElapsed;
        if (fadeOutRemaining > 0)
        {
            muteAfterFade = juce::jmax (muteAfterFade, missing - fadeOutRemaining);
        }
        else if (bypassGain.getCurrentValue() <= 0.0f)
        {
            wetMuteRemaining = juce::jmax (wetMuteRemaining, missing);
        }
        else
        {
            const auto quarter = juce::jmax (1, crossfadeLength / 4);
            const auto length = juce::jlimit (juce::jmin (quarter, 32), quarter, missing);
            fadeOutRemaining = fadeOutLength = length;
            fadeOutStartGain = bypassGain.getCurrentValue();
            muteAfterFade = juce::jmax (0, missing - length);
        }
    }

    engineFirstBlock = false;
    if (first)
    {
        samplesSinceReset = 0;
        alignedDrySwitchPoint = wetMuteRemaining;
    }

    if (fillAlignedDry (alignedDryBuffer, numChannels, numSamples))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto along = samplesSinceReset - alignedDrySwitchPoint + i;
            const auto g = along <= 0 ? 0.0f : juce::jmin (1.0f, (float) along / 256.0f);
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto dry = dryBuffer.getSample (ch, i);
                dryBuffer.setSample (ch, i, dry + (alignedDryBuffer.getSample (ch, i) - dry) * g);
            }
        }
    }

    samplesSinceReset = (int) juce::jmin ((juce::int64) samplesSinceReset + numSamples, (juce::int64) maximumSampleCount);

    loudnessMatcher.process (dryBuffer, main, numChannels, numSamples, levelMatch.load());

    if (bypassGain.isSmoothing() || fadeOutRemaining > 0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float wet;
            if (fadeOutRemaining > 0)
            {
                const auto r = fadeOutRemaining--;
                wet = fadeOutStartGain * 0.5f
                      * (1.0f + std::cos ((float) (fadeOutLength - r + 1) * juce::MathConstants<float>::pi / (float) fadeOutLength));
                if (fadeOutRemaining == 0)
                {
                    wetMuteRemaining = muteAfterFade;
                    bypassGain.setCurrentAndTargetValue (0.0f);
                    bypassGain.setTargetValue (wetTarget);
                }
            }
            else if (wetMuteRemaining > 0)
            {
                --wetMuteRemaining;
                wet = 0.0f;
            }
            else
            {
                wet = bypassGain.getNextValue();
            }

            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto dry = dryBuffer.getSample (ch, i);
                main.setSample (ch, i, (1.0f - wet) * dry + wet * main.getSample (ch, i));
            }
        }
    }

    if (settleActive)
    {
        settleElapsed = juce::jmin (settleElapsed + numSamples, settleWindow);
        if (settleElapsed == settleWindow && fadeOutRemaining == 0)
            settleActive = false;
    }
}

void VelorProcessor::processBypassed (juce::AudioBuffer<float>& main, int numChannels)
{
    if (const auto latency = getEngineLatency(); latency >= 0)
    {
        const auto delay = juce::jmin (latency, maximumDryDelay);
        if (delay != dryDelay.getTargetDelay())
            dryDelay.setDelayWithCrossfade (delay, crossfadeLength);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (! dryBuffer.hasBeenCleared())
            main.copyFrom (ch, 0, dryBuffer, ch, 0, main.getNumSamples());
        else if (! main.hasBeenCleared())
            main.clear (ch, 0, main.getNumSamples());
    }

    processEngineBypassed (main);

    engineFirstBlock = true;
    settleActive = false;
    fadeOutRemaining = 0;
}

void VelorProcessor::applyDelta (juce::AudioBuffer<float>& main, int numChannels, int numSamples) noexcept
{
    deltaGain.setTargetValue (deltaListening.load() ? 1.0f : 0.0f);
    if (! deltaGain.isSmoothing() && deltaGain.getTargetValue() <= 0.0f)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto amount = deltaGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            main.setSample (ch, i, main.getSample (ch, i) - amount * dryBuffer.getSample (ch, i));
    }
}

void VelorProcessor::applyDeclick (juce::AudioBuffer<float>& main, int numChannels, int numSamples) noexcept
{
    const auto channels = juce::jmin (numChannels, 2);

    if (declickPending && numSamples >= 1)
    {
        for (int ch = 0; ch < channels; ++ch)
            declickOffset[(size_t) ch] = lastOutput[(size_t) ch] - main.getSample (ch, 0);
        declickPosition = 0;
        declickPending = false;
    }

    if (declickPosition >= declickLength)
        return;

    const auto end = juce::jmin (declickPosition + numSamples, declickLength);
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = main.getWritePointer (ch);
        for (int s = declickPosition; s < end; ++s)
            data[s - declickPosition] += 0.5f * (1.0f + std::cos ((float) s * juce::MathConstants<float>::pi / (float) declickLength))
                                         * declickOffset[(size_t) ch];
    }
    declickPosition = end;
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
