#pragma once

#include "BandChannel.h"
#include "BandLayout.h"
#include "BandOversampler.h"
#include "BandSplitter.h"
#include "FervoParameters.h"
#include "TransitionFade.h"

#include <array>
#include <atomic>

namespace fervo
{
/** The saturator's processor: the framework processor plus the multiband saturation engine. */
class FervoProcessor : public velor::VelorProcessor
{
public:
    FervoProcessor();

    double getTailLengthSeconds() const override { return 0.25; }
    /** A new FervoEditor. Defined beside the editor, so that the engine's files never include it. */
    juce::AudioProcessorEditor* createEditor() override;

    /** Band 0..4. */
    const BandParameters& getBandParameters (int band) const;

    /** The crossovers the engine uses now, from the parameters and the sample rate. Any thread. */
    void getEffectiveCrossovers (float out[numCrossovers]) const noexcept;

    /** The band layout operations of the band display; message thread only. Bands count from 0,
        crossovers from 0 (crossover i is "xover" followed by i + 1). */
    std::pair<float, float> getBandEdges (int band) const noexcept { return layout.getBandEdges (band); }
    std::pair<float, float> getCrossoverLimits (int crossover) const noexcept { return layout.getCrossoverLimits (crossover, engineSampleRate.load()); }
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
    std::array<BandParameters, maxBands> lookUpBandParameters() const;
    std::array<juce::AudioParameterFloat*, numCrossovers> lookUpCrossovers() const;

    int numBandsNow() const noexcept { return std::clamp (bands.get(), 1, maxBands); }
    bool isSoloed (int band) const noexcept { return crossoversAndSolos[(size_t) (numCrossovers + band)]->getValue() >= 0.5f; }
    Crossovers effectiveCrossoversNow() const noexcept;
    /** The latency of the band mode and Quality the engine runs with. */
    int appliedLatency() const noexcept;

    void applyQuality (int quality, bool keepBandState);
    void setBandMode (bool singleBand);
    void clearResidual() noexcept;
    void processChunk (float* const* channels, int numChannels, int numSamples);
    void splitIntoBands (float* const* channels, int numChannels, int numSamples);
    void assignBands (const float* input, int channel, int start, int length, float weight, float gate) noexcept;
    void processBands (float* const* channels, int numChannels, int numSamples);
    void addResidual (float* const* channels, int numChannels, int numSamples, int start) noexcept;
    void applyGains (float* const* channels, int numChannels, int numSamples) noexcept;

    juce::AudioParameterFloat& output;
    juce::AudioParameterBool& autoGain;
    juce::AudioParameterChoice& oversampling;
    juce::AudioParameterInt& bands;
    /** The four crossovers, then the five solo switches, which the engine scans for a solo. */
    std::array<juce::RangedAudioParameter*, numCrossovers + maxBands> crossoversAndSolos {};
    const std::array<BandParameters, maxBands> bandParameters;
    BandLayout layout;

    std::atomic<double> engineSampleRate { 44100.0 };
    int engineMaximumBlockSize = 512;
    std::atomic<int> splitterLatency { 0 };
    std::atomic<bool> enginePrepared { false };

    std::array<BandChannel, maxBands> bandChannels;
    std::array<BandOversampler, maxBands> oversamplers;
    std::array<juce::AudioBuffer<float>, maxBands> bandBuffers;
    BandSplitter splitter;

    /** The content above the top crossover, delayed like the oversampled bands. */
    juce::AudioBuffer<float> residual;
    int residualWrite = 0, residualMask = 0;

    int activeBands = 1, previousActiveBands = 0;
    int settleCountdown = 0;
    bool settled = true;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputGain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> multibandWeight, residualGate;

    int appliedQuality = -1;
    bool singleBandMode = true;
    TransitionFade transition;
    bool justReset = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FervoProcessor)
};
} // namespace fervo
