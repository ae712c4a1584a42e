#pragma once

#include "BandChannel.h"
#include "BandLayout.h"
#include "BandOversampler.h"
#include "BandSplitter.h"
#include "FervoParameters.h"
#include "TransitionFade.h"

#include <array>
#include <atomic>
#include <functional>

namespace fervo
{
/** The saturator's signal path: the splitter, one oversampled band channel per band, the residual
    above the top crossover, the Quality and band-mode transitions and the output gain. It reads the
    parameters it is given once per chunk and reports its latency through onLatencyChange.

    prepare() runs on the thread that prepares the plug-in; process() and reset() on the audio thread,
    where nothing allocates. latency(), getSampleRate() and getEffectiveCrossovers() may be called
    from any thread. */
class FervoEngine
{
public:
    /** The parameters the engine reads, owned by the processor. */
    struct Parameters
    {
        juce::AudioParameterFloat* output = nullptr;
        juce::AudioParameterBool* autoGain = nullptr;
        juce::AudioParameterChoice* oversampling = nullptr;
        juce::AudioParameterInt* bands = nullptr;
        std::array<juce::AudioParameterFloat*, numCrossovers> crossovers {};
        std::array<BandParameters, maxBands> band {};
    };

    explicit FervoEngine (const Parameters& parameters);

    void prepare (double sampleRate, int maximumBlockSize);

    /** In place on up to two channels of main. firstBlock makes every smoother jump to its target
        and Quality and band-mode changes take effect without fades. */
    void process (juce::AudioBuffer<float>& main, bool firstBlock);

    void reset();

    /** The latency the parameters ask for (0 before the first prepare). */
    int latency() const noexcept;

    /** Called on the audio thread (or in prepare) with the latency of the band mode and Quality the
        engine now runs with, whenever either changes. */
    std::function<void (int samples)> onLatencyChange;

    double getSampleRate() const noexcept { return sampleRate.load(); }
    Crossovers getEffectiveCrossovers() const noexcept;

private:
    /** One band: its saturating voice, its oversampler and its host-rate buffer. */
    struct Band
    {
        explicit Band (const BandParameters& parameters)
            : channel (parameters)
        {
        }

        BandChannel channel;
        BandOversampler oversampler;
        juce::AudioBuffer<float> buffer;
    };

    int numBandsNow() const noexcept { return std::clamp (parameters.bands->get(), 1, maxBands); }
    bool isSoloed (int band) const noexcept { return parameters.band[(size_t) band].solo->get(); }
    int appliedLatency() const noexcept;
    int oversamplingLatency (int quality) const noexcept { return bands[0].oversampler.latency (quality); }

    void applySettings (int quality, bool singleBand, bool keepBandState);
    void applyQuality (int quality, bool keepBandState);
    void setBandMode (bool singleBand);
    void reportLatency();
    void clearResidual() noexcept;
    void processChunk (float* const* channels, int numChannels, int numSamples, bool firstBlock);
    void splitIntoBands (float* const* channels, int numChannels, int numSamples);
    void assignBands (const float* input, int channel, int start, int length, float weight, float gate) noexcept;
    void processBands (float* const* channels, int numChannels, int numSamples);
    void addResidual (float* const* channels, int numChannels, int numSamples, int start) noexcept;
    void applyGains (float* const* channels, int numChannels, int numSamples) noexcept;

    const Parameters parameters;

    std::atomic<double> sampleRate { 44100.0 };
    int maximumBlockSize = 512;
    std::atomic<int> splitterLatency { 0 };
    std::atomic<bool> prepared { false };
    int reportedLatency = -1;

    std::array<Band, maxBands> bands;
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

    JUCE_DECLARE_NON_COPYABLE (FervoEngine)
};
} // namespace fervo
