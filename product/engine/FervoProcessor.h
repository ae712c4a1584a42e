#pragma once

#include "BandLayout.h"
#include "FervoEngine.h"
#include "FervoParameters.h"

#include <array>

namespace fervo
{
/** The saturator's processor: the framework processor with the saturator's parameters, answering
    the engine hooks with a FervoEngine and forwarding the band display's layout operations. */
class FervoProcessor : public velor::VelorProcessor
{
public:
    FervoProcessor();

    double getTailLengthSeconds() const override { return 0.25; }
    /** A new FervoEditor. Defined beside the editor, so that the engine's files never include it. */
    juce::AudioProcessorEditor* createEditor() override;

    /** Band 0..4. */
    const BandParameters& getBandParameters (int band) const;

    /** The parameters the engine reads; tests and benchmarks build engines of their own over them. */
    const FervoEngine::Parameters& getEngineParameters() const noexcept { return engineParameters; }

    /** The crossovers the engine uses now, from the parameters and the sample rate. Any thread. */
    void getEffectiveCrossovers (float out[numCrossovers]) const noexcept;

    /** The band layout operations of the band display; message thread only. Bands count from 0,
        crossovers from 0 (crossover i is "xover" followed by i + 1). */
    std::pair<float, float> getBandEdges (int band) const noexcept { return layout.getBandEdges (band); }
    std::pair<float, float> getCrossoverLimits (int crossover) const noexcept { return layout.getCrossoverLimits (crossover, engine.getSampleRate()); }
    bool canSplitBand (int band) const noexcept { return layout.canSplitBand (band); }
    int splitBand (int band, bool selectUpper) { return layout.splitBand (band, selectUpper); }
    int splitWidestBand() { return layout.splitWidestBand(); }
    void removeBand (int band) { layout.removeBand (band); }
    void copyBandSettings (int from, int to) { layout.copyBandSettings (from, to); }

protected:
    void prepareEngine (double sampleRate, int maximumBlockSize) override;
    void processEngine (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetEngine() override;
    int getEngineLatency() override;

private:
    template <typename ParameterType>
    ParameterType& parameter (const juce::String& id) const;
    FervoEngine::Parameters lookUpEngineParameters() const;

    const FervoEngine::Parameters engineParameters;
    BandLayout layout;
    FervoEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoProcessor)
};
} // namespace fervo
