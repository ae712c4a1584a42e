/*
 * Carries audio, parameters and saved state between the host and a product's engine. In
 * processBlock a mono input is spread if needed, then the audio is sanitised, fed to the input
 * meter and analyzer, processed by the frame and fed to their output counterparts; the frame
 * reaches the product's virtual hooks through EngineHooks. The processor also listens to itself,
 * so parameter changes and gestures on the message thread reach the undo recorder. Latency goes to
 * the host by report while preparing or on the message thread, and by post from processing. The
 * atomic flags preparing and prepared choose between these routes and keep parameter callbacks
 * from querying an engine that is not ready.
 */
#include "VelorProcessor.h"

#include "PluginState.h"

namespace velor
{
// Members are initialised in the order the header declares them, not in the order written here.
// The tree needs undoManager, and presetManager and abCompare need the tree, so moving those
// declarations would hand out references to objects not yet built.
VelorProcessor::VelorProcessor (ParameterList productParameters,
                                const juce::String& productShortName,
                                std::vector<FactoryPreset> presets,
                                Options options)
    : juce::AudioProcessor (makeBusesProperties (options))
    , parameters (*this, &undoManager, "VELOR_STATE", makeLayout (std::move (productParameters)))
    , presetManager (parameters, stateProperties, options.vendor, productShortName, std::move (presets), options.keptParameterIds)
    , abCompare (parameters)
    , bypassParameter (dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass")))
    , monoToStereo (options.monoToStereo)
    , shortName (productShortName)
    , hostLatency ([this] (int samples)
                   { setLatencySamples (samples); })
{
    // The cast gives null if "bypass" is absent or not a bool parameter, and isBypassOn
    // dereferences the pointer without a check.
    jassert (bypassParameter != nullptr);
    addListener (this);
}

VelorProcessor::~VelorProcessor()
{
    // Unregisters while the members still exist, so no callback can reach an undo recorder that is
    // already destroyed.
    removeListener (this);
}

juce::AudioProcessor::BusesProperties VelorProcessor::makeBusesProperties (Options options)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    // The sidechain becomes input bus 1, the index that isBusesLayoutSupported and processBlock
    // look up.
    if (options.sidechainBus)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout VelorProcessor::makeLayout (ParameterList productParameters)
{
    // The parameters are held by unique_ptr, so the layout has to move them out of the vector; a
    // plain iterator range would try to copy them.
    juce::AudioProcessorValueTreeState::ParameterLayout layout (std::make_move_iterator (productParameters.begin()),
                                                                std::make_move_iterator (productParameters.end()));
    // Added after the product's own parameters, so their indices stay the same with or without it.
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
    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : (prepared.load() ? frame.getSampleRate() : 0.0);
    // The tail is the latency last given to the host, in seconds: 480 samples at 48000 Hz give
    // 0.01. An unknown rate gives 0 instead of a division by zero.
    return rate > 0.0 ? (double) hostLatency.now() / rate : 0.0;
}

juce::AudioProcessorParameter* VelorProcessor::getBypassParameter() const
{
    return bypassParameter;
}

juce::AudioProcessorEditor* VelorProcessor::createEditor()
{
    // The caller takes ownership of the editor. A product overrides this to supply its own.
    return new juce::GenericAudioProcessorEditor (*this);
}

bool VelorProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.getMainInputChannelSet();
    // The one case in which input and output may differ; stereo in with mono out is refused even
    // when spreading is enabled.
    const auto spreadsMono = monoToStereo && in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo();
    if (in != out && ! spreadsMono)
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        // The optional sidechain is judged apart from the main bus: it may be off, mono or stereo
        // whatever the main layout is.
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
    // Raised before prepareEngine, which may call setEngineLatency: the flag makes that call
    // report directly instead of posting.
    preparing = true;

    const auto* outputBus = getBus (false, 0);
    const auto numChannels = outputBus != nullptr ? outputBus->getNumberOfChannels() : 0;
    // Allocated here so that processBlock need not allocate for blocks within the announced size.
    // Only the mono spread uses this buffer.
    if (monoToStereo)
        sidechainScratch.setSize (2, maximumBlockSize);

    // Comes before prepareEngine, because a latency reported from there is passed straight on to
    // the frame.
    frame.prepare (sampleRate, maximumBlockSize, numChannels, isBypassOn());

    preAnalyzer.setSampleRate (sampleRate);
    postAnalyzer.setSampleRate (sampleRate);

    prepareEngine (sampleRate, maximumBlockSize);

    // The flags change once the engine is ready; from here on a parameter change on the message
    // thread may query its latency.
    preparing = false;
    prepared = true;
    frame.start();
}

void VelorProcessor::releaseResources()
{
    // From now on parameter changes no longer query the engine's latency, though they still reach
    // the undo recorder.
    prepared = false;
}

void VelorProcessor::reset()
{
    frame.requestReset();
}

void VelorProcessor::setEngineLatency (int samples)
{
    // The frame receives the value as given, while the host gets it clamped: -5 reaches the frame
    // as -5 and the host as 0.
    frame.setLatency (samples, preparing.load());

    // Hosts cannot compensate a negative latency; it counts as none.
    const auto latencyForHost = juce::jmax (0, samples);
    if (latencyForHost == hostLatency.now())
        return;

    if (preparing.load())
    {
        hostLatency.report (latencyForHost);
    }
    else
    {
        // A value the engine has already moved past is dropped. If it reports 64 while
        // getEngineLatency gives 128, nothing is posted; a negative answer means it cannot tell,
        // so the reported value is taken.
        const auto engineLatency = getEngineLatency();
        if (engineLatency < 0 || engineLatency == samples)
            hostLatency.post (latencyForHost);
    }
}

void VelorProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // Hosts may automate parameters from the audio thread, whereas the undo recorder keeps its set
    // of gestures without a lock.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    undoGestures.parameterChanged (parameterIndex);

    if (! prepared.load() || preparing.load())
        return;

    // Tells the host about a changed latency without waiting for the next block. With 128 last
    // reported and 256 now true, 256 is reported at once; a negative answer leaves the host's
    // value alone.
    const auto engineLatency = getEngineLatency();
    if (engineLatency >= 0 && engineLatency != hostLatency.now())
        hostLatency.report (engineLatency);
}

void VelorProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // A gesture that begins on another thread is not tracked, so value changes during it are not
    // written as undo steps here.
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoGestures.gestureBegan (parameterIndex);
}

void VelorProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        undoGestures.gestureEnded (parameterIndex);
}

// Works in place: NaN and infinities become 0, and larger magnitudes are limited with their sign
// kept, so -3000000 becomes -1000000.
void VelorProcessor::sanitise (juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr auto limit = 1000000.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = data[i];
            // Tested first because a NaN compares false with the limit and would pass through,
            // while an infinity would become a full-limit sample instead of silence.
            if (! std::isfinite (x))
                data[i] = 0.0f;
            else if (std::abs (x) > limit)
                data[i] = std::copysign (limit, x);
        }
    }
}

void VelorProcessor::setLevelMatch (bool shouldMatch)
{
    // Ends the compare, so the next toggleMatchedCompare starts a new one and saves the setting
    // chosen here.
    matchedCompare = false;
    frame.setLevelMatch (shouldMatch);
}

bool VelorProcessor::toggleMatchedCompare()
{
    if (! matchedCompare)
    {
        // Must be read before matching is switched on, or the saved value would always be true.
        // With matching off, the first call saves false and the second call puts false back.
        savedLevelMatch = frame.isLevelMatchOn();
        matchedCompare = true;
        frame.setLevelMatch (true);
        setBypassFromEditor (true);
    }
    else
    {
        matchedCompare = false;
        frame.setLevelMatch (savedLevelMatch);
        setBypassFromEditor (false);
    }

    return matchedCompare;
}

void VelorProcessor::setBypassFromEditor (bool on)
{
    // The gesture brackets the change because the undo recorder writes only values that change
    // while a gesture is in progress; its begin also opens the undo step.
    bypassParameter->beginChangeGesture();
    bypassParameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    bypassParameter->endChangeGesture();
}

float VelorProcessor::getUiScale() const
{
    // A damaged state can carry "nan" or "inf": a scale that is no number counts as none saved.
    const auto scale = (float) parameters.state.getProperty ("uiScale", 1.0f);
    return std::isfinite (scale) ? scale : 1.0f;
}

void VelorProcessor::setUiScale (float newScale)
{
    stateProperties.set ("uiScale", newScale);
}

juce::int64 VelorProcessor::readPlayPosition() const
{
    // Without a play head, a position, running transport or a sample time the result is -1, so a
    // stopped transport looks the same as a host that reports no position.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (position->getIsPlaying())
                if (const auto samples = position->getTimeInSamples())
                    return *samples;

    return -1;
}

void VelorProcessor::EngineHooks::process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, bool firstBlock)
{
    // The flag holds for this one call and is lowered straight afterwards, so the engine must read
    // it inside processEngine.
    processor.engineFirstBlock = firstBlock;
    processor.processEngine (main, sidechain);
    processor.engineFirstBlock = false;
}

void VelorProcessor::EngineHooks::processBypassed (juce::AudioBuffer<float>& main)
{
    // Nothing applies new settings while bypassed, yet the host compensates for the latency they
    // will have: it learns it now, so that leaving bypass moves nothing in time.
    if (const auto latency = processor.getEngineLatency(); latency >= 0)
        processor.setEngineLatency (latency);
    processor.processEngineBypassed (main);
}

void VelorProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushes denormal floats to zero for the whole block; decaying filter tails could otherwise
    // slow processing sharply.
    juce::ScopedNoDenormals noDenormals;

    // Clock, position, bypass and offline state are read once, so the frame works from the same
    // values throughout the block even if a parameter changes meanwhile.
    const ProcessingFrame::Block block { millisecondCounter(), readPlayPosition(), isBypassOn(), isNonRealtime() };
    const auto numSamples = buffer.getNumSamples();

    // Output channels without a matching input can hold leftover data from the host. With mono in
    // and stereo out and no sidechain this clears channel 1.
    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // A view into the host's buffer, not a copy: whatever is written to main is the output.
    auto main = getBusBuffer (buffer, false, 0);

    juce::AudioBuffer<float> sidechainView;
    juce::AudioBuffer<float>* sidechain = nullptr;
    // The pointer stays null unless the bus is enabled and has channels, so null is how the engine
    // learns there is no sidechain.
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
            // With a mono main input, a stereo sidechain arrives in channels 1 and 2, and channel
            // 1 is also the right output. It therefore has to be copied out before the spread.
            const auto scChannels = sidechain->getNumChannels();
            // The maxima keep the scratch from shrinking, and the last argument reuses the memory
            // where it suffices; a block longer than announced makes it grow here.
            sidechainScratch.setSize (juce::jmax (scChannels, sidechainScratch.getNumChannels()),
                                      juce::jmax (numSamples, sidechainScratch.getNumSamples()),
                                      false,
                                      false,
                                      true);
            for (int ch = 0; ch < scChannels; ++ch)
                sidechainScratch.copyFrom (ch, 0, *sidechain, ch, 0, numSamples);
            // Only the view is redirected. The sidechain pointer refers to that view, so the code
            // below reads the copy without further changes.
            sidechainView.setDataToReferTo (sidechainScratch.getArrayOfWritePointers(), scChannels, numSamples);
        }

        if (! main.hasBeenCleared())
            main.copyFrom (1, 0, main, 0, 0, numSamples);
    }

    // Runs before the meters and the engine, because one NaN can stay in a recursive filter's
    // state long after the sample has passed.
    sanitise (main);
    if (sidechain != nullptr)
        sanitise (*sidechain);

    // Tapped before the frame runs, since it overwrites main in place.
    inputMeter.write (main);
    preAnalyzer.push (main);

    frame.process (main, sidechain, block);

    outputMeter.write (main);
    postAnalyzer.push (main);
}

void VelorProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The compare data and version marks are added to a copy, so saving leaves the live tree as it
    // was.
    auto state = stateProperties.copy();
    abCompare.appendTo (state);
    state.setProperty ("stateVersion", PluginState::currentVersion, nullptr);
    state.setProperty ("savedBy", JucePlugin_VersionString, nullptr);
    PluginState::write (state, destData);
}

void VelorProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Data that yields no valid tree is ignored and the current settings stay.
    auto state = PluginState::read (data, sizeInBytes, parameters.state.getType());
    if (! state.isValid())
        return;

    // A damaged blob can carry any number here; versions below 0 do not exist.
    const auto version = juce::jmax (0, (int) state.getProperty ("stateVersion", 0));
    // A missing version reads as 0 and gives one upgradeState call with 0; version 1 or higher
    // gives none.
    for (auto from = version; from <= 0; ++from)
        upgradeState (state, from);

    // Comes after the upgrades, so it works on the migrated tree rather than on the old one.
    PluginState::fillMissingParameters (state, *this);
    // The marks describe the saved blob and not the live state; getStateInformation writes them
    // anew.
    state.removeProperty ("stateVersion", nullptr);
    state.removeProperty ("savedBy", nullptr);
    const auto compare = PluginState::takeChild (state, "AB_COMPARE");

    // Replacing the tree sets every parameter and clears the undo history.
    stateProperties.replace (state);
    // Restored after the replacement, so the compare data is set against the newly loaded tree and
    // not the one being discarded.
    abCompare.restoreFrom (compare);
}
} // namespace velor
