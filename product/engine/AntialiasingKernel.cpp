/*
 * Turns runs of input samples into anti-aliased curve outputs by dividing differences of
 * antiderivatives by differences of inputs. The vector code is compiled once per instruction set,
 * and the part under HWY_ONCE picks a build at run time. A call resolves the style to a template
 * argument, pads the inputs to whole vectors, fills the antiderivatives for the run and only then
 * forms the quotients. Where inputs nearly coincide the quotient is replaced by its limit. The
 * leading array slots carry history, which the caller must supply for each run.
 */
#include "AntialiasingKernel.h"

#undef HWY_TARGET_INCLUDE
// This has to name this very file, because foreach_target.h includes it again for each further
// target. The code between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE then lands in a separate
// namespace per target.
#define HWY_TARGET_INCLUDE "product/engine/AntialiasingKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace fervo::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// Reads as many floats as a vector holds doubles. The load is unaligned because callers start at
// offsets such as x + 1 + i.
inline V loadWidened (D d, const float* x)
{
    return hn::PromoteTo (d, hn::LoadU (hn::Rebind<float, D>(), x));
}

/** ln(1 + e^(-2a)) for a >= 0: what ln cosh and its integral share. */
HWY_INLINE V logOnePlusExpOfMinusTwice (D d, V a)
{
    return hn::Log1p (d, hn::Exp (d, hn::Mul (hn::Set (d, -2.0), a)));
}

// F1, the integral of the curve. Its constant is free, since only differences are used (fold gives
// -1 at zero, the others 0), but the pieces of one style must meet: for clip at |x| = 1 both sides
// give 0.5.
template <SaturationStyle style>
HWY_INLINE V antiderivative1 (D d, V x)
{
    const auto a = hn::Abs (x);
    if constexpr (style == SaturationStyle::tube || style == SaturationStyle::rectify)
    {
        // ln cosh a written as a + ln(1 + e^(-2a)) - ln 2. Computing cosh first would overflow for
        // large inputs, while this form just grows like a; at a = 0 it gives ln 2 - ln 2 = 0.
        const auto logCosh = hn::Sub (hn::Add (a, logOnePlusExpOfMinusTwice (d, a)), hn::Set (d, curves::ln2));
        if constexpr (style == SaturationStyle::tube)
            return logCosh;
        else
            return hn::IfThenElse (hn::Gt (x, hn::Zero (d)), logCosh, hn::Mul (hn::Set (d, 0.2), logCosh));
    }
    else if constexpr (style == SaturationStyle::tape)
    {
        // The integral of atan(kx) is x atan(kx) - ln(1 + (kx)^2) / (2k), and with k = pi / 2 the
        // divisor 2k is pi.
        const auto k = hn::Set (d, 0.5 * curves::pi);
        const auto kx = hn::Mul (k, x);
        const auto product = hn::Mul (x, hn::Atan (d, kx));
        const auto logTerm = hn::Div (hn::Log1p (d, hn::Mul (kx, kx)), hn::Set (d, curves::pi));
        return hn::Mul (hn::Set (d, 2.0 / curves::pi), hn::Sub (product, logTerm));
    }
    else if constexpr (style == SaturationStyle::warm)
    {
        return hn::Sub (a, hn::Log1p (d, a));
    }
    else if constexpr (style == SaturationStyle::clip)
    {
        return hn::IfThenElse (hn::Le (a, hn::Set (d, 1.0)), hn::Mul (hn::Set (d, 0.5), hn::Mul (x, x)), hn::Sub (a, hn::Set (d, 0.5)));
    }
    else
    {
        return hn::Neg (hn::Cos (d, x));
    }
}

/** The curve itself, as curves::f evaluates it. */
template <SaturationStyle style>
HWY_INLINE V curve (D d, V x)
{
    if constexpr (style == SaturationStyle::tube)
        return hn::Tanh (d, x);
    else if constexpr (style == SaturationStyle::tape)
        return hn::Mul (hn::Set (d, 2.0 / curves::pi), hn::Atan (d, hn::Mul (hn::Set (d, 0.5 * curves::pi), x)));
    else if constexpr (style == SaturationStyle::warm)
        return hn::Div (x, hn::Add (hn::Set (d, 1.0), hn::Abs (x)));
    else if constexpr (style == SaturationStyle::clip)
        return hn::Min (hn::Max (x, hn::Set (d, -1.0)), hn::Set (d, 1.0));
    else if constexpr (style == SaturationStyle::fold)
        return hn::Sin (d, x);
    else
    {
        const auto t = hn::Tanh (d, x);
        return hn::IfThenElse (hn::Gt (x, hn::Zero (d)), t, hn::Mul (hn::Set (d, 0.2), t));
    }
}

// F2, the integral of F1 from zero. F1 is even for warm and clip, so F2 is odd and is worked out
// on |x| before the sign is put back. The last branch holds rectify alone, so no other style may
// be instantiated here.
template <SaturationStyle style>
HWY_INLINE V antiderivative2 (D d, V x)
{
    const auto a = hn::Abs (x);
    const auto half = hn::Set (d, 0.5);
    if constexpr (style == SaturationStyle::warm)
    {
        const auto onePlus = hn::Add (hn::Set (d, 1.0), a);
        const auto value = hn::Sub (hn::Add (hn::Mul (half, hn::Mul (x, x)), a), hn::Mul (onePlus, hn::Log1p (d, a)));
        return hn::CopySign (value, x);
    }
    else if constexpr (style == SaturationStyle::clip)
    {
        const auto inside = hn::Mul (hn::Mul (x, hn::Mul (x, x)), hn::Set (d, 1.0 / 6.0));
        // Joins the cubic at |x| = 1, where 1/2 - 1/2 + 1/6 equals the inside value 1/6.
        const auto outside = hn::CopySign (hn::Add (hn::Sub (hn::Mul (half, hn::Mul (x, x)), hn::Mul (half, a)), hn::Set (d, 1.0 / 6.0)), x);
        return hn::IfThenElse (hn::Le (a, hn::Set (d, 1.0)), inside, outside);
    }
    else
    {
        // The integral of ln cosh from 0 to |x|, with Li2(-e^(-2|x|)) from its Bernoulli series.
        const auto u = hn::Neg (logOnePlusExpOfMinusTwice (d, a));
        // u runs from -ln 2 at a = 0 towards 0 as a grows, so its square stays below 0.49 and
        // these few terms, evaluated from the highest power down, are enough.
        const auto u2 = hn::Mul (u, u);
        auto tail = hn::Set (d, 1.0 / 526901760.0);
        tail = hn::MulAdd (u2, tail, hn::Set (d, -1.0 / 10886400.0));
        tail = hn::MulAdd (u2, tail, hn::Set (d, 1.0 / 211680.0));
        tail = hn::MulAdd (u2, tail, hn::Set (d, -1.0 / 3600.0));
        tail = hn::MulAdd (u2, tail, hn::Set (d, 1.0 / 36.0));
        const auto dilogarithm = hn::Add (hn::Sub (u, hn::Mul (hn::Set (d, 0.25), u2)), hn::Mul (hn::Mul (u, u2), tail));
        // Adds up a^2 / 2 - a ln 2 + pi^2 / 24 + Li2 / 2. At a = 0 the dilogarithm is -pi^2 / 12,
        // which cancels the constant, so F2 starts at 0 and the two halves meet there.
        auto integral = hn::Mul (half, hn::Mul (a, a));
        integral = hn::Sub (integral, hn::Mul (a, hn::Set (d, curves::ln2)));
        integral = hn::Add (integral, hn::Set (d, curves::pi * curves::pi / 24.0));
        integral = hn::Add (integral, hn::Mul (half, dilogarithm));
        // Below zero the curve is scaled by 0.2, and integrating from 0 down to x turns the sign.
        return hn::IfThenElse (hn::Gt (x, hn::Zero (d)), integral, hn::Mul (hn::Set (d, -0.2), integral));
    }
}

/** The first count lanes of v, rounded to single precision, into y. */
inline void storeNarrowed (D d, V v, float* y, int count)
{
    const hn::Rebind<float, D> df;
    const auto narrow = hn::DemoteTo (df, v);
    if (count == (int) hn::Lanes (d))
    {
        hn::StoreU (narrow, df, y);
        return;
    }
    // A partial vector goes through a local array, as a full store would write past the last
    // requested output.
    HWY_ALIGN float lanes[hn::MaxLanes (d)];
    hn::Store (narrow, df, lanes);
    std::copy (lanes, lanes + count, y);
}

/** Pads the count inputs from x[first] on with copies of the last one up to a whole number of
    vectors, so that every lane holds a finite value; returns that number of samples. */
inline int padTo (float* x, int first, int count, size_t lanes)
{
    // Rounds up to whole vectors: 10 samples with 4 lanes become 12. A count of 0 stays 0, so no
    // last sample is looked up.
    const auto rounded = (int) (((size_t) count + lanes - 1) / lanes * lanes);
    for (int i = count; i < rounded; ++i)
        x[first + i] = x[first + count - 1];
    return rounded;
}

// Each output is (F1(x) - F1(x1)) / (x - x1), the mean of the curve between two neighbouring
// inputs. F1 is filled for the whole run first because the second loop also reads it one slot
// back, across vector borders. The last input and its F1 end up in slot n, and nothing here moves
// them to slot 0 for the next run.
template <SaturationStyle style>
void firstOrderStyle (float* x, double* f, float* y, int n, bool linearCorrection)
{
    const D d;
    const auto lanes = hn::Lanes (d);
    const auto rounded = padTo (x, 1, n, lanes);
    for (int i = 0; i < rounded; i += (int) lanes)
        hn::StoreU (antiderivative1<style> (d, loadWidened (d, x + 1 + i)), d, f + 1 + i);

    // Half the slope around zero: 0.5 for the curves of slope 1, and 0.3 for rectify, whose slopes
    // 1 and 0.2 average 0.6.
    constexpr auto k = style == SaturationStyle::rectify ? 0.3 : 0.5;
    const auto one = hn::Set (d, 1.0);
    for (int i = 0; i < n; i += (int) lanes)
    {
        const auto xs = loadWidened (d, x + 1 + i);
        const auto x1 = loadWidened (d, x + i);
        const auto difference = hn::Sub (xs, x1);
        // The limit grows with the input, as rounding error does: 1e-5 up to |x| = 1, but 1e-3 at
        // 100. Division happens in every lane regardless, and lanes that fail this test are
        // replaced below, so a 0 / 0 does not get through.
        const auto apart = hn::Gt (hn::Abs (difference), hn::Mul (hn::Set (d, 1e-5), hn::Max (hn::Abs (xs), one)));
        auto result = hn::Div (hn::Sub (hn::LoadU (d, f + 1 + i), hn::LoadU (d, f + i)), difference);

        // Nearly equal inputs: the curve at their midpoint.
        if (! hn::AllTrue (d, apart))
            result = hn::IfThenElse (apart, result, curve<style> (d, hn::Mul (hn::Set (d, 0.5), hn::Add (xs, x1))));

        // For small inputs the mean of 0.01 and 0.03 is 0.02, and adding half their difference
        // restores 0.03. The fourth power fades this out as the level rises: with the larger input
        // at 1 the divisor is already 17.
        if (linearCorrection)
        {
            const auto m2 = hn::Mul (hn::Set (d, 2.0), hn::Max (hn::Abs (xs), hn::Abs (x1)));
            const auto m4 = hn::Mul (hn::Mul (m2, m2), hn::Mul (m2, m2));
            result = hn::Add (result, hn::Div (hn::Mul (hn::Set (d, k), difference), hn::Add (m4, one)));
        }

        storeNarrowed (d, result, y + i, std::min ((int) lanes, n - i));
    }
}

// Works in three passes, each needing the one before complete: F2 of the inputs, the divided
// differences of neighbours, then twice the difference of those over the distance between the
// outer two of three inputs.
template <SaturationStyle style>
void secondOrderStyle (float* x, double* f2, double* d1, float* y, int n)
{
    const D d;
    const auto lanes = hn::Lanes (d);
    const auto rounded = padTo (x, 2, n, lanes);
    for (int i = 0; i < rounded; i += (int) lanes)
        hn::StoreU (antiderivative2<style> (d, loadWidened (d, x + 2 + i)), d, f2 + 2 + i);

    const auto one = hn::Set (d, 1.0);
    // Much wider than the first-order limit, because rounding error is divided by a small distance
    // twice here.
    const auto threshold = hn::Set (d, 0.001);
    HWY_ALIGN double out[hn::MaxLanes (d)];

    // The first divided differences of F2 between each input and the one before.
    for (int i = 0; i < n; i += (int) lanes)
    {
        const auto xs = loadWidened (d, x + 2 + i);
        const auto x1 = loadWidened (d, x + 1 + i);
        const auto difference = hn::Sub (xs, x1);
        const auto apart = hn::Ge (hn::Abs (difference), hn::Mul (threshold, hn::Max (hn::Abs (xs), one)));
        hn::Store (hn::Div (hn::Sub (hn::LoadU (d, f2 + 2 + i), hn::LoadU (d, f2 + 1 + i)), difference), d, out);

        const auto count = std::min ((int) lanes, n - i);
        // One close pair sends the whole vector through the scalar function. Padded lanes repeat
        // the last input, so a partial last vector takes that way too, and the bound count keeps
        // them out of d1.
        const auto allApart = hn::AllTrue (d, apart);
        for (int lane = 0; lane < count; ++lane)
        {
            const auto j = i + lane;
            d1[j + 1] = allApart ? out[lane] : curves::dividedDifference<style> (x[j + 2], x[j + 1], f2[j + 2], f2[j + 1]);
        }
    }

    for (int i = 0; i < n; i += (int) lanes)
    {
        const auto xs = loadWidened (d, x + 2 + i);
        const auto x2 = loadWidened (d, x + i);
        const auto apart = hn::Ge (hn::Abs (hn::Sub (xs, x2)), hn::Mul (threshold, hn::Max (hn::Abs (xs), one)));
        auto result = hn::Div (hn::Mul (hn::Set (d, 2.0), hn::Sub (hn::LoadU (d, d1 + 1 + i), hn::LoadU (d, d1 + i))), hn::Sub (xs, x2));
        const auto count = std::min ((int) lanes, n - i);
        if (! hn::AllTrue (d, apart))
        {
            hn::Store (result, d, out);
            for (int lane = 0; lane < count; ++lane)
            {
                const auto j = i + lane;
                const auto xj = (double) x[j + 2], x1j = (double) x[j + 1], x2j = (double) x[j];
                // The negated >= picks the same lanes as the vector mask, NaN included, since a
                // comparison with NaN is false.
                if (! (std::abs (xj - x2j) >= 0.001 * std::max (std::abs (xj), 1.0)))
                {
                    // The outer inputs nearly meet, as in 0.5, 0.9, 0.5, so the quotient becomes a
                    // derivative taken at their midpoint m = 0.5, with delta = -0.4 to the middle
                    // input. If the middle one is close as well, delta can't be divided by either,
                    // and the curve at the mean of all three is used.
                    const auto m = 0.5 * (xj + x2j);
                    const auto delta = m - x1j;
                    if (std::abs (delta) < 0.001 * std::max (std::abs (m), 1.0))
                        out[lane] = curves::f (style, (xj + x1j + x2j) / 3.0);
                    else
                        out[lane] = 2.0 * (curves::antiderivative1 (style, m) - curves::dividedDifference<style> (m, x1j, curves::antiderivative2 (style, m), f2[j + 1])) / delta;
                }
            }
            result = hn::Load (d, out);
        }
        storeNarrowed (d, result, y + i, count);
    }
}

// Crush has no antiderivative here, so for it the call does nothing and y keeps its old contents.
void firstOrder (int style, float* x, double* f, float* y, int n, bool linearCorrection)
{
    withStyle ((SaturationStyle) style, [&]<SaturationStyle S>
               {
                   if constexpr (S != SaturationStyle::crush)
                       firstOrderStyle<S> (x, f, y, n, linearCorrection); });
}

// Styles other than these three leave y and the state arrays untouched. The guard also keeps them
// from being compiled with rectify's formula.
void secondOrder (int style, float* x, double* f2, double* d1, float* y, int n)
{
    withStyle ((SaturationStyle) style, [&]<SaturationStyle S>
               {
                   if constexpr (S == SaturationStyle::warm || S == SaturationStyle::clip || S == SaturationStyle::rectify)
                       secondOrderStyle<S> (x, f2, d1, y, n); });
}
} // namespace fervo::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace fervo
{
// Builds the table of per-target functions that the dispatch below reads, so it must stand in the
// part compiled once.
HWY_EXPORT (firstOrder);
HWY_EXPORT (secondOrder);

void AntialiasingKernel::firstOrder (SaturationStyle style, float* x, double* f, float* y, int n, bool linearCorrection) noexcept
{
    HWY_DYNAMIC_DISPATCH (firstOrder)
    ((int) style, x, f, y, n, linearCorrection);
}

void AntialiasingKernel::secondOrder (SaturationStyle style, float* x, double* f2, double* d, float* y, int n) noexcept
{
    HWY_DYNAMIC_DISPATCH (secondOrder)
    ((int) style, x, f2, d, y, n);
}
} // namespace fervo
#endif
