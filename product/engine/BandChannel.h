#pragma once

#include "BandLoudness.h"
#include "CompensationFilter.h"
#include "FervoParameters.h"
#include "StyleShaper.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace fervo
{
/** The gain of the emphasis shelf of emphasisDb at hz, for a band running at sampleRate. Any thread. */
float emphasisGainAt (float emphasisDb, double hz, double sampleRate) noexcept;

/** The saturating voice of one band, run on the band's oversampled signal for up to two channels:
    pre-emphasis, drive, sag, the anti-aliased style curve less its DC, loudness make-up,
    de-emphasis, the style's compensation filter, a DC blocker, the sag high-pass, the tone tilt,
    the dry/wet mix and the solo gate. Every control reaches the signal through a smoother.

    prepare() runs on the thread that prepares the engine; everything else is audio thread only and
    allocates nothing. */
class BandChannel
{
public:
    explicit BandChannel (const BandParameters& parameters);

    /** Called whenever the sample rate or the Quality changes. keepState keeps the filter, sag and
        loudness states (a Quality change in a running engine). */
    void prepare (double processingRate, double hostRate, bool autoGainOn, bool keepState);

    /** Once per block, before the samples. audible is false while another band is soloed;
        firstBlock makes every smoother jump to its target and a style change switch at once. */
    void update (bool autoGainOn, bool audible, int oversamplingFactor, bool firstBlock) noexcept;

    /** Once per processing-rate sample, before the channels of that sample. */
    void tick() noexcept;

    /** One sample of one channel (0 or 1), after tick(); channel 0 first. */
    float process (int channel, float sample) noexcept;

    /** Ticks and processes every sample of a block of one or two channels in place. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Clears every filter and envelope, cancels a style fade and forgets the cached settings. */
    void reset() noexcept;

    SaturationStyle getStyle() const noexcept { return style; }
    bool isStyleFading() const noexcept { return fadeRemaining > 0; }
    /** The make-up applied to the curve's output at the last tick, dynamic correction included. */
    float getMakeUpGain() const noexcept { return makeUpNow; }
    float getStaticLoudnessFactor() const noexcept { return staticFactorTarget; }

private:
    using Linear = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Multiplicative = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    struct Shelf
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f, inverseB0 = 1.0f;
    };

    struct FirstOrderState
    {
        float x1 = 0.0f, y1 = 0.0f;
    };

    struct ChannelState
    {
        FirstOrderState preEmphasis, deEmphasis, measurementDeEmphasis, dcBlocker;
        float sagIc1 = 0.0f, sagIc2 = 0.0f;
        float tone = 0.0f;
    };

    /** The parameter values one block works with. */
    struct Controls
    {
        SaturationStyle style = SaturationStyle::tube;
        float driveDb = 0.0f;
        float bias = 0.0f;
        float mix = 1.0f;
        float toneDb = 0.0f;
        float emphasisDb = 0.0f;
        float sag = 0.0f;
    };

    template <SaturationStyle S>
    float processSample (int channel, float sample) noexcept;
    template <SaturationStyle S>
    void processBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    /** A single sample while a style fades or the emphasis shelf moves: the later stages then
        need the shelf and the fade of each sample. */
    template <SaturationStyle S>
    void processFadingSample (float* const* channels, int numChannels, int index) noexcept;
    /** A run of up to maxRun samples with no fade and a steady shelf, stage by stage over the
        whole run. */
    template <SaturationStyle S>
    void processRun (float* const* channels, int numChannels, int start, int length) noexcept;
    void makeCurveInputs (float* const* channels, int numChannels, int start, int length) noexcept;
    void makeOutputControls (int length) noexcept;
    /** The curve's output less the DC reference, and the measurement path to the loudness. */
    template <int numChannels, bool emphasis, CompensationFilter::Kind compensation>
    void measureRun (int length) noexcept;
    /** The loudness ticks, the make-up and everything after it. */
    template <int numChannels, bool emphasis, CompensationFilter::Kind compensation, bool sagging>
    void finishRun (float* const* channels, int start, int length) noexcept;
    /** The control steps of one sample before the curve (drive, bias, sag, emphasis, DC reference)
        and after it (make-up, loudness, mix, solo gate, tone, style fade). */
    void tickInput() noexcept;
    void tickOutput() noexcept;
    float preEmphasise (int channel, float a) noexcept;
    /** The stages after the curve: y is the curve's output less the DC reference, p the
        pre-emphasised input (for a fading style), a the incoming sample. */
    template <SaturationStyle S, bool mayFade>
    float finish (int channel, float a, float p, float y, float sagAmount) noexcept;

    static Shelf makeShelf (float emphasisDb, double sampleRate) noexcept;
    Controls readControls() const noexcept;
    float driveGainFor (SaturationStyle s) const noexcept;
    void resetSmoothers (const Controls& controls, bool autoGainOn) noexcept;
    void updateStyle (const Controls& controls, int oversamplingFactor, bool firstBlock) noexcept;
    void updateLoudness (const Controls& controls) noexcept;
    void rebuildTone (float toneDb) noexcept;
    void rebuildEmphasis (float emphasisDb) noexcept;
    void clearFilters() noexcept;
    void clearSag() noexcept;

    const BandParameters& parameters;

    double fs = 44100.0, hostRate = 44100.0;
    bool oversampled = false;

    StyleShaper shaper;
    CompensationFilter outputCompensation, measurementCompensation;
    BandLoudness loudness;
    std::array<ChannelState, 2> channels {};

    Multiplicative driveGain, makeUp, staticFactor;
    Linear bias, mix, tone, audible, emphasis, sag;

    // The style, its cross-fade and the DC reference.
    SaturationStyle style = SaturationStyle::tube;
    SaturationStyle oldStyle = SaturationStyle::tube;
    int fadeLength = 1, fadeRemaining = 0;
    float oldDriveGain = 1.0f, oldBiasTotal = 0.0f, oldDc = 0.0f, oldMakeUp = 1.0f;
    bool reseedOnFirstBlock = true;
    float dc = 0.0f, dcBiasTotal = 0.0f, dcDriveDb = 0.0f;
    SaturationStyle dcStyle = SaturationStyle::tube;
    float currentStyleOffset = 0.0f;
    bool dcValid = false;

    // Loudness: the setting last seen and its static factor.
    bool settingSeen = false;
    BandLoudness::Setting seenSetting;
    float seenEmphasisDb = 0.0f;
    float staticFactorTarget = 1.0f;
    bool autoGain = true;

    // Emphasis, sag, tone and DC blocker.
    Shelf shelf;
    float emphasisMadeFor = 0.0f;
    bool emphasisActive = false;
    bool sagActive = false;
    float sagPeak = 0.0f, sagEnvelope1 = 0.0f, sagEnvelope2 = 0.0f, sagShift = 0.0f;
    float sagAttack = 0.0f, sagRelease = 0.0f, sagSecondStage = 0.0f;
    float sagA1 = 0.0f, sagA2 = 0.0f, sagA3 = 0.0f;
    float toneMadeFor = 0.0f, toneG = 0.0f, toneHighGain = 1.0f, toneLowGain = 1.0f;
    float dcBlockerR = 0.999f;
    float driveDb = 0.0f;

    // The per-sample control values, set by tick().
    float driveGainNow = 1.0f, biasTotal = 0.0f, makeUpNow = 1.0f, staticFactorNow = 1.0f;
    float correctionNow = 1.0f, mixNow = 1.0f, audibleNow = 1.0f, sagNow = 0.0f;
    bool fadingNow = false;
    float fadeWeight = 1.0f;
    CompensationFilter::Weights compensationWeights;

    /** One run's curve inputs and outputs and the per-sample controls the later stages need. */
    struct Run
    {
        using Samples = std::array<float, StyleShaper::maxRun>;
        std::array<Samples, 2> a {}, p {}, x {}, y {}, measured {};
        Samples dc {}, sag {}, driveGain {}, biasTotal {};
        Samples makeUp {}, staticFactor {}, mix {}, audible {}, toneG {}, toneHigh {}, toneLow {};
        /** A filter chain's samples after the two before the run. */
        std::array<std::array<float, StyleShaper::maxRun + 2>, 2> chain {};
    };
    Run run;

    JUCE_DECLARE_NON_COPYABLE (BandChannel)
};
} // namespace fervo
