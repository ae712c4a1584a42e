/*
 * Moves a run through the fixed arrays of the member run, which its stages share. The incoming
 * samples become driven and biased curve inputs, the shaper turns them into y, and measureRun
 * takes the DC reference off y in place and builds the signal that the loudness measures.
 * finishRun needs both results, so it comes last; it replaces y by the wet signal and mixes that
 * with the saved dry samples. Filter states and the last control values go back to the members at
 * the end, so that the next sample continues from them.
 */
#include "BandChannel.h"

// The band's run path: a run of samples with no style fade and a steady emphasis shelf, each
// stage over the whole run before the next, through the same stage filters as the per-sample path.
namespace fervo
{
namespace
{
// Writes the smoother's next n values. A settled smoother gives its target n times and is not
// advanced, so the loop is paid for only while a control moves.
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
    // The flag travels in the argument's type, so the generic lambda can use decltype (x)::value
    // as a template argument.
    if (flag)
        f (std::true_type {});
    else
        f (std::false_type {});
}

/** Calls f with the compensation kind as a compile-time constant. */
template <typename Function>
void withKind (CompensationFilter::Kind kind, Function&& f)
{
    using Kind = CompensationFilter::Kind;
    // The kinds off and none differ: off skips the filter and leaves its history alone, while none
    // still goes through applyOf and moves the history on.
    switch (kind)
    {
        case Kind::off:
            return f (std::integral_constant<Kind, Kind::off> {});
        case Kind::none:
            return f (std::integral_constant<Kind, Kind::none> {});
        case Kind::first:
            return f (std::integral_constant<Kind, Kind::first> {});
        case Kind::second:
            return f (std::integral_constant<Kind, Kind::second> {});
    }
}

/** The compensation filter over chain[2 .. n + 1], whose first two entries hold its history
    (oldest first), into out; the history moves on to the run's last two inputs. */
template <CompensationFilter::Kind kind>
void compensateRun (const float* __restrict chain, float* __restrict out, size_t n, CompensationFilter::History& history) noexcept
{
    // The filter reads inputs only, so no iteration depends on another's result. With n = 3,
    // out[0] comes from chain[2], chain[1] and chain[0], and the history ends as chain[4],
    // chain[3]: newest first, the reverse of the order in chain.
    for (size_t i = 0; i < n; ++i)
        out[i] = CompensationFilter::applyOf<kind> (chain[i + 2], chain[i + 1], chain[i]);
    history = { chain[n + 1], chain[n] };
}

/** Both channels side by side in the first two lanes of one register. */
using Pair = float __attribute__ ((vector_size (16)));

/** The recursive filters after the make-up, for one channel (float) or both (Pair). */
template <typename T>
struct Chain
{
    // Each of these two holds the last input x1 and the last output y1 of its filter.
    FilterState<T> deEmphasis, dcBlocker;
    T compensation1 {}, compensation2 {}, sagIc1 {}, sagIc2 {}, tone {};
};

/** The coefficients the chain uses over a run. */
struct ChainCoefficients
{
    // Fixed for the whole run, unlike the sag amount and the tone values, which chainStep receives
    // per sample.
    EmphasisShelf::Coefficients shelf;
    float dcBlockerR;
    Sag::Filter sag;
};

/** One sample through the chain: the same operations in the same order on every lane. */
template <bool emphasisOn, CompensationFilter::Kind compensation, bool sagging, typename T>
T chainStep (Chain<T>& st, const ChainCoefficients& k, T o, float sagAmount, float toneG, float toneHigh, float toneLow) noexcept
{
    // Without emphasis the state still follows the signal, with last input and last output equal
    // as a unity filter would leave them, so the shelf does not start from stale values when it
    // becomes active.
    if constexpr (emphasisOn)
        o = k.shelf.deEmphasise (o, st.deEmphasis);
    else
        st.deEmphasis = { o, o };

    if constexpr (compensation != CompensationFilter::Kind::off)
    {
        // Kept because o is overwritten next, while the history must hold the filter's inputs.
        const auto in = o;
        o = CompensationFilter::applyOf<compensation> (in, st.compensation1, st.compensation2);
        st.compensation2 = st.compensation1;
        st.compensation1 = in;
    }

    auto u = DcBlocker::block (o, st.dcBlocker, k.dcBlockerR);
    if constexpr (sagging)
        u = k.sag.blend (u, st.sagIc1, st.sagIc2, sagAmount);
    return ToneTilt::tilt (u, st.tone, toneG, toneHigh, toneLow);
}
} // namespace

// The length must lie between 1 and StyleShaper::maxRun: the arrays have that fixed size, and the
// last control values are read at length - 1.
void BandChannel::processRun (float* const* channelData, int numChannels, int start, int length) noexcept
{
    // The curve's inputs depend only on the incoming samples and the controls, and the loudness
    // only on the measurement path, so each stage runs over the whole run before the next.
    makeCurveInputs (channelData, numChannels, start, length);
    // The crush style takes both channels and the bias total in one call; the other styles need
    // only x, which already includes that total.
    if (style == SaturationStyle::crush)
        shaper.crushRun (run.x[0].data(), run.x[1].data(), run.biasTotal.data(), run.y[0].data(), run.y[1].data(), numChannels, length);
    else
        for (int ch = 0; ch < numChannels; ++ch)
            shaper.shapeRun (style, ch, run.x[(size_t) ch].data(), run.y[(size_t) ch].data(), length);

    makeOutputControls (length);
    fade.rest (style);
    // Saved now because finishRun multiplies the loudness correction into run.makeUp in place;
    // reading it afterwards would apply the correction twice in makeUpNow.
    const auto lastMakeUp = run.makeUp[(size_t) length - 1];
    staticFactorNow = run.staticFactor[(size_t) length - 1];

    const auto kind = oversampled ? CompensationFilter::kindFor (style) : CompensationFilter::Kind::off;
    // Turns the four run-time choices into template arguments, so that the sample loops hold no
    // branches on them. Two channel counts, two flags and four kinds make 32 variants of
    // finishRun.
    withFlag (numChannels > 1, [&] (auto two)
              { withFlag (emphasis.isActive(), [&] (auto e)
                          { withFlag (sag.isActive(), [&] (auto g)
                                      { withKind (kind, [&] (auto k)
                                                  {
                                                      constexpr auto c = decltype (two)::value ? 2 : 1;
                                                      measureRun<c, decltype (e)::value, decltype (k)::value> (length);
                                                      finishRun<c, decltype (e)::value, decltype (k)::value, decltype (g)::value> (channelData, start, length); }); }); }); });

    // Valid only after finishRun has stored its local copy of the loudness back. The product is
    // then the gain of the run's last sample, for example 0.5 x 1.2 = 0.6.
    correctionNow = loudness.getCorrection();
    makeUpNow = lastMakeUp * correctionNow;
    mixNow = run.mix[(size_t) length - 1];
    audibleNow = run.audible[(size_t) length - 1];
}

void BandChannel::makeCurveInputs (float* const* channelData, int numChannels, int start, int length) noexcept
{
    const auto n = (size_t) length;
    auto* __restrict gain = run.driveGain.data();
    auto* __restrict total = run.biasTotal.data();
    fillFrom (driveGain, gain, length);
    // Asked before the fill, since a ramp can end inside the run: asked afterwards, the bias would
    // count as steady although the first samples moved.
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
        std::copy_n (channelData[ch] + start, n, a);
        emphasis.emphasise (c, a, p, n);
        // x holds the driven signal without the operating point for now, because the sag measures
        // it in that form.
        for (size_t i = 0; i < n; ++i)
            d[i] = p[i] * gain[i];
    }

    // The sag moves the operating point by the level of the samples before.
    if (sag.isActive())
    {
        auto* __restrict sagAmount = run.sag.data();
        for (size_t i = 0; i < n; ++i)
        {
            // One step serves both channels and comes before this sample's measure calls; the
            // other way round, a sample would shift its own operating point.
            total[i] += sag.step();
            sagAmount[i] = sag.getAmount();
            for (int ch = 0; ch < numChannels; ++ch)
                sag.measure (run.x[(size_t) ch][i]);
        }
    }
    else
    {
        std::fill_n (run.sag.data(), n, sag.getAmount());
    }

    // With the operating point steady, the first sample's DC reference holds for the run.
    const auto steady = ! sag.isActive() && biasSteady;
    // Style and driveDb are constant here, so only a moving total needs a new reference per
    // sample. A steady run of 16 samples calls at() once, any other run of 16 calls it 16 times.
    for (size_t i = 0; i < (steady ? 1 : n); ++i)
        run.dc[i] = dcReference.at (shaper, style, total[i], driveDb);
    if (steady)
        std::fill_n (run.dc.data(), n, dcReference.get());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* __restrict x = run.x[(size_t) ch].data();
        // Added only now, after the sag has measured x.
        for (size_t i = 0; i < n; ++i)
            x[i] += total[i];
    }

    // Leaves the members as a tick for the run's last sample would set them.
    driveGainNow = gain[n - 1];
    biasTotal = total[n - 1];
}

void BandChannel::makeOutputControls (int length) noexcept
{
    // Each smoother moves on by the whole run here, so this may be called only once per run, and
    // before measureRun, which reads the static factor.
    fillFrom (makeUp, run.makeUp.data(), length);
    fillFrom (staticFactor, run.staticFactor.data(), length);
    fillFrom (mix, run.mix.data(), length);
    fillFrom (audible, run.audible.data(), length);
    tone.steps (run.toneG.data(), run.toneHigh.data(), run.toneLow.data(), (size_t) length);
}

template <int numChannels, bool emphasisOn, CompensationFilter::Kind compensation>
void BandChannel::measureRun (int length) noexcept
{
    const auto n = (size_t) length;
    const auto* __restrict dcs = run.dc.data();
    const auto* __restrict factor = run.staticFactor.data();
    const auto shelf = emphasis.coefficients();
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto* __restrict y = run.y[c].data();
        auto* __restrict chain = run.chain[c].data();
        auto* __restrict measured = run.measured[c].data();
        // The history is newest first and chain oldest first, hence the crossed indices.
        auto history = measurementCompensation.getHistory ((int) c);
        chain[0] = history[1];
        chain[1] = history[0];
        for (size_t i = 0; i < n; ++i)
        {
            // The subtraction stays in y, where finishRun picks it up; chain gets a copy for the
            // measurement path alone.
            y[i] -= dcs[i];
            chain[i + 2] = y[i];
        }

        auto& state = emphasis.channel (c).measurement;
        if constexpr (emphasisOn)
        {
            auto s = state;
            // Starts at 2 because the two history entries are already de-emphasised: they come
            // from the end of the previous run's chain.
            for (size_t i = 2; i < n + 2; ++i)
                chain[i] = shelf.deEmphasise (chain[i], s);
            state = s;
        }
        else
        {
            state = { y[n - 1], y[n - 1] };
        }

        if constexpr (compensation != CompensationFilter::Kind::off)
        {
            compensateRun<compensation> (chain, measured, n, history);
            measurementCompensation.setHistory ((int) c, history);
            // The static factor is applied here but not the dynamic correction, so the correction
            // never feeds back into the measurement it is derived from.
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

template <int numChannels, bool emphasisOn, CompensationFilter::Kind compensation, bool sagging>
void BandChannel::finishRun (float* const* channelData, int start, int length) noexcept
{
    const auto n = (size_t) length;
    auto* __restrict gains = run.makeUp.data();
    const auto* __restrict sagAmount = run.sag.data();
    const auto* __restrict toneGs = run.toneG.data();
    const auto* __restrict highs = run.toneHigh.data();
    const auto* __restrict lows = run.toneLow.data();
    const ChainCoefficients k { emphasis.coefficients(), dcBlocker.getR(), sag.filter() };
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
    // With two channels the upper two lanes are zero padding, and lane() is never asked for them.
    const auto gather = [] (auto&& valueOf) -> T
    {
        if constexpr (numChannels == 2)
            return Pair { valueOf (0), valueOf (1), 0.0f, 0.0f };
        else
            return valueOf (0);
    };

    // A working copy: its ticks and sums count only once it is stored back after the loop.
    auto meter = loudness;
    Chain<T> st;
    st.deEmphasis = { gather ([&] (size_t c)
                              { return emphasis.channel (c).output.x1; }),
                      gather ([&] (size_t c)
                              { return emphasis.channel (c).output.y1; }) };
    st.compensation1 = gather ([&] (size_t c)
                               { return outputCompensation.getHistory ((int) c)[0]; });
    st.compensation2 = gather ([&] (size_t c)
                               { return outputCompensation.getHistory ((int) c)[1]; });
    st.dcBlocker = { gather ([&] (size_t c)
                             { return dcBlocker.state (c).x1; }),
                     gather ([&] (size_t c)
                             { return dcBlocker.state (c).y1; }) };
    st.sagIc1 = gather ([&] (size_t c)
                        { return sag.channel (c).ic1; });
    st.sagIc2 = gather ([&] (size_t c)
                        { return sag.channel (c).ic2; });
    st.tone = gather ([&] (size_t c)
                      { return tone.state (c); });

    auto* __restrict y0 = run.y[0].data();
    auto* __restrict y1 = run.y[1].data();
    const auto* __restrict a0 = run.a[0].data();
    const auto* __restrict a1 = run.a[1].data();
    const auto* __restrict m0 = run.measured[0].data();
    const auto* __restrict m1 = run.measured[1].data();

    for (size_t i = 0; i < n; ++i)
    {
        // The tick consumes the sums of the sample before and resets them, so it must precede
        // accumulate. At i = 0 it takes what the previous sample left in the loudness.
        const auto gain = gains[i] * meter.tick (autoGainOn);
        gains[i] = gain;
        meter.accumulate (a0[i], m0[i]);
        if constexpr (numChannels == 2)
            meter.accumulate (a1[i], m1[i]);

        // The scalar gain spreads over all lanes, so both channels get the same make-up and the
        // stereo balance holds.
        const auto o = gather ([&] (size_t c)
                               { return (c == 0 ? y0 : y1)[i]; })
                       * gain;
        const auto t = chainStep<emphasisOn, compensation, sagging> (st, k, o, sagAmount[i], toneGs[i], highs[i], lows[i]);
        // From here on y holds the wet signal, which the mixing loop below reads.
        y0[i] = lane (t, 0);
        if constexpr (numChannels == 2)
            y1[i] = lane (t, 1);
    }

    loudness = meter;
    // Writes back every state gathered above; one left out would restart from its old value in the
    // next run and click.
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        emphasis.channel (c).output = { lane (st.deEmphasis.x1, c), lane (st.deEmphasis.y1, c) };
        outputCompensation.setHistory ((int) c, { lane (st.compensation1, c), lane (st.compensation2, c) });
        dcBlocker.state (c) = { lane (st.dcBlocker.x1, c), lane (st.dcBlocker.y1, c) };
        sag.channel (c) = { lane (st.sagIc1, c), lane (st.sagIc2, c) };
        tone.state (c) = lane (st.tone, c);
    }

    const auto* __restrict mixes = run.mix.data();
    const auto* __restrict audibles = run.audible.data();
    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        const auto* __restrict t = run.y[c].data();
        const auto* __restrict dry = run.a[c].data();
        auto* __restrict out = channelData[c] + start;
        // Dry plus a share of the difference: wet 0.8, dry 0.2 and mix 0.25 give 0.6 x 0.25 + 0.2
        // = 0.35. A mix of 0 leaves the dry sample, and an audible value of 0 silences both.
        for (size_t i = 0; i < n; ++i)
            out[i] = ((t[i] - dry[i]) * mixes[i] + dry[i]) * audibles[i];
    }
}
} // namespace fervo
