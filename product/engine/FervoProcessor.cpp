#include "FervoProcessor.h"

#include "FervoFactoryPresets.h"
#include "product/editor/FervoEditor.h"

namespace fervo
{
template <typename ParameterType>
ParameterType& FervoProcessor::parameter (const juce::String& id) const
{
    auto* typed = dynamic_cast<ParameterType*> (parameters.getParameter (id));
    jassert (typed != nullptr);
    return *typed;
}

FervoProcessor::FervoProcessor()
    : velor::VelorProcessor (createParameters(), "Fervo", createFactoryPresets())
    , output (parameter<juce::AudioParameterFloat> ("output"))
    , autoGain (parameter<juce::AudioParameterBool> ("autoGain"))
    , oversampling (parameter<juce::AudioParameterChoice> ("oversampling"))
    , bands (parameter<juce::AudioParameterInt> ("bands"))
{
    for (int x = 0; x < numCrossovers; ++x)
        crossoversAndSolos[(size_t) x] = &parameter<juce::AudioParameterFloat> (crossoverId (x));

    for (int band = 0; band < maxBands; ++band)
    {
        auto& record = bandParameters[(size_t) band];
        record.drive = &parameter<juce::AudioParameterFloat> (bandParameterId ("drive", band));
        record.style = &parameter<juce::AudioParameterChoice> (bandParameterId ("style", band));
        record.bias = &parameter<juce::AudioParameterFloat> (bandParameterId ("bias", band));
        record.tone = &parameter<juce::AudioParameterFloat> (bandParameterId ("tone", band));
        record.mix = &parameter<juce::AudioParameterFloat> (bandParameterId ("mix", band));
        record.solo = &parameter<juce::AudioParameterBool> (bandParameterId ("solo", band));
        record.bandBypass = &parameter<juce::AudioParameterBool> (bandParameterId ("bandBypass", band));
        record.emphasis = &parameter<juce::AudioParameterFloat> (bandParameterId ("emphasis", band));
        record.sag = &parameter<juce::AudioParameterFloat> (bandParameterId ("sag", band));
        crossoversAndSolos[(size_t) (numCrossovers + band)] = record.solo;
    }

    velor::forcedSkin = { true, velor::Skin::black };
}

juce::AudioProcessorEditor* FervoProcessor::createEditor()
{
    return new FervoEditor (*this);
}

const BandParameters& FervoProcessor::getBandParameters (int band) const
{
    return bandParameters[(size_t) juce::jlimit (0, maxBands - 1, band)];
}

void FervoProcessor::prepareEngine (double sampleRate, int maximumBlockSize)
{
    engineSampleRate = sampleRate;
    engineMaximumBlockSize = maximumBlockSize;
    setEngineLatency (getEngineLatency());
}

// Until the saturation engine is built in, audio passes through unchanged and adds no latency.
void FervoProcessor::processEngine (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*) {}

void FervoProcessor::resetEngine() {}

int FervoProcessor::getEngineLatency()
{
    return 0;
}
} // namespace fervo
