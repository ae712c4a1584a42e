#include "BandChannel.h"

#include <complex>

namespace fervo
{
namespace
{
struct ShelfCoefficients
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};

// A first-order high shelf around 3 kHz with unity gain at 0 Hz: its zero and pole move apart
// by the emphasis, bilinear-transformed.
ShelfCoefficients shelfCoefficients (double emphasisDb, double sampleRate)
{
    if (emphasisDb == 0.0)
        return {};

    const auto c = std::pow (10.0, emphasisDb / 40.0);
    const auto limit = 0.45 * sampleRate;
    const auto f = std::tan (curves::pi * std::min (3000.0 / c, limit) / sampleRate);
    const auto g = std::tan (curves::pi * std::min (3000.0 * c, limit) / sampleRate);
    return { (f + 1.0) * g / (f * (g + 1.0)), (f - 1.0) * g / (f * (g + 1.0)), (g - 1.0) / (g + 1.0) };
}

float deEmphasise (float b1, float a1, float inverseB0, float& x1, float& y1, float in) noexcept
{
    const auto out = (in + a1 * x1 - b1 * y1) * inverseB0;
    x1 = in;
    y1 = out;
    return out;
}

constexpr float sqrt2 = 1.41421356237f;
} // namespace

float emphasisGainAt (float emphasisDb, double hz, double sampleRate) noexcept
{
    const auto s = shelfCoefficients (emphasisDb, sampleRate);
    const auto z = std::polar (1.0, -2.0 * curves::pi * hz / sampleRate);
    return (float) std::abs ((s.b0 + s.b1 * z) / (1.0 + s.a1 * z));
}

BandChannel::BandChannel (const BandParameters& bandParameters)
    : parameters (bandParameters)
{
    style = readControls().style;
    currentStyleOffset = styleOffset (style);
}

BandChannel::Shelf BandChannel::makeShelf (float emphasisDb, double sampleRate) noexcept
{
    const auto s = shelfCoefficients (emphasisDb, sampleRate);
    return { (float) s.b0, (float) s.b1, (float) s.a1, (float) (1.0 / s.b0) };
}

BandChannel::Controls BandChannel::readControls() const noexcept
{
    Controls c;
    c.style = (SaturationStyle) parameters.style->getIndex();
    c.driveDb = parameters.drive->get();
    c.bias = parameters.bias->get() / 100.0f * 0.5f;
    c.mix = parameters.bandBypass->get() ? 0.0f : parameters.mix->get() / 100.0f;
    c.toneDb = parameters.tone->get() / 100.0f * 12.0f;
    c.emphasisDb = parameters.emphasis->get() / 100.0f * 12.0f;
    c.sag = parameters.sag->get() / 100.0f;
    return c;
}

float BandChannel::driveGainFor (SaturationStyle s) const noexcept
{
    return std::pow (10.0f, styleDriveDb (s, driveDb) / 20.0f);
}

void BandChannel::prepare (double processingRate, double hostSampleRate, bool autoGainOn, bool keepState)
{
    fs = processingRate;
    hostRate = hostSampleRate;
    oversampled = fs > 1.5 * hostRate;
    shaper.prepare (fs, oversampled);
    outputCompensation.clear();
    measurementCompensation.clear();

    const auto controls = readControls();
    driveDb = controls.driveDb;
    shaper.setDrive (driveDb);
    shaper.resetSecondOrderStates (controls.bias);

    shelf = {};
    emphasisMadeFor = 0.0f;
    if (! keepState)
    {
        clearFilters();
        clearSag();
    }
    loudness.prepare (fs, keepState);
    autoGain = autoGainOn;

    sagAttack = (float) (1.0 - std::exp (-1.0 / (0.003 * fs)));
    sagRelease = (float) (1.0 - std::exp (-1.0 / (0.15 * fs)));
    sagSecondStage = (float) (1.0 - std::exp (-1.0 / (0.005 * fs)));
    const auto g = std::tan (curves::pi * std::min (20.0, 0.49 * fs) / fs);
    const auto a1 = 1.0 / (1.0 + g * (g + std::sqrt (2.0)));
    sagA1 = (float) a1;
    sagA2 = (float) (g * a1);
    sagA3 = (float) (g * g * a1);
    dcBlockerR = (float) (1.0 - 10.0 * curves::pi / fs);

    rebuildTone (controls.toneDb);
    resetSmoothers (controls, autoGainOn);
    rebuildEmphasis (controls.emphasisDb);
    emphasisActive = controls.emphasisDb != 0.0f;
    sagActive = controls.sag > 0.0f;
}

void BandChannel::resetSmoothers (const Controls& controls, bool autoGainOn) noexcept
{
    const auto steps = (int) std::floor (0.03 * fs);
    const auto set = [steps] (auto& smoother, float value)
    {
        smoother.reset (steps);
        smoother.setCurrentAndTargetValue (value);
    };

    set (driveGain, driveGainFor (style));
    set (makeUp, autoGainOn ? staticFactorTarget : 1.0f);
    set (staticFactor, staticFactorTarget);
    set (bias, controls.bias);
    set (mix, controls.mix);
    set (tone, controls.toneDb);
    set (audible, 1.0f);
    set (emphasis, controls.emphasisDb);
    set (sag, controls.sag);

    driveGainNow = driveGain.getCurrentValue();
    makeUpNow = makeUp.getCurrentValue() * loudness.getCorrection();
    staticFactorNow = staticFactor.getCurrentValue();
    mixNow = mix.getCurrentValue();
    audibleNow = 1.0f;
    sagNow = sag.getCurrentValue();
}

void BandChannel::update (bool autoGainOn, bool isAudible, int oversamplingFactor, bool firstBlock) noexcept
{
    autoGain = autoGainOn;
    const auto controls = readControls();
    driveDb = controls.driveDb;
    shaper.setDrive (driveDb);

    const auto styleBefore = style;
    updateStyle (controls, oversamplingFactor, firstBlock);
    const auto styleChanged = style != styleBefore;
    currentStyleOffset = styleOffset (style);
    updateLoudness (controls);

    driveGain.setTargetValue (driveGainFor (style));
    bias.setTargetValue (controls.bias);
    makeUp.setTargetValue (autoGain ? staticFactorTarget : 1.0f);
    staticFactor.setTargetValue (staticFactorTarget);
    mix.setTargetValue (controls.mix);
    audible.setTargetValue (isAudible ? 1.0f : 0.0f);
    tone.setTargetValue (controls.toneDb);
    emphasis.setTargetValue (controls.emphasisDb);
    sag.setTargetValue (controls.sag);

    // The style fade covers the audible change, so the gains need no ramp of their own.
    if (styleChanged || firstBlock)
        for (auto* smoother : { &driveGain, &makeUp, &staticFactor })
            smoother->setCurrentAndTargetValue (smoother->getTargetValue());

    if (firstBlock)
    {
        for (auto* smoother : { &bias, &mix, &tone, &audible, &emphasis, &sag })
            smoother->setCurrentAndTargetValue (smoother->getTargetValue());

        if (reseedOnFirstBlock)
        {
            for (int s = 0; s < numSaturationStyles; ++s)
                shaper.resetStyleState ((SaturationStyle) s, controls.bias + styleOffset ((SaturationStyle) s));
            reseedOnFirstBlock = false;
        }
    }

    if (! tone.isSmoothing() && tone.getTargetValue() != toneMadeFor)
        rebuildTone (tone.getTargetValue());

    if (! emphasis.isSmoothing() && emphasis.getTargetValue() != emphasisMadeFor)
        rebuildEmphasis (emphasis.getTargetValue());
    emphasisActive = emphasis.isSmoothing() || emphasis.getCurrentValue() != 0.0f;

    sagActive = sag.isSmoothing() || sag.getTargetValue() > 0.0f;
    if (! sagActive)
        clearSag();
}

void BandChannel::updateStyle (const Controls& controls, int oversamplingFactor, bool firstBlock) noexcept
{
    if ((fadeRemaining > 0 && ! firstBlock) || controls.style == style)
        return;

    const auto currentBias = bias.getCurrentValue();
    if (firstBlock)
    {
        fadeRemaining = 0;
    }
    else
    {
        oldStyle = style;
        oldDriveGain = driveGain.getCurrentValue();
        oldBiasTotal = styleOffset (oldStyle) + currentBias + sagShift;
        oldDc = shaper.shapeStatic (oldStyle, oldBiasTotal);
        oldMakeUp = makeUp.getCurrentValue();
        fadeLength = std::max (1, (int) (0.02 * hostRate * oversamplingFactor));
        fadeRemaining = fadeLength;
    }

    style = controls.style;
    shaper.resetStyleState (style, styleOffset (style) + currentBias + sagShift);
    dcValid = false;
}

void BandChannel::updateLoudness (const Controls& controls) noexcept
{
    if (settingSeen && style == seenSetting.style && controls.driveDb == seenSetting.driveDb
        && controls.bias == seenSetting.bias && controls.emphasisDb == seenEmphasisDb)
        return;

    const auto m = controls.emphasisDb == 0.0f ? 1.0f : emphasisGainAt (controls.emphasisDb, 1000.0, fs);
    const BandLoudness::Setting setting { style, controls.driveDb, controls.bias, m, staticLoudnessFactor (style, controls.driveDb, controls.bias, m) };

    if (settingSeen)
    {
        loudness.predict (seenSetting, setting);
        if (controls.emphasisDb != seenEmphasisDb)
            loudness.openFastWindow();
    }

    seenSetting = setting;
    seenEmphasisDb = controls.emphasisDb;
    settingSeen = true;
    staticFactorTarget = setting.staticFactor;
}

void BandChannel::tick() noexcept
{
    tickInput();
    tickOutput();
}

void BandChannel::tickInput() noexcept
{
    driveGainNow = driveGain.getNextValue();
    biasTotal = bias.getNextValue() + currentStyleOffset;

    if (sagActive)
    {
        sagEnvelope1 += (sagPeak - sagEnvelope1) * (sagPeak > sagEnvelope1 ? sagAttack : sagRelease);
        sagEnvelope2 += (sagEnvelope1 - sagEnvelope2) * sagSecondStage;
        sagPeak = 0.0f;
        sagNow = sag.getNextValue();
        sagShift = sagNow * 0.4f * sagEnvelope2 / (sagEnvelope2 + 1.0f);
        biasTotal += sagShift;
    }

    if (emphasis.isSmoothing())
        rebuildEmphasis (emphasis.getNextValue());

    if (! dcValid || biasTotal != dcBiasTotal || driveDb != dcDriveDb || style != dcStyle)
    {
        dc = shaper.shapeStatic (style, biasTotal);
        dcBiasTotal = biasTotal;
        dcDriveDb = driveDb;
        dcStyle = style;
        dcValid = true;
    }
}

void BandChannel::tickOutput() noexcept
{
    makeUpNow = makeUp.getNextValue();
    staticFactorNow = staticFactor.getNextValue();
    correctionNow = loudness.tick (autoGain);
    makeUpNow *= correctionNow;
    mixNow = mix.getNextValue();
    audibleNow = audible.getNextValue();

    if (tone.isSmoothing())
        rebuildTone (tone.getNextValue());

    fadingNow = fadeRemaining > 0;
    if (fadingNow)
    {
        fadeWeight = 1.0f - (float) fadeRemaining / (float) fadeLength;
        --fadeRemaining;
        const auto from = CompensationFilter::weightsFor (oldStyle);
        const auto to = CompensationFilter::weightsFor (style);
        compensationWeights = { from.first + (to.first - from.first) * fadeWeight,
                                from.second + (to.second - from.second) * fadeWeight };
    }
    else
    {
        fadeWeight = 1.0f;
        compensationWeights = CompensationFilter::weightsFor (style);
    }
}

template <SaturationStyle S>
float BandChannel::processSample (int channel, float a) noexcept
{
    const auto p = preEmphasise (channel, a);
    const auto d = p * driveGainNow;
    if (sagActive)
        sagPeak = std::max (sagPeak, std::abs (d));

    const auto y = shaper.shapeAntialiased (S, channel, d + biasTotal, biasTotal);
    return finish<S, true> (channel, a, p, y - dc, sagNow);
}

float BandChannel::preEmphasise (int channel, float a) noexcept
{
    auto& c = channels[(size_t) channel];
    if (! emphasisActive)
    {
        c.preEmphasis = { a, a };
        return a;
    }

    const auto p = shelf.b0 * a + shelf.b1 * c.preEmphasis.x1 - shelf.a1 * c.preEmphasis.y1;
    c.preEmphasis = { a, p };
    return p;
}

template <SaturationStyle S, bool mayFade>
float BandChannel::finish (int channel, float a, float p, float y, float sagAmount) noexcept
{
    auto& c = channels[(size_t) channel];

    auto measured = y;
    if (emphasisActive)
        measured = deEmphasise (shelf.b1, shelf.a1, shelf.inverseB0, c.measurementDeEmphasis.x1, c.measurementDeEmphasis.y1, measured);
    else
        c.measurementDeEmphasis = { measured, measured };
    if (oversampled)
        measured = measurementCompensation.processBlend (channel, measured, CompensationFilter::weightsFor (S));
    loudness.accumulate (a, measured * staticFactorNow);

    auto o = y * makeUpNow;
    if (mayFade && fadingNow)
    {
        const auto old = (shaper.shapeAntialiased (oldStyle, channel, p * oldDriveGain + oldBiasTotal, oldBiasTotal) - oldDc) * oldMakeUp * correctionNow;
        o = fadeWeight * o + (1.0f - fadeWeight) * old;
    }

    if (emphasisActive)
        o = deEmphasise (shelf.b1, shelf.a1, shelf.inverseB0, c.deEmphasis.x1, c.deEmphasis.y1, o);
    else
        c.deEmphasis = { o, o };

    if (oversampled)
        o = outputCompensation.processBlend (channel, o, compensationWeights);

    auto u = o - c.dcBlocker.x1 + dcBlockerR * c.dcBlocker.y1;
    c.dcBlocker = { o, u };

    if (sagActive)
    {
        const auto w = u - c.sagIc2;
        const auto bp = sagA1 * c.sagIc1 + sagA2 * w;
        const auto lp = c.sagIc2 + sagA2 * c.sagIc1 + sagA3 * w;
        c.sagIc1 = 2.0f * bp - c.sagIc1;
        c.sagIc2 = 2.0f * lp - c.sagIc2;
        const auto hp = u - sqrt2 * bp - lp;
        u += sagAmount * (hp - u);
    }

    const auto v = (u - c.tone) * toneG;
    const auto low = v + c.tone;
    c.tone = low + v;
    const auto t = (u - low) * toneHighGain + low * toneLowGain;

    return ((t - a) * mixNow + a) * audibleNow;
}

template <SaturationStyle S>
void BandChannel::processBlock (float* const* channelData, int numChannels, int numSamples) noexcept
{
    if constexpr (S == SaturationStyle::crush)
    {
        // Crush has no antiderivatives to vectorise, and its dither is shared by the channels.
        for (int i = 0; i < numSamples; ++i)
        {
            tick();
            for (int ch = 0; ch < numChannels; ++ch)
                channelData[ch][i] = processSample<S> (ch, channelData[ch][i]);
        }
    }
    else
    {
        for (int start = 0; start < numSamples;)
        {
            // A sample at a time while the emphasis shelf changes every sample or a style fades,
            // since the later stages need the shelf and the fade of each sample.
            if (fadeRemaining > 0 || emphasis.isSmoothing())
            {
                processRun<S, true> (channelData, numChannels, start, 1);
                ++start;
                continue;
            }
            const auto length = std::min (StyleShaper::maxRun, numSamples - start);
            processRun<S, false> (channelData, numChannels, start, length);
            start += length;
        }
    }
}

template <SaturationStyle S, bool mayFade>
void BandChannel::processRun (float* const* channelData, int numChannels, int start, int length) noexcept
{
    // The curve's inputs depend only on the incoming samples and the controls, not on the curve's
    // outputs, so they are made for the whole run first, then the curve runs in vectors, then
    // the stages after it sample by sample.
    for (int i = 0; i < length; ++i)
    {
        tickInput();
        run.dc[(size_t) i] = dc;
        run.sag[(size_t) i] = sagNow;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto a = channelData[ch][start + i];
            run.a[(size_t) ch][(size_t) i] = a;
            const auto p = preEmphasise (ch, a);
            const auto d = p * driveGainNow;
            if (sagActive)
                sagPeak = std::max (sagPeak, std::abs (d));
            run.p[(size_t) ch][(size_t) i] = p;
            run.x[(size_t) ch][(size_t) i] = d + biasTotal;
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
        shaper.shapeRun (S, ch, run.x[(size_t) ch].data(), run.y[(size_t) ch].data(), length);

    // The stages after the curve write into the run's own buffer, which the compiler knows is
    // none of the filter states, so those can stay in registers.
    for (int i = 0; i < length; ++i)
    {
        tickOutput();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& y = run.y[(size_t) ch][(size_t) i];
            y = finish<S, mayFade> (ch, run.a[(size_t) ch][(size_t) i], run.p[(size_t) ch][(size_t) i], y - run.dc[(size_t) i], run.sag[(size_t) i]);
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
        std::copy_n (run.y[(size_t) ch].data(), length, channelData[ch] + start);
}

float BandChannel::process (int channel, float sample) noexcept
{
    switch (style)
    {
        case SaturationStyle::tube:
            return processSample<SaturationStyle::tube> (channel, sample);
        case SaturationStyle::tape:
            return processSample<SaturationStyle::tape> (channel, sample);
        case SaturationStyle::warm:
            return processSample<SaturationStyle::warm> (channel, sample);
        case SaturationStyle::clip:
            return processSample<SaturationStyle::clip> (channel, sample);
        case SaturationStyle::fold:
            return processSample<SaturationStyle::fold> (channel, sample);
        case SaturationStyle::rectify:
            return processSample<SaturationStyle::rectify> (channel, sample);
        case SaturationStyle::crush:
            return processSample<SaturationStyle::crush> (channel, sample);
    }
    return sample;
}

void BandChannel::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    // The style only changes between blocks, so the whole block runs one style's code.
    switch (style)
    {
        case SaturationStyle::tube:
            return processBlock<SaturationStyle::tube> (channelData, numChannels, numSamples);
        case SaturationStyle::tape:
            return processBlock<SaturationStyle::tape> (channelData, numChannels, numSamples);
        case SaturationStyle::warm:
            return processBlock<SaturationStyle::warm> (channelData, numChannels, numSamples);
        case SaturationStyle::clip:
            return processBlock<SaturationStyle::clip> (channelData, numChannels, numSamples);
        case SaturationStyle::fold:
            return processBlock<SaturationStyle::fold> (channelData, numChannels, numSamples);
        case SaturationStyle::rectify:
            return processBlock<SaturationStyle::rectify> (channelData, numChannels, numSamples);
        case SaturationStyle::crush:
            return processBlock<SaturationStyle::crush> (channelData, numChannels, numSamples);
    }
}

void BandChannel::reset() noexcept
{
    const auto controls = readControls();
    for (int s = 0; s < numSaturationStyles; ++s)
        shaper.resetStyleState ((SaturationStyle) s, controls.bias + styleOffset ((SaturationStyle) s));

    fadeRemaining = 0;
    fadingNow = false;
    style = controls.style;
    currentStyleOffset = styleOffset (style);
    reseedOnFirstBlock = true;

    clearFilters();
    clearSag();
    shaper.resetCrush();
    loudness.clear();
    settingSeen = false;
    dcValid = false;
}

void BandChannel::rebuildTone (float toneDb) noexcept
{
    const auto p = std::pow (10.0, toneDb / 40.0);
    const auto pivot = std::min (0.49 * fs, std::max (1.0, 900.0 * p));
    const auto g = std::tan (curves::pi * pivot / fs);
    toneG = (float) (g / (1.0 + g));
    toneHighGain = (float) p;
    toneLowGain = (float) (1.0 / p);
    toneMadeFor = toneDb;
}

void BandChannel::rebuildEmphasis (float emphasisDb) noexcept
{
    shelf = makeShelf (emphasisDb, fs);
    emphasisMadeFor = emphasisDb;
}

void BandChannel::clearFilters() noexcept
{
    channels = {};
    outputCompensation.clear();
    measurementCompensation.clear();
}

void BandChannel::clearSag() noexcept
{
    sagPeak = sagEnvelope1 = sagEnvelope2 = sagShift = 0.0f;
    for (auto& c : channels)
        c.sagIc1 = c.sagIc2 = 0.0f;
}
} // namespace fervo
