/*
 * Saturates one band: a pre-emphasis shelf, the driven curve, make-up gain, the shelf's inverse,
 * DC blocking, sag and tone, then the mix with the dry signal. update() comes before the audio of
 * a block; it reads the parameters, sets the ramp targets and starts style fades. Audio then goes
 * either through tick() and one process() call per channel for each sample, or through the block
 * process(), which works in runs and drops to single samples during a style fade or emphasis ramp.
 * Both paths share the filter states, ramps and loudness meter, so their operations must stay in
 * the same order.
 */
#include "BandChannel.h"

#include <complex>

namespace fervo
{
namespace
{
struct ShelfCoefficients
{
    // The defaults describe a filter that passes its input unchanged, which is what 0 dB of
    // emphasis returns.
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
};

// A first-order high shelf around 3 kHz with unity gain at 0 Hz: its zero and pole move apart
// by the emphasis, bilinear-transformed.
ShelfCoefficients shelfCoefficients (double emphasisDb, double sampleRate)
{
    // At 0 dB the formulas below would put the zero and the pole on the same spot; returning the
    // plain pass-through avoids running a filter that cancels itself.
    if (emphasisDb == 0.0)
        return {};

    // Half the emphasis in dB moves each corner. For +12 dB, c is about 1.995, so the zero sits
    // near 1504 Hz and the pole near 5986 Hz, and their ratio of about 3.98 is the 12 dB of lift.
    // A negative value swaps the two corners and gives a cut.
    const auto c = std::pow (10.0, emphasisDb / 40.0);
    // The tangent goes to infinity at half the sample rate, so both corners stop at 0.45 of it. At
    // 8 kHz, the +12 dB pole is held at 3600 Hz instead of 5986 Hz.
    const auto limit = 0.45 * sampleRate;
    const auto f = std::tan (curves::pi * std::min (3000.0 / c, limit) / sampleRate);
    const auto g = std::tan (curves::pi * std::min (3000.0 * c, limit) / sampleRate);
    // With these terms b0 + b1 equals 1 + a1, which fixes the gain at 0 Hz to one, while the gain
    // at half the sample rate is g / f.
    return { (f + 1.0) * g / (f * (g + 1.0)), (f - 1.0) * g / (f * (g + 1.0)), (g - 1.0) / (g + 1.0) };
}

// Solves the shelf's difference equation for its input, so it undoes preEmphasise() as long as
// both use the same coefficients. x1 is the previous value going in and y1 the previous one coming
// out. The shelf's zero becomes the pole here; it lies inside the unit circle because f is
// positive, so the recursion is stable.
float deEmphasise (float b1, float a1, float inverseB0, float& x1, float& y1, float in) noexcept
{
    const auto out = (in + a1 * x1 - b1 * y1) * inverseB0;
    x1 = in;
    y1 = out;
    return out;
}

// The damping of the sag's high-pass. prepare() builds sagA1 with the same square root of two, so
// the two must change together.
constexpr float sqrt2 = 1.41421356237f;

/** The last stages after the make-up for one channel (float) or both side by side: the sag's
    high-pass blended in when it sags, then the tone tilt. The per-sample path and the run path
    share it, so both give the same samples. */
template <typename T>
T sagThenTone (T u, T& sagIc1, T& sagIc2, T& tone, float sagA1, float sagA2, float sagA3, bool sagging, float sagAmount, float toneG, float toneHigh, float toneLow) noexcept
{
    if (sagging)
    {
        // A two-pole state-variable filter with trapezoidal integrators. sagA1 to sagA3 already
        // contain the solved feedback loop, so the band-pass and low-pass follow from the two
        // integrator states and this input without an extra sample of delay.
        const T w = u - sagIc2;
        const T bp = sagA1 * sagIc1 + sagA2 * w;
        const T lp = sagIc2 + sagA2 * sagIc1 + sagA3 * w;
        sagIc1 = 2.0f * bp - sagIc1;
        sagIc2 = 2.0f * lp - sagIc2;
        // Taking the damped band-pass and the low-pass away from the input leaves the high-pass.
        // An amount of 0 then leaves u as it was and an amount of 1 replaces it with the
        // high-pass.
        const T hp = u - sqrt2 * bp - lp;
        u += sagAmount * (hp - u);
    }

    // A one-pole low-pass splits the signal into low and the rest, and each part gets its own
    // gain. With both gains at 1 the parts add up to the input again, so a tone of 0 dB is
    // neutral.
    const T v = (u - tone) * toneG;
    const T low = v + tone;
    tone = low + v;
    return (u - low) * toneHigh + low * toneLow;
}
} // namespace

float emphasisGainAt (float emphasisDb, double hz, double sampleRate) noexcept
{
    const auto s = shelfCoefficients (emphasisDb, sampleRate);
    // This is one sample of delay at the given frequency, the inverse of the usual z, so the
    // coefficients multiply it directly.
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
    // The division is done once here, so the inverse filter only multiplies for each sample.
    return { (float) s.b0, (float) s.b1, (float) s.a1, (float) (1.0 / s.b0) };
}

// Turns the percentage parameters into the units used below: 100 becomes a bias of 0.5, 12 dB of
// tone or emphasis, and a sag or mix of 1.
BandChannel::Controls BandChannel::readControls() const noexcept
{
    Controls c;
    c.style = (SaturationStyle) parameters.style->getIndex();
    c.driveDb = parameters.drive->get();
    c.bias = parameters.bias->get() / 100.0f * 0.5f;
    // A bypassed band is a mix of 0, so bypassing uses the mix ramp instead of a jump, and the wet
    // path keeps running with its states current.
    c.mix = parameters.bandBypass->get() ? 0.0f : parameters.mix->get() / 100.0f;
    c.toneDb = parameters.tone->get() / 100.0f * 12.0f;
    c.emphasisDb = parameters.emphasis->get() / 100.0f * 12.0f;
    c.sag = parameters.sag->get() / 100.0f;
    return c;
}

// Reads the driveDb member, not the parameter, so callers store the new drive before asking for
// the gain.
float BandChannel::driveGainFor (SaturationStyle s) const noexcept
{
    return std::pow (10.0f, styleDriveDb (s, driveDb) / 20.0f);
}

// Sets everything that depends on the rates. With keepState the channel filters, the sag and,
// through its own argument, the loudness are not cleared here, but the two compensation filters
// are cleared either way.
void BandChannel::prepare (double processingRate, double hostSampleRate, bool autoGainOn, bool keepState)
{
    fs = processingRate;
    hostRate = hostSampleRate;
    // The factor of 1.5 separates running at the host rate from running at twice the rate or more:
    // at a 48 kHz host, 96 kHz counts as oversampled and 48 kHz does not. The compensation filters
    // only run when this is set.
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

    // One-pole coefficients for time constants of 3 ms up and 150 ms down, followed by a second
    // stage of 5 ms that rounds the corners of the envelope.
    sagAttack = (float) (1.0 - std::exp (-1.0 / (0.003 * fs)));
    sagRelease = (float) (1.0 - std::exp (-1.0 / (0.15 * fs)));
    sagSecondStage = (float) (1.0 - std::exp (-1.0 / (0.005 * fs)));
    // The sag's high-pass sits at 20 Hz. The cap at 0.49 of the rate keeps the tangent finite at
    // very low rates.
    const auto g = std::tan (curves::pi * std::min (20.0, 0.49 * fs) / fs);
    const auto a1 = 1.0 / (1.0 + g * (g + std::sqrt (2.0)));
    sagA1 = (float) a1;
    sagA2 = (float) (g * a1);
    sagA3 = (float) (g * g * a1);
    // This puts the DC blocker's corner near 5 Hz. At 48 kHz the value is about 0.99935.
    dcBlockerR = (float) (1.0 - 10.0 * curves::pi / fs);

    rebuildTone (controls.toneDb);
    // Must follow loudness.prepare(), because the current make-up is multiplied by the correction
    // read from it, and must follow the assignment of driveDb, which the drive gain depends on.
    resetSmoothers (controls, autoGainOn);
    rebuildEmphasis (controls.emphasisDb);
    emphasisActive = controls.emphasisDb != 0.0f;
    sagActive = controls.sag > 0.0f;
}

void BandChannel::resetSmoothers (const Controls& controls, bool autoGainOn) noexcept
{
    // Each ramp lasts 30 ms at the processing rate, about 2880 steps at 96 kHz. One step is taken
    // per processed sample, not per host sample.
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

    // The per-sample values are filled too, so that they are valid before the first tick.
    driveGainNow = driveGain.getCurrentValue();
    makeUpNow = makeUp.getCurrentValue() * loudness.getCorrection();
    staticFactorNow = staticFactor.getCurrentValue();
    mixNow = mix.getCurrentValue();
    audibleNow = 1.0f;
    sagNow = sag.getCurrentValue();
}

// Moves the channel to the current parameters once per block. The order matters: the drive is
// stored first, then the style is settled, then the loudness factor is worked out for that style,
// and only then are the ramp targets set from the results.
void BandChannel::update (bool autoGainOn, bool isAudible, int oversamplingFactor, bool firstBlock) noexcept
{
    autoGain = autoGainOn;
    const auto controls = readControls();
    driveDb = controls.driveDb;
    shaper.setDrive (driveDb);

    const auto styleBefore = style;
    // Runs before any target is set, because a starting fade copies the current drive gain and
    // make-up of the outgoing style, which are snapped to the new style's values further down.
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
        // The first block has nothing to ramp from, so these jump to their targets as well.
        for (auto* smoother : { &bias, &mix, &tone, &audible, &emphasis, &sag })
            smoother->setCurrentAndTargetValue (smoother->getTargetValue());

        if (reseedOnFirstBlock)
        {
            // After reset() each style's history is seeded once more with the bias read for this
            // block, so the curves start from rest at the operating point that is really used.
            for (int s = 0; s < numSaturationStyles; ++s)
                shaper.resetStyleState ((SaturationStyle) s, controls.bias + styleOffset ((SaturationStyle) s));
            reseedOnFirstBlock = false;
        }
    }

    // The tick and run code only rebuild the tone while it ramps, so a value that was snapped has
    // to be turned into coefficients here. The emphasis below follows the same rule.
    if (! tone.isSmoothing() && tone.getTargetValue() != toneMadeFor)
        rebuildTone (tone.getTargetValue());

    if (! emphasis.isSmoothing() && emphasis.getTargetValue() != emphasisMadeFor)
        rebuildEmphasis (emphasis.getTargetValue());
    // Stays set during a ramp down to 0 dB, so the shelf is not switched off while it still shapes
    // the signal.
    emphasisActive = emphasis.isSmoothing() || emphasis.getCurrentValue() != 0.0f;

    sagActive = sag.isSmoothing() || sag.getTargetValue() > 0.0f;
    // Clearing while the sag is off makes its next use start from an empty envelope, and takes the
    // old shift out of sagShift, which updateStyle() adds to the bias.
    if (! sagActive)
        clearSag();
}

void BandChannel::updateStyle (const Controls& controls, int oversamplingFactor, bool firstBlock) noexcept
{
    // Only one outgoing style can be held, so a change during a fade waits. The parameter still
    // differs from style, so the first update() after the fade picks it up.
    if ((fadeRemaining > 0 && ! firstBlock) || controls.style == style)
        return;

    const auto currentBias = bias.getCurrentValue();
    if (firstBlock)
    {
        fadeRemaining = 0;
    }
    else
    {
        // The outgoing style is frozen at its current gain, operating point and make-up. finish()
        // keeps feeding it the live input with these values until the fade ends.
        oldStyle = style;
        oldDriveGain = driveGain.getCurrentValue();
        oldBiasTotal = styleOffset (oldStyle) + currentBias + sagShift;
        oldDc = shaper.shapeStatic (oldStyle, oldBiasTotal);
        oldMakeUp = makeUp.getCurrentValue();
        // 20 ms in processed samples: a 48 kHz host with a factor of 2 gives 1920. The minimum of
        // 1 avoids a division by zero in the fade weight.
        fadeLength = std::max (1, (int) (0.02 * hostRate * oversamplingFactor));
        fadeRemaining = fadeLength;
    }

    style = controls.style;
    // Starts the incoming curve as if it had rested at the present operating point, so its
    // anti-aliasing history does not hold values from its last use.
    shaper.resetStyleState (style, styleOffset (style) + currentBias + sagShift);
    dcValid = false;
}

// Works out the static loudness factor again only when a setting that affects it has changed. It
// compares with style and not controls.style, so a style change that waits for a fade is counted
// when it takes effect.
void BandChannel::updateLoudness (const Controls& controls) noexcept
{
    if (settingSeen && style == seenSetting.style && controls.driveDb == seenSetting.driveDb
        && controls.bias == seenSetting.bias && controls.emphasisDb == seenEmphasisDb)
        return;

    // The shelf's gain at 1 kHz stands for the emphasis in the static factor; without emphasis it
    // is exactly 1.
    const auto m = controls.emphasisDb == 0.0f ? 1.0f : emphasisGainAt (controls.emphasisDb, 1000.0, fs);
    const BandLoudness::Setting setting { style, controls.driveDb, controls.bias, m, staticLoudnessFactor (style, controls.driveDb, controls.bias, m) };

    // A prediction needs an earlier setting to start from. After reset() there is none, so the
    // first setting is just stored.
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

// Advances the shared controls by one sample. It goes once before the process() calls of that
// sample, however many channels there are; calling it per channel would run the ramps and
// envelopes too fast.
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
        // sagPeak still holds the loudest driven level of the previous sample over the channels.
        // It is used and then zeroed, so processSample() can collect the peak of the present
        // sample for the next tick.
        sagEnvelope1 += (sagPeak - sagEnvelope1) * (sagPeak > sagEnvelope1 ? sagAttack : sagRelease);
        sagEnvelope2 += (sagEnvelope1 - sagEnvelope2) * sagSecondStage;
        sagPeak = 0.0f;
        sagNow = sag.getNextValue();
        // The shift levels off as the envelope grows. At full sag an envelope of 1 gives 0.2 and
        // no level reaches beyond 0.4.
        sagShift = sagNow * 0.4f * sagEnvelope2 / (sagEnvelope2 + 1.0f);
        biasTotal += sagShift;
    }

    if (emphasis.isSmoothing())
        rebuildEmphasis (emphasis.getNextValue());

    // dc is the curve's output for silence at this operating point, and is taken off the output
    // later. It is kept until one of its inputs changes, because evaluating the curve for every
    // sample would be wasted work with steady controls.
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
    // The loudness moves on before this sample is accumulated, so the correction depends on
    // earlier samples only. finishRun() keeps the same order.
    correctionNow = loudness.tick (autoGain);
    makeUpNow *= correctionNow;
    mixNow = mix.getNextValue();
    audibleNow = audible.getNextValue();

    if (tone.isSmoothing())
        rebuildTone (tone.getNextValue());

    fadingNow = fadeRemaining > 0;
    if (fadingNow)
    {
        // The weight starts at 0, all old style, and the last fading sample has 1 - 1 /
        // fadeLength. With a length of 1920 that is about 0.9995, and the next sample runs the new
        // style alone.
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
    // The level is taken before the bias is added, otherwise the shift caused by the sag would
    // feed its own envelope.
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
        // While the shelf is off its history follows the signal. As its gain at 0 Hz is one, equal
        // input and output is its resting state, so switching it on starts without a jump from
        // stale values.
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

    // The measurement branches off before the make-up and uses its own copies of the filters. The
    // meter therefore compares the dry input with the new style's output scaled by the static
    // factor, unaffected by the correction it produces or by the fade.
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
        // The old make-up was stored without the loudness correction, so the current correction is
        // applied here and both sides of the fade follow it together.
        const auto old = (shaper.shapeAntialiased (oldStyle, channel, p * oldDriveGain + oldBiasTotal, oldBiasTotal) - oldDc) * oldMakeUp * correctionNow;
        o = fadeWeight * o + (1.0f - fadeWeight) * old;
    }

    if (emphasisActive)
        o = deEmphasise (shelf.b1, shelf.a1, shelf.inverseB0, c.deEmphasis.x1, c.deEmphasis.y1, o);
    else
        c.deEmphasis = { o, o };

    if (oversampled)
        o = outputCompensation.processBlend (channel, o, compensationWeights);

    // A difference followed by a leaky sum: constant offsets cancel while the rest passes. It
    // takes out what the fixed dc reference leaves, such as the offset an asymmetric curve makes
    // from a signal.
    const auto u = o - c.dcBlocker.x1 + dcBlockerR * c.dcBlocker.y1;
    c.dcBlocker = { o, u };

    const auto t = sagThenTone (u, c.sagIc1, c.sagIc2, c.tone, sagA1, sagA2, sagA3, sagActive, sagAmount, toneG, toneHighGain, toneLowGain);

    // A mix of 0 gives the dry input and 1 the processed signal; the audible gain then scales
    // both, so an inaudible band fades out including its dry part.
    return ((t - a) * mixNow + a) * audibleNow;
}

template <SaturationStyle S>
void BandChannel::processBlock (float* const* channelData, int numChannels, int numSamples) noexcept
{
    for (int start = 0; start < numSamples;)
    {
        // A fade needs a second curve and an emphasis ramp needs new shelf coefficients at each
        // sample, which the run code does not handle. The test is repeated after each step, so the
        // rest of the block goes back to runs as soon as both have ended.
        if (fadeRemaining > 0 || emphasis.isSmoothing())
        {
            processFadingSample<S> (channelData, numChannels, start);
            ++start;
            continue;
        }
        const auto length = std::min (StyleShaper::maxRun, numSamples - start);
        processRun<S> (channelData, numChannels, start, length);
        start += length;
    }
}

template <SaturationStyle S>
void BandChannel::processFadingSample (float* const* channelData, int numChannels, int index) noexcept
{
    // The input controls and the curve come first and the output controls afterwards, the same
    // stage order as in a run.
    tickInput();
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto a = channelData[ch][index];
        const auto p = preEmphasise (ch, a);
        const auto d = p * driveGainNow;
        if (sagActive)
            sagPeak = std::max (sagPeak, std::abs (d));
        run.a[(size_t) ch][0] = a;
        run.p[(size_t) ch][0] = p;
        run.x[(size_t) ch][0] = d + biasTotal;
    }

    for (int ch = 0; ch < numChannels; ++ch)
        run.y[(size_t) ch][0] = shaper.shapeAntialiased (S, ch, run.x[(size_t) ch][0], biasTotal);

    tickOutput();
    for (int ch = 0; ch < numChannels; ++ch)
        channelData[ch][index] = finish<S, true> (ch, run.a[(size_t) ch][0], run.p[(size_t) ch][0], run.y[(size_t) ch][0] - dc, sagNow);
}

namespace
{
template <typename Smoother>
void fillFrom (Smoother& smoother, float* out, int n) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (out, out + n, smoother.getTargetValue());
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = smoother.getNextValue();
}

/** Calls f with the flag as a compile-time constant. */
template <typename Function>
void withFlag (bool flag, Function&& f)
{
    if (flag)
        f (std::true_type {});
    else
        f (std::false_type {});
}
} // namespace

// Fills the run buffers up to the curve: the dry copy, the pre-emphasised signal, the curve inputs
// and the DC references. length must be at least 1, because the last element supplies the states
// carried over.
void BandChannel::makeCurveInputs (float* const* channelData, int numChannels, int start, int length) noexcept
{
    const auto n = (size_t) length;
    auto* __restrict gain = run.driveGain.data();
    auto* __restrict total = run.biasTotal.data();
    fillFrom (driveGain, gain, length);
    // Has to be read before the ramp is drawn out below. A ramp that ends inside this run would
    // look steady afterwards, and its changing values would get a single DC reference.
    const auto biasSteady = ! bias.isSmoothing();
    fillFrom (bias, total, length);
    for (size_t i = 0; i < n; ++i)
        total[i] += currentStyleOffset;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto c = (size_t) ch;
        auto* __restrict a = run.a[c].data();
        auto* __restrict p = run.p[c].data();
        auto* __restrict d = run.x[c].data();
        // The buffers are processed in place, so the dry signal is kept here for the loudness
        // measurement and the final mix.
        std::copy_n (channelData[ch] + start, n, a);

        auto& state = channels[c].preEmphasis;
        if (emphasisActive)
        {
            auto x1 = state.x1, y1 = state.y1;
            for (size_t i = 0; i < n; ++i)
            {
                p[i] = shelf.b0 * a[i] + shelf.b1 * x1 - shelf.a1 * y1;
                x1 = a[i];
                y1 = p[i];
            }
            state = { x1, y1 };
        }
        else
        {
            std::copy_n (a, n, p);
            state = { a[n - 1], a[n - 1] };
        }

        for (size_t i = 0; i < n; ++i)
            d[i] = p[i] * gain[i];
    }

    // The sag moves the operating point by the level of the samples before.
    if (sagActive)
    {
        auto* __restrict sagAmount = run.sag.data();
        for (size_t i = 0; i < n; ++i)
        {
            // The first sample uses the peak left by the previous run or tick, and each later one
            // uses the peak collected at the end of the pass before it. The last peak stays in
            // sagPeak, so the cut between runs cannot be heard in the envelope.
            sagEnvelope1 += (sagPeak - sagEnvelope1) * (sagPeak > sagEnvelope1 ? sagAttack : sagRelease);
            sagEnvelope2 += (sagEnvelope1 - sagEnvelope2) * sagSecondStage;
            sagNow = sag.getNextValue();
            sagShift = sagNow * 0.4f * sagEnvelope2 / (sagEnvelope2 + 1.0f);
            total[i] += sagShift;
            sagAmount[i] = sagNow;

            sagPeak = 0.0f;
            for (int ch = 0; ch < numChannels; ++ch)
                sagPeak = std::max (sagPeak, std::abs (run.x[(size_t) ch][i]));
        }
    }
    else
    {
        std::fill_n (run.sag.data(), n, sagNow);
    }

    // With the operating point steady, the first sample's DC reference holds for the run.
    const auto steady = ! sagActive && biasSteady;
    // A steady run checks only its first sample; otherwise each sample is compared, since the bias
    // ramp or the sag may move the operating point at any of them.
    for (size_t i = 0; i < (steady ? 1 : n); ++i)
    {
        if (! dcValid || total[i] != dcBiasTotal || driveDb != dcDriveDb || style != dcStyle)
        {
            dc = shaper.shapeStatic (style, total[i]);
            dcBiasTotal = total[i];
            dcDriveDb = driveDb;
            dcStyle = style;
            dcValid = true;
        }
        run.dc[i] = dc;
    }
    if (steady)
        std::fill_n (run.dc.data(), n, dc);

    // The bias is added only now, because the sag loop above needs the driven signal without it.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* __restrict x = run.x[(size_t) ch].data();
        for (size_t i = 0; i < n; ++i)
            x[i] += total[i];
    }

    // Leaves the last values where tickInput() would have left them, so single samples can follow
    // a run.
    driveGainNow = gain[n - 1];
    biasTotal = total[n - 1];
}

void BandChannel::makeOutputControls (int length) noexcept
{
    fillFrom (makeUp, run.makeUp.data(), length);
    fillFrom (staticFactor, run.staticFactor.data(), length);
    fillFrom (mix, run.mix.data(), length);
    fillFrom (audible, run.audible.data(), length);

    if (tone.isSmoothing())
    {
        for (size_t i = 0; i < (size_t) length; ++i)
        {
            // Each step of the ramp needs its own tangent and power, so the coefficients are
            // stored per sample; the members end up with those of the last one.
            rebuildTone (tone.getNextValue());
            run.toneG[i] = toneG;
            run.toneHigh[i] = toneHighGain;
            run.toneLow[i] = toneLowGain;
        }
    }
    else
    {
        std::fill_n (run.toneG.data(), length, toneG);
        std::fill_n (run.toneHigh.data(), length, toneHighGain);
        std::fill_n (run.toneLow.data(), length, toneLowGain);
    }
}

namespace
{
/** The first-order shelf's inverse over a run, in place from chain[2] on. */
void deEmphasiseRun (float b1, float a1, float inverseB0, float& x1, float& y1, float* chain, size_t n) noexcept
{
    auto x = x1, y = y1;
    for (size_t i = 2; i < n + 2; ++i)
    {
        const auto in = chain[i];
        y = (in + a1 * x - b1 * y) * inverseB0;
        x = in;
        chain[i] = y;
    }
    x1 = x;
    y1 = y;
}

/** The compensation filter over chain[2 .. n + 1], whose first two entries hold its history
    (oldest first), into out; the history moves on to the run's last two inputs. */
template <CompensationFilter::Kind kind>
void compensateRun (const float* __restrict chain, float* __restrict out, size_t n, CompensationFilter::History& history) noexcept
{
    for (size_t i = 0; i < n; ++i)
        out[i] = CompensationFilter::applyOf<kind> (chain[i + 2], chain[i + 1], chain[i]);
    // The history is stored newest first, the reverse of the chain. A run of one sample still
    // works: it stores chain[2] and chain[1], so the younger old entry moves down by one.
    history = { chain[n + 1], chain[n] };
}
} // namespace

// Takes the DC reference off the curve output and makes the signal for the loudness meter.
// finishRun() depends on it having run first, as it reads both the corrected y and the measured
// buffer.
template <int numChannels, bool emphasisOn, CompensationFilter::Kind compensation>
void BandChannel::measureRun (int length) noexcept
{
    const auto n = (size_t) length;
    const auto* __restrict dcs = run.dc.data();
    const auto* __restrict factor = run.staticFactor.data();
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto* __restrict y = run.y[c].data();
        auto* __restrict chain = run.chain[c].data();
        auto* __restrict measured = run.measured[c].data();
        auto history = measurementCompensation.getHistory ((int) c);
        // The history comes newest first, so it is turned round to stand in time order before the
        // new samples, and the filter can read across the start of the run like anywhere else.
        chain[0] = history[1];
        chain[1] = history[0];
        for (size_t i = 0; i < n; ++i)
        {
            y[i] -= dcs[i];
            chain[i + 2] = y[i];
        }

        auto& state = channels[c].measurementDeEmphasis;
        if constexpr (emphasisOn)
            deEmphasiseRun (shelf.b1, shelf.a1, shelf.inverseB0, state.x1, state.y1, chain, n);
        else
            state = { y[n - 1], y[n - 1] };

        if constexpr (compensation != CompensationFilter::Kind::off)
        {
            compensateRun<compensation> (chain, measured, n, history);
            measurementCompensation.setHistory ((int) c, history);
            for (size_t i = 0; i < n; ++i)
                measured[i] *= factor[i];
        }
        else
        {
            for (size_t i = 0; i < n; ++i)
                measured[i] = chain[i + 2] * factor[i];
        }
    }
}

namespace
{
/** Both channels side by side in the first two lanes of one register. */
using Pair = float __attribute__ ((vector_size (16)));

/** The recursive filters after the make-up, for one channel (float) or both (Pair). */
template <typename T>
struct Chain
{
    // The compensation history is newest first, and the rest mirrors the per-channel states.
    // Everything held here has to be loaded before the run and written back after it.
    T deEmphasisX1 {}, deEmphasisY1 {}, compensation1 {}, compensation2 {}, dcX1 {}, dcY1 {}, sagIc1 {}, sagIc2 {}, tone {};
};

/** The coefficients the chain uses over a run. */
struct ChainCoefficients
{
    float b1, a1, inverseB0, dcBlockerR, sagA1, sagA2, sagA3;
};

/** One sample through the chain: the same operations in the same order on every lane. */
template <bool emphasisOn, CompensationFilter::Kind compensation, bool sagging, typename T>
T chainStep (Chain<T>& st, const ChainCoefficients& k, T o, float sagAmount, float toneG, float toneHigh, float toneLow) noexcept
{
    // Which stages exist is fixed at compile time, so the sample loop carries no tests for them.
    // The order of stages and arithmetic must match finish(), or switching between single samples
    // and runs would change the sound.
    if constexpr (emphasisOn)
    {
        const T out = (o + k.a1 * st.deEmphasisX1 - k.b1 * st.deEmphasisY1) * k.inverseB0;
        st.deEmphasisX1 = o;
        st.deEmphasisY1 = out;
        o = out;
    }
    else
    {
        // As in finish(), the idle filter follows the signal, so it starts from rest when the
        // emphasis is turned on.
        st.deEmphasisX1 = o;
        st.deEmphasisY1 = o;
    }

    if constexpr (compensation != CompensationFilter::Kind::off)
    {
        const auto in = o;
        o = CompensationFilter::applyOf<compensation> (in, st.compensation1, st.compensation2);
        st.compensation2 = st.compensation1;
        st.compensation1 = in;
    }

    const T u = o - st.dcX1 + k.dcBlockerR * st.dcY1;
    st.dcX1 = o;
    st.dcY1 = u;

    return sagThenTone (u, st.sagIc1, st.sagIc2, st.tone, k.sagA1, k.sagA2, k.sagA3, sagging, sagAmount, toneG, toneHigh, toneLow);
}
} // namespace

// Applies the make-up with its loudness correction, then the recursive filters, then the mix.
// There is one meter for the channels, so both get the same gain and the stereo balance is kept.
template <int numChannels, bool emphasisOn, CompensationFilter::Kind compensation, bool sagging>
void BandChannel::finishRun (float* const* channelData, int start, int length) noexcept
{
    const auto n = (size_t) length;
    auto* __restrict gains = run.makeUp.data();
    const auto* __restrict sagAmount = run.sag.data();
    const auto* __restrict toneGs = run.toneG.data();
    const auto* __restrict highs = run.toneHigh.data();
    const auto* __restrict lows = run.toneLow.data();
    const ChainCoefficients k { shelf.b1, shelf.a1, shelf.inverseB0, dcBlockerR, sagA1, sagA2, sagA3 };
    const auto autoGainOn = autoGain;

    // The loudness and the channels' filter states in locals for the whole run, two channels
    // in one register: the recursions of the loudness and of the channels then overlap.
    using T = std::conditional_t<numChannels == 2, Pair, float>;
    const auto lane = [] (const T& value, size_t c) -> float
    {
        if constexpr (numChannels == 2)
            return value[c];
        else
            return value;
    };
    const auto gather = [] (auto&& valueOf) -> T
    {
        if constexpr (numChannels == 2)
            return Pair { valueOf (0), valueOf (1), 0.0f, 0.0f };
        else
            return valueOf (0);
    };

    // A local copy cannot be changed by writes through the float pointers, which lets it stay in
    // registers during the loop. It has to be copied back afterwards, or the measurement of this
    // run is lost.
    auto meter = loudness;
    Chain<T> st;
    st.deEmphasisX1 = gather ([&] (size_t c)
                              { return channels[c].deEmphasis.x1; });
    st.deEmphasisY1 = gather ([&] (size_t c)
                              { return channels[c].deEmphasis.y1; });
    st.compensation1 = gather ([&] (size_t c)
                               { return outputCompensation.getHistory ((int) c)[0]; });
    st.compensation2 = gather ([&] (size_t c)
                               { return outputCompensation.getHistory ((int) c)[1]; });
    st.dcX1 = gather ([&] (size_t c)
                      { return channels[c].dcBlocker.x1; });
    st.dcY1 = gather ([&] (size_t c)
                      { return channels[c].dcBlocker.y1; });
    st.sagIc1 = gather ([&] (size_t c)
                        { return channels[c].sagIc1; });
    st.sagIc2 = gather ([&] (size_t c)
                        { return channels[c].sagIc2; });
    st.tone = gather ([&] (size_t c)
                      { return channels[c].tone; });

    auto* __restrict y0 = run.y[0].data();
    auto* __restrict y1 = run.y[1].data();
    const auto* __restrict a0 = run.a[0].data();
    const auto* __restrict a1 = run.a[1].data();
    const auto* __restrict m0 = run.measured[0].data();
    const auto* __restrict m1 = run.measured[1].data();

    for (size_t i = 0; i < n; ++i)
    {
        const auto gain = gains[i] * meter.tick (autoGainOn);
        // Overwrites the make-up buffer with the corrected gain, so anything that needs the plain
        // ramp must read it before this function runs.
        gains[i] = gain;
        meter.accumulate (a0[i], m0[i]);
        if constexpr (numChannels == 2)
            meter.accumulate (a1[i], m1[i]);

        const auto o = gather ([&] (size_t c)
                               { return (c == 0 ? y0 : y1)[i]; })
                       * gain;
        const auto t = chainStep<emphasisOn, compensation, sagging> (st, k, o, sagAmount[i], toneGs[i], highs[i], lows[i]);
        y0[i] = lane (t, 0);
        if constexpr (numChannels == 2)
            y1[i] = lane (t, 1);
    }

    loudness = meter;
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto& channel = channels[c];
        channel.deEmphasis = { lane (st.deEmphasisX1, c), lane (st.deEmphasisY1, c) };
        outputCompensation.setHistory ((int) c, { lane (st.compensation1, c), lane (st.compensation2, c) });
        channel.dcBlocker = { lane (st.dcX1, c), lane (st.dcY1, c) };
        channel.sagIc1 = lane (st.sagIc1, c);
        channel.sagIc2 = lane (st.sagIc2, c);
        channel.tone = lane (st.tone, c);
    }

    const auto* __restrict mixes = run.mix.data();
    const auto* __restrict audibles = run.audible.data();
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        const auto* __restrict t = run.y[c].data();
        const auto* __restrict dry = run.a[c].data();
        auto* __restrict out = channelData[c] + start;
        // Reads the dry copy in run.a, and depends on nothing from the sample before, so this loop
        // can be vectorised along the run.
        for (size_t i = 0; i < n; ++i)
            out[i] = ((t[i] - dry[i]) * mixes[i] + dry[i]) * audibles[i];
    }
}

// Processes a stretch in which the style is not fading and the emphasis is not ramping. The later
// stages are built for one or two channels, and length lies between 1 and StyleShaper::maxRun.
template <SaturationStyle S>
void BandChannel::processRun (float* const* channelData, int numChannels, int start, int length) noexcept
{
    // The curve's inputs depend only on the incoming samples and the controls, and the loudness
    // only on the measurement path, so each stage runs over the whole run before the next.
    makeCurveInputs (channelData, numChannels, start, length);
    // Crush takes the channels together along with the operating point of each sample; the other
    // styles have it contained in their inputs and go channel by channel.
    if constexpr (S == SaturationStyle::crush)
        shaper.crushRun (run.x[0].data(), run.x[1].data(), run.biasTotal.data(), run.y[0].data(), run.y[1].data(), numChannels, length);
    else
        for (int ch = 0; ch < numChannels; ++ch)
            shaper.shapeRun (S, ch, run.x[(size_t) ch].data(), run.y[(size_t) ch].data(), length);

    makeOutputControls (length);
    compensationWeights = CompensationFilter::weightsFor (S);
    // Read before finishRun(), which multiplies the correction into this buffer. Reading it later
    // would count the correction twice in makeUpNow.
    const auto lastMakeUp = run.makeUp[(size_t) length - 1];
    staticFactorNow = run.staticFactor[(size_t) length - 1];

    // The flags arrive as types, so their values can be used as template arguments. They are
    // tested once per run and select a loop made for that combination.
    const auto runStages = [&] (auto two, auto e, auto g, auto kind)
    {
        constexpr auto c = decltype (two)::value ? 2 : 1;
        measureRun<c, decltype (e)::value, decltype (kind)::value> (length);
        finishRun<c, decltype (e)::value, decltype (kind)::value, decltype (g)::value> (channelData, start, length);
    };
    using Off = std::integral_constant<CompensationFilter::Kind, CompensationFilter::Kind::off>;
    using Styled = std::integral_constant<CompensationFilter::Kind, CompensationFilter::kindFor (S)>;
    withFlag (numChannels > 1, [&] (auto two)
              { withFlag (emphasisActive, [&] (auto e)
                          { withFlag (sagActive, [&] (auto g)
                                      {
                                          if (oversampled)
                                              runStages (two, e, g, Styled {});
                                          else
                                              runStages (two, e, g, Off {}); }); }); });

    // Sets the per-sample values to what tickOutput() would have left after the last sample.
    correctionNow = loudness.getCorrection();
    makeUpNow = lastMakeUp * correctionNow;
    mixNow = run.mix[(size_t) length - 1];
    audibleNow = run.audible[(size_t) length - 1];
    fadingNow = false;
    fadeWeight = 1.0f;
}

// Turns the style into a template argument for one sample of one channel. tick() must have run for
// this sample. A style outside the list returns the input unchanged.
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

// Drops all signal history and takes over the selected style without a fade, since there is no old
// sound left to fade from. Clearing settingSeen stops the loudness from predicting across the
// reset.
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
    // The pivot moves with the gain so that the tilt keeps turning around 900 Hz. For 12 dB, p is
    // about 1.995: the highs double, the lows halve, the split sits near 1796 Hz, and the two
    // parts combine to a gain of about one at 900 Hz.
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
    // Remembers the value these coefficients belong to, so update() can skip a rebuild when
    // nothing has changed.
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
    // The shift is cleared with the envelopes, because it is added to the bias when a style starts
    // even if the sag is off.
    sagPeak = sagEnvelope1 = sagEnvelope2 = sagShift = 0.0f;
    for (auto& c : channels)
        c.sagIc1 = c.sagIc2 = 0.0f;
}
} // namespace fervo
