/*
 * Connects the framework's processor hooks to the saturation engine. The constructor looks the
 * engine's parameters up by id once and keeps the pointers, and the band layout and the engine are
 * both built over that one record, so they work on the same parameters. Prepare, process, reset
 * and latency calls pass straight to the engine, which reports latency changes back through a
 * callback.
 */
#include "FervoProcessor.h"

#include "FervoFactoryPresets.h"
#include "framework/processor/ForcedSkin.h"

namespace fervo
{
// The id must name a registered parameter of exactly this type, because the cast's result is
// dereferenced.
template <typename ParameterType>
ParameterType& FervoProcessor::parameter (const juce::String& id) const
{
    auto* typed = dynamic_cast<ParameterType*> (parameters.getParameter (id));
    jassert (typed != nullptr);
    return *typed;
}

// The base class must come first, since the lookup searches the parameters it was given;
// engineParameters must stay declared before layout and engine, which take their pointers from it.
FervoProcessor::FervoProcessor()
    : velor::VelorProcessor (createParameters(),
                             "Fervo",
                             createFactoryPresets(),
                             { .vendor = "Kestlewood", .keptParameterIds = { "autoGain", "levelMatch" } })
    , engineParameters (lookUpEngineParameters())
    , layout (*engineParameters.bands, engineParameters.crossovers, engineParameters.band)
    , engine (engineParameters)
{
    // Set before any prepare, which may already report a latency.
    engine.onLatencyChange = [this] (int samples)
    { setEngineLatency (samples); };

    velor::forcedSkin = { true, velor::Skin::black };
}

// Fills 53 pointers: 4 global ones, 4 crossovers and 9 for each of the 5 bands.
FervoEngine::Parameters FervoProcessor::lookUpEngineParameters() const
{
    FervoEngine::Parameters p;
    p.output = &parameter<juce::AudioParameterFloat> ("output");
    p.autoGain = &parameter<juce::AudioParameterBool> ("autoGain");
    p.oversampling = &parameter<juce::AudioParameterChoice> ("oversampling");
    p.bands = &parameter<juce::AudioParameterInt> ("bands");
    for (int x = 0; x < numCrossovers; ++x)
        p.crossovers[(size_t) x] = &parameter<juce::AudioParameterFloat> (crossoverId (x));

    for (int band = 0; band < maxBands; ++band)
    {
        auto& record = p.band[(size_t) band];
        record.drive = &parameter<juce::AudioParameterFloat> (bandParameterId ("drive", band));
        record.style = &parameter<juce::AudioParameterChoice> (bandParameterId ("style", band));
        record.bias = &parameter<juce::AudioParameterFloat> (bandParameterId ("bias", band));
        record.tone = &parameter<juce::AudioParameterFloat> (bandParameterId ("tone", band));
        record.mix = &parameter<juce::AudioParameterFloat> (bandParameterId ("mix", band));
        record.solo = &parameter<juce::AudioParameterBool> (bandParameterId ("solo", band));
        record.bandBypass = &parameter<juce::AudioParameterBool> (bandParameterId ("bandBypass", band));
        record.emphasis = &parameter<juce::AudioParameterFloat> (bandParameterId ("emphasis", band));
        record.sag = &parameter<juce::AudioParameterFloat> (bandParameterId ("sag", band));
    }
    return p;
}

const BandParameters& FervoProcessor::getBandParameters (int band) const
{
    // An index out of range gives the nearest band: -1 gives band 0 and 7 gives band 4.
    return engineParameters.band[(size_t) juce::jlimit (0, maxBands - 1, band)];
}

void FervoProcessor::getEffectiveCrossovers (float out[numCrossovers]) const noexcept
{
    // out is really a pointer, so the caller must provide room for numCrossovers floats.
    const auto crossovers = engine.getEffectiveCrossovers();
    std::copy (crossovers.begin(), crossovers.end(), out);
}

int FervoProcessor::getEngineLatency()
{
    return engine.latency();
}

void FervoProcessor::prepareEngine (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize);
}

void FervoProcessor::processEngine (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    engine.process (main, engineFirstBlock);
}

void FervoProcessor::resetEngine()
{
    engine.reset();
}
} // namespace fervo
