/*
 * Runs a band's audio through emphasis, drive and bias, the shaper, make-up gain, de-emphasis, DC
 * blocking, sag and tone, then mixes it with the dry input. Prepare sets rates and ramps, update
 * takes over the settings before a block, and process renders it. Controls advance once per sample
 * and are shared by all channels, while the filters keep state per channel. A style change outside
 * the first block is covered by a fade from the old style, and the loudness gathered on the way
 * feeds the make-up gain.
 */
#include "BandChannel.h"

namespace fervo
{
BandChannel::BandChannel (const BandParameters& bandParameters)
    : parameters (bandParameters)
{
    style = readBandSettings (parameters).style;
    currentStyleOffset = styleOffset (style);
}

float BandChannel::driveGainFor (SaturationStyle s) const noexcept
{
    return std::pow (10.0f, styleDriveDb (s, driveDb) / 20.0f);
}

// With keepState the filters, sag and loudness carry on, but the compensation filters are cleared
// either way. The smoothers are reset last because they read the drive and the loudness correction
// set up above.
void BandChannel::prepare (double processingRate, double hostSampleRate, bool autoGainOn, bool keepState)
{
    fs = processingRate;
    hostRate = hostSampleRate;
    // Half way between the plain and the doubled rate: with a 48 kHz host the border is 72 kHz, so
    // 96 kHz counts as oversampled and 48 kHz does not.
    oversampled = fs > 1.5 * hostRate;
    shaper.prepare (fs, oversampled);
    outputCompensation.clear();
    measurementCompensation.clear();

    const auto controls = readBandSettings (parameters);
    driveDb = controls.driveDb;
    shaper.setDrive (driveDb);
    shaper.resetSecondOrderStates (controls.bias);

    if (! keepState)
        clearStages();
    loudness.prepare (fs, keepState);
    autoGain = autoGainOn;

    // Ramps last 30 ms at the processing rate, 1440 steps at 48 kHz, so their duration stays the
    // same under oversampling.
    const auto rampLength = (int) std::floor (0.03 * fs);
    emphasis.prepare (fs, controls.emphasisDb, rampLength);
    sag.prepare (fs, controls.sag, rampLength);
    tone.prepare (fs, controls.toneDb, rampLength);
    dcBlocker.prepare (fs);
    resetSmoothers (controls, autoGainOn);
}

void BandChannel::resetSmoothers (const BandSettings& controls, bool autoGainOn) noexcept
{
    const auto rampLength = (int) std::floor (0.03 * fs);
    resetControl (driveGain, rampLength, driveGainFor (style));
    resetControl (makeUp, rampLength, autoGainOn ? staticFactorTarget : 1.0f);
    resetControl (staticFactor, rampLength, staticFactorTarget);
    resetControl (bias, rampLength, controls.bias);
    resetControl (mix, rampLength, controls.mix);
    resetControl (audible, rampLength, 1.0f);

    driveGainNow = driveGain.getCurrentValue();
    // The same product tickOutput forms, so the value is right before the first tick.
    makeUpNow = makeUp.getCurrentValue() * loudness.getCorrection();
    staticFactorNow = staticFactor.getCurrentValue();
    mixNow = mix.getCurrentValue();
    audibleNow = 1.0f;
}

void BandChannel::update (bool autoGainOn, bool isAudible, int oversamplingFactor, bool firstBlock) noexcept
{
    autoGain = autoGainOn;
    const auto controls = readBandSettings (parameters);
    driveDb = controls.driveDb;
    shaper.setDrive (driveDb);

    const auto styleBefore = style;
    // Must come before the controls get their new targets, because the fade records the drive,
    // bias and make-up that are sounding now. The offset, loudness and gains after it all depend
    // on the style it settles on.
    updateStyle (controls, oversamplingFactor, firstBlock);
    const auto styleChanged = style != styleBefore;
    currentStyleOffset = styleOffset (style);
    updateLoudness (controls);

    // The style fade covers the audible change, so the gains need no ramp of their own.
    const auto jumpGains = styleChanged || firstBlock;
    updateControl (driveGain, driveGainFor (style), jumpGains);
    updateControl (makeUp, autoGain ? staticFactorTarget : 1.0f, jumpGains);
    updateControl (staticFactor, staticFactorTarget, jumpGains);
    updateControl (bias, controls.bias, firstBlock);
    updateControl (mix, controls.mix, firstBlock);
    updateControl (audible, isAudible ? 1.0f : 0.0f, firstBlock);
    emphasis.update (controls.emphasisDb, firstBlock);
    sag.update (controls.sag, firstBlock);
    tone.update (controls.toneDb, firstBlock);

    // Settings may have moved between reset and the first block, so every style's shaper state is
    // seeded again at the bias now in force.
    if (firstBlock && reseedOnFirstBlock)
    {
        for (int s = 0; s < numSaturationStyles; ++s)
            shaper.resetStyleState ((SaturationStyle) s, controls.bias + styleOffset ((SaturationStyle) s));
        reseedOnFirstBlock = false;
    }
}

void BandChannel::updateStyle (const BandSettings& controls, int oversamplingFactor, bool firstBlock) noexcept
{
    // A style chosen during a fade waits: it still differs at a later update, which takes it up
    // once the fade is over. On a first block the running fade is dropped instead.
    if ((fade.isRunning() && ! firstBlock) || controls.style == style)
        return;

    const auto currentBias = bias.getCurrentValue();
    if (firstBlock)
    {
        fade.clear();
    }
    else
    {
        const auto oldBiasTotal = styleOffset (style) + currentBias + sag.getShift();
        // The make-up goes in without the loudness correction, which finish passes to the blend
        // afresh for each sample.
        fade.start ({ style, driveGain.getCurrentValue(), oldBiasTotal, shaper.shapeStatic (style, oldBiasTotal), makeUp.getCurrentValue() }, hostRate, oversamplingFactor);
    }

    style = controls.style;
    // Starts the new style at its own resting point, with the sag shift included, so its
    // anti-aliasing history does not begin with a jump.
    shaper.resetStyleState (style, styleOffset (style) + currentBias + sag.getShift());
    dcReference.clear();
}

void BandChannel::updateLoudness (const BandSettings& controls) noexcept
{
    // Exact comparison is enough, as the question is only whether anything changed. After a reset
    // settingSeen is false, which forces a new setting and skips the prediction from a stale one.
    if (settingSeen && style == seenSetting.style && controls.driveDb == seenSetting.driveDb
        && controls.bias == seenSetting.bias && controls.emphasisDb == seenEmphasisDb)
        return;

    const auto setting = loudnessSetting (style, controls, fs);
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

// For the sample-by-sample path: call once per sample, before process is called for each channel,
// or the ramps would run at a multiple of their speed.
void BandChannel::tick() noexcept
{
    tickInput();
    tickOutput();
}

void BandChannel::tickInput() noexcept
{
    driveGainNow = driveGain.getNextValue();
    biasTotal = bias.getNextValue() + currentStyleOffset;
    if (sag.isActive())
        biasTotal += sag.step();
    emphasis.step();
    // Comes after bias and sag are summed, so the resting output subtracted later belongs to the
    // very bias the sample is shaped with.
    dcReference.at (shaper, style, biasTotal, driveDb);
}

void BandChannel::tickOutput() noexcept
{
    makeUpNow = makeUp.getNextValue();
    staticFactorNow = staticFactor.getNextValue();
    // Kept apart from the make-up because the fading-out style has a make-up of its own to
    // correct.
    correctionNow = loudness.tick (autoGain);
    makeUpNow *= correctionNow;
    mixNow = mix.getNextValue();
    audibleNow = audible.getNextValue();
    tone.step();
    fade.step (style);
}

template <SaturationStyle S>
float BandChannel::processSample (int channel, float a) noexcept
{
    const auto p = emphasis.emphasise ((size_t) channel, a);
    // The bias is added after this gain, so turning up the drive does not scale the bias.
    const auto d = p * driveGainNow;
    if (sag.isActive())
        sag.measure (d);

    const auto y = shaper.shapeAntialiased (S, channel, d + biasTotal, biasTotal);
    return finish<S, true> (channel, a, p, y - dcReference.get());
}

// Takes the dry sample a, the emphasised p and the shaped y with its resting output removed. Two
// paths leave y, one for measuring and one for output, each with its own de-emphasis state and
// compensation filter because they carry different signals.
template <SaturationStyle S, bool mayFade>
float BandChannel::finish (int channel, float a, float p, float y) noexcept
{
    const auto c = (size_t) channel;
    auto& states = emphasis.channel (c);

    auto measured = emphasis.deEmphasise (y, states.measurement);
    if (oversampled)
        measured = measurementCompensation.processBlend (channel, measured, CompensationFilter::weightsFor (S));
    // Only the static factor is applied here. With the running correction included, the
    // measurement would react to its own result.
    loudness.accumulate (a, measured * staticFactorNow);

    auto o = y * makeUpNow;
    // The blend is given p and not the driven sample, since the old style has its own recorded
    // drive.
    if (mayFade && fade.isFading())
        o = fade.blend (shaper, channel, o, p, correctionNow);

    o = emphasis.deEmphasise (o, states.output);
    if (oversampled)
        o = outputCompensation.processBlend (channel, o, fade.getWeights());

    auto u = dcBlocker.process (c, o);
    if (sag.isActive())
        u = sag.process (c, u);
    const auto t = tone.process (c, u);

    // Mix 0 returns a and mix 1 returns t; with a = 0.2, t = 1 and mix 0.25 the result is 0.4.
    return ((t - a) * mixNow + a) * audibleNow;
}

// The condition is tested again after every step, so a fade with 40 samples left in a block of 300
// takes 40 single steps and the other 260 go in runs, unless emphasis is still ramping.
template <SaturationStyle S>
void BandChannel::processBlock (float* const* channelData, int numChannels, int numSamples) noexcept
{
    for (int start = 0; start < numSamples;)
    {
        if (fade.isRunning() || emphasis.isRamping())
        {
            processFadingSample<S> (channelData, numChannels, start);
            ++start;
            continue;
        }
        const auto length = std::min (StyleShaper::maxRun, numSamples - start);
        processRun (channelData, numChannels, start, length);
        start += length;
    }
}

// Does tickInput, shapes all channels, then does tickOutput, so every channel sees the same
// control values. Slot 0 of the run buffers holds the sample between the passes.
template <SaturationStyle S>
void BandChannel::processFadingSample (float* const* channelData, int numChannels, int index) noexcept
{
    tickInput();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = (size_t) ch;
        const auto a = channelData[ch][index];
        const auto p = emphasis.emphasise (c, a);
        const auto d = p * driveGainNow;
        if (sag.isActive())
            sag.measure (d);
        run.a[c][0] = a;
        run.p[c][0] = p;
        run.x[c][0] = d + biasTotal;
    }

    for (int ch = 0; ch < numChannels; ++ch)
        run.y[(size_t) ch][0] = shaper.shapeAntialiased (S, ch, run.x[(size_t) ch][0], biasTotal);

    tickOutput();
    for (int ch = 0; ch < numChannels; ++ch)
        channelData[ch][index] = finish<S, true> (ch, run.a[(size_t) ch][0], run.p[(size_t) ch][0], run.y[(size_t) ch][0] - dcReference.get());
}

float BandChannel::process (int channel, float sample) noexcept
{
    auto out = sample;
    withStyle (style, [&]<SaturationStyle S>
               { out = processSample<S> (channel, sample); });
    return out;
}

void BandChannel::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    // The style only changes between blocks, so the whole block runs one style's code.
    withStyle (style, [&]<SaturationStyle S>
               { processBlock<S> (channelData, numChannels, numSamples); });
}

// Takes over the chosen style at once, without a fade. Each style's shaper is seeded at its own
// resting point, so whichever is selected later starts settled.
void BandChannel::reset() noexcept
{
    const auto controls = readBandSettings (parameters);
    for (int s = 0; s < numSaturationStyles; ++s)
        shaper.resetStyleState ((SaturationStyle) s, controls.bias + styleOffset ((SaturationStyle) s));

    fade.clear();
    style = controls.style;
    currentStyleOffset = styleOffset (style);
    reseedOnFirstBlock = true;

    clearStages();
    shaper.resetCrush();
    loudness.clear();
    settingSeen = false;
    dcReference.clear();
}

// Shared by reset and by prepare without keepState. Shaper, fade and loudness are left out, as
// each caller treats them differently.
void BandChannel::clearStages() noexcept
{
    emphasis.clear();
    outputCompensation.clear();
    measurementCompensation.clear();
    dcBlocker.clear();
    sag.clear();
    tone.clear();
}
} // namespace fervo
