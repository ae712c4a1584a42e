#pragma once

#include "BandLoudness.h"
#include "BandSettings.h"
#include "CompensationFilter.h"
#include "DcBlocker.h"
#include "DcReference.h"
#include "EmphasisShelf.h"
#include "Sag.h"
#include "StyleFade.h"
#include "StyleShaper.h"
#include "ToneTilt.h"

namespace fervo
{
/** The saturating voice of one band, run on the band's oversampled signal for up to two channels:
    pre-emphasis, drive, sag, the anti-aliased style curve less its DC, loudness make-up,
    de-emphasis, the style's compensation filter, a DC blocker, the sag high-pass, the tone tilt,
    the dry/wet mix and the solo gate. Every control reaches the signal through a smoother.

    A coordinator over its stages, each with its own prepare, clear and step: their filters are
    written once for one channel or both side by side, so that the per-sample path here and the
    run path (BandChannelRun.cpp) give the same samples.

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
    bool isStyleFading() const noexcept { return fade.isRunning(); }
    /** The make-up applied to the curve's output at the last tick, dynamic correction included. */
    float getMakeUpGain() const noexcept { return makeUpNow; }
    float getStaticLoudnessFactor() const noexcept { return staticFactorTarget; }

private:
    using Multiplicative = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    template <SaturationStyle S>
    float processSample (int channel, float sample) noexcept;
    template <SaturationStyle S>
    void processBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    /** A single sample while a style fades or the emphasis shelf moves: the later stages then
        need the shelf and the fade of each sample. */
    template <SaturationStyle S>
    void processFadingSample (float* const* channels, int numChannels, int index) noexcept;
    /** The control steps of one sample before the curve (drive, bias, sag, emphasis, DC reference)
        and after it (make-up, loudness, mix, solo gate, tone, style fade). */
    void tickInput() noexcept;
    void tickOutput() noexcept;
    /** The stages after the curve: y is the curve's output less the DC reference, p the
        pre-emphasised input (for a fading style), a the incoming sample. */
    template <SaturationStyle S, bool mayFade>
    float finish (int channel, float a, float p, float y) noexcept;

    /** The run path (BandChannelRun.cpp): a run of up to maxRun samples with no fade and a steady
        shelf, stage by stage over the whole run. */
    void processRun (float* const* channels, int numChannels, int start, int length) noexcept;
    void makeCurveInputs (float* const* channels, int numChannels, int start, int length) noexcept;
    void makeOutputControls (int length) noexcept;
    /** The curve's output less the DC reference, and the measurement path to the loudness. */
    template <int numChannels, bool emphasisOn, CompensationFilter::Kind compensation>
    void measureRun (int length) noexcept;
    /** The loudness ticks, the make-up and everything after it. */
    template <int numChannels, bool emphasisOn, CompensationFilter::Kind compensation, bool sagging>
    void finishRun (float* const* channels, int start, int length) noexcept;

    float driveGainFor (SaturationStyle s) const noexcept;
    void resetSmoothers (const BandSettings& controls, bool autoGainOn) noexcept;
    void updateStyle (const BandSettings& controls, int oversamplingFactor, bool firstBlock) noexcept;
    void updateLoudness (const BandSettings& controls) noexcept;
    void clearStages() noexcept;

    const BandParameters& parameters;

    double fs = 44100.0, hostRate = 44100.0;
    bool oversampled = false;

    StyleShaper shaper;
    EmphasisShelf emphasis;
    Sag sag;
    StyleFade fade;
    DcReference dcReference;
    CompensationFilter outputCompensation, measurementCompensation;
    DcBlocker dcBlocker;
    ToneTilt tone;
    BandLoudness loudness;

    Multiplicative driveGain, makeUp, staticFactor;
    LinearSmoother bias, mix, audible;

    SaturationStyle style = SaturationStyle::tube;
    float currentStyleOffset = 0.0f;
    float driveDb = 0.0f;
    bool reseedOnFirstBlock = true;
    bool autoGain = true;

    // Loudness: the setting last seen and its static factor.
    bool settingSeen = false;
    BandLoudness::Setting seenSetting;
    float seenEmphasisDb = 0.0f;
    float staticFactorTarget = 1.0f;

    // The per-sample control values, set by tick().
    float driveGainNow = 1.0f, biasTotal = 0.0f, makeUpNow = 1.0f, staticFactorNow = 1.0f;
    float correctionNow = 1.0f, mixNow = 1.0f, audibleNow = 1.0f;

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
