#pragma once

#include "FervoParameters.h"

#include <array>

namespace fervo
{
/** The saturator's processor: the framework processor plus the multiband saturation engine. */
class FervoProcessor : public velor::VelorProcessor
{
public:
    FervoProcessor();

    double getTailLengthSeconds() const override { return 0.25; }
    juce::AudioProcessorEditor* createEditor() override;

    /** Band 0..4. */
    const BandParameters& getBandParameters (int band) const;

protected:
    void prepareEngine (double sampleRate, int maximumBlockSize) override;
    void processEngine (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetEngine() override;
    int getEngineLatency() override;

private:
    template <typename ParameterType>
    ParameterType& parameter (const juce::String& id) const;

    juce::AudioParameterFloat& output;
    juce::AudioParameterBool& autoGain;
    juce::AudioParameterChoice& oversampling;
    juce::AudioParameterInt& bands;
    /** The four crossovers, then the five solo switches, which the engine scans for a solo. */
    std::array<juce::RangedAudioParameter*, numCrossovers + maxBands> crossoversAndSolos {};
    std::array<BandParameters, maxBands> bandParameters {};

    double engineSampleRate = 44100.0;
    int engineMaximumBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoProcessor)
};
} // namespace fervo
