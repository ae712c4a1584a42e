/*
 * Tests the saturation curves as pure functions, without any state between calls. Fixed references
 * pin the curve values and their antiderivatives, and numerical differentiation then ties each
 * antiderivative to the curve below it across a whole grid. Further tests cover the series behind
 * the integral of ln cosh, the constants of each style and the rounding of Crush. The static
 * shaper is compared with the same curves in single precision.
 */
#include "product/engine/SaturationStyle.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
// Styles with a first antiderivative to test. Crush is a staircase and is left out, though Clip
// and Rectify, which have kinks, belong here.
constexpr SaturationStyle smoothStyles[] { SaturationStyle::tube, SaturationStyle::tape, SaturationStyle::warm, SaturationStyle::clip, SaturationStyle::fold, SaturationStyle::rectify };
// The styles whose second antiderivative is tested too, the same three that have hasF2 set in the
// table below.
constexpr SaturationStyle secondOrderStyles[] { SaturationStyle::warm, SaturationStyle::clip, SaturationStyle::rectify };
} // namespace

// Reference values from 30-digit numerical integration of each curve (F1 = F1(0) + integral of f,
// F2 = integral of F1), independent of the closed forms.
TEST (SaturationStyle, CurvesAndAntiderivativesMatchIntegratedReferences)
{
    // Clip at 3 shows how a row comes about. The curve is x up to 1 and then stays at 1, so F1 =
    // 0.5 + 2 = 2.5 and F2 = 1/6 + 3 = 3.1667. F1(0) need not be zero: for Fold, F1 is -cos x,
    // which starts at -1.
    const struct
    {
        SaturationStyle style;
        double x, f, f1, f2;
        // Where this is false, the zero in f2 only fills the column and isn't compared.
        bool hasF2;
    } cases[] {
        { SaturationStyle::tube, -2.5, -0.98661429815143029, 1.8135681679291728, 0, false },
        { SaturationStyle::tube, -0.4, -0.37994896225522489, 0.077953485387832417, 0, false },
        { SaturationStyle::tube, 0.7, 0.6043677771171635, 0.22727022935850562, 0, false },
        { SaturationStyle::tube, 3, 0.99505475368673045, 2.3093285045777851, 0, false },
        { SaturationStyle::tape, -2.5, -0.84125990444607629, 1.5360395644266399, 0, false },
        { SaturationStyle::tape, -0.4, -0.35713230705935617, 0.075425764192375129, 0, false },
        { SaturationStyle::tape, 0.7, 0.53016482777978234, 0.21051077844031126, 0, false },
        { SaturationStyle::tape, 3, 0.86687984924793087, 1.9634433603597117, 0, false },
        { SaturationStyle::warm, -2.5, -0.71428571428571429, 1.247237031504632, -1.240329610266212, true },
        { SaturationStyle::warm, -0.4, -0.28571428571428571, 0.063527763378787069, -0.0089388687303018973, true },
        { SaturationStyle::warm, 0.7, 0.41176470588235294, 0.1693717489378296, 0.042931973194310326, true },
        { SaturationStyle::warm, 3, 0.75, 1.6137056388801094, 1.9548225555204375, true },
        { SaturationStyle::clip, -2.5, -1, 2.0, -2.0416666666666667, true },
        { SaturationStyle::clip, -0.4, -0.4, 0.08, -0.010666666666666667, true },
        { SaturationStyle::clip, 0.7, 0.7, 0.245, 0.057166666666666667, true },
        { SaturationStyle::clip, 3, 1, 2.5, 3.1666666666666667, true },
        { SaturationStyle::fold, -2.5, -0.59847214410395649, 0.80114361554693371, 0, false },
        { SaturationStyle::fold, -0.4, -0.38941834230865049, -0.92106099400288508, 0, false },
        { SaturationStyle::fold, 0.7, 0.64421768723769105, -0.76484218728448843, 0, false },
        { SaturationStyle::fold, 3, 0.14112000805986722, 0.98999249660044546, 0, false },
        { SaturationStyle::rectify, -2.5, -0.19732285963028606, 0.36271363358583455, -0.36000044997468643, true },
        { SaturationStyle::rectify, -0.4, -0.075989792451044977, 0.015590697077566483, -0.0021002025504956261, true },
        { SaturationStyle::rectify, 0.7, 0.6043677771171635, 0.22727022935850562, 0.054600145972977137, true },
        { SaturationStyle::rectify, 3, 0.99505475368673045, 2.3093285045777851, 2.8305533661254995, true },
    };
    // Close to the rounding of double precision for values of this size, so an approximation of
    // merely single precision would fail.
    constexpr double tolerance = 1e-13;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << (int) c.style << " x " << c.x);
        EXPECT_NEAR (curves::f (c.style, c.x), c.f, tolerance);
        EXPECT_NEAR (curves::antiderivative1 (c.style, c.x), c.f1, tolerance);
        if (c.hasF2)
        {
            EXPECT_NEAR (curves::antiderivative2 (c.style, c.x), c.f2, tolerance);
        }
        // The static shaper takes a float, and 0.7f isn't quite 0.7, so the reference is evaluated
        // at the rounded input before both are compared exactly. The 9 dB given here must make no
        // difference, since these styles don't use the drive inside the curve.
        EXPECT_EQ (shapeStatic (c.style, (float) c.x, 9.0f), (float) curves::f (c.style, (double) (float) c.x));
    }
}

// Central differences check the chain from F2 to F1 to f at 192 points, which would reveal a wrong
// branch or a jump that the few table rows miss.
TEST (SaturationStyle, AntiderivativesDifferentiateToTheCurveBelow)
{
    // A smaller step lessens the error of the difference formula but magnifies rounding. With 1e-4
    // the formula's error is at most about h * h / 6, or 1.7e-9 for curves no steeper than 1,
    // which stays below the tolerance.
    constexpr double h1 = 1e-5, h2 = 1e-4;
    constexpr double tolerance = 1e-8;

    // The grid is offset so that no point falls on Clip's or Rectify's kinks.
    for (auto style : smoothStyles)
    {
        // The grid passes 0.01 away from 0 and from 1 and -1. That is far more than either step,
        // so both samples of a difference lie on the same side of a kink.
        for (double x = -5.99; x <= 6.0; x += 0.0625)
        {
            SCOPED_TRACE (testing::Message() << "style " << (int) style << " x " << x);
            const auto slope1 = (curves::antiderivative1 (style, x + h1) - curves::antiderivative1 (style, x - h1)) / (2.0 * h1);
            EXPECT_NEAR (slope1, curves::f (style, x), tolerance);

            if (std::find (std::begin (secondOrderStyles), std::end (secondOrderStyles), style) != std::end (secondOrderStyles))
            {
                const auto slope2 = (curves::antiderivative2 (style, x + h2) - curves::antiderivative2 (style, x - h2)) / (2.0 * h2);
                EXPECT_NEAR (slope2, curves::antiderivative1 (style, x), tolerance);
            }
        }
    }
}

// The slope has to be the derivative of f. The points avoid 0 and 1 in magnitude, where Rectify
// and Clip have no single slope; 0.95 and 1.6 lie on either side of Clip's corner, with slopes 1
// and 0.
TEST (SaturationStyle, SecondOrderFallbackSlopeIsTheCurvesDerivative)
{
    constexpr double h = 1e-6;
    for (auto style : secondOrderStyles)
        for (double x : { -3.1, -0.7, -0.2, 0.3, 0.95, 1.6, 4.0 })
            EXPECT_NEAR (curves::slope (style, x), (curves::f (style, x + h) - curves::f (style, x - h)) / (2.0 * h), 1e-7)
                << "style " << (int) style << " x " << x;
}

// Li2(-e^(-2x)) from a 30-digit evaluation, and the integral of ln cosh built on it. Seven terms of
// the series leave at most a few parts in 1e13 where the series converges slowest (x = 0).
TEST (SaturationStyle, DilogarithmSeriesMatchesHighPrecisionValues)
{
    // At x = 0 the dilogarithm is Li2(-1), which is minus pi squared over 12, or -0.822467, and
    // the integral is zero. This row is the hardest one for the series.
    const struct
    {
        double x, dilogarithm, integralOfLogCosh;
    } cases[] {
        { 0.0, -0.8224670334241132182362076, 0.0 },
        { 0.05, -0.7556106591131612958591821, 0.00002082812747869571765112749 },
        { 0.3, -0.4876583653371149380054936, 0.004460179875515547290187376 },
        { 1.0, -0.1310124847144237712703745, 0.1525800937948994140656844 },
        { 2.5, -0.006726630877522398122871046, 1.800002249873432136513588 },
        { 8.0, -0.000000112535171553217885591786, 26.8660560159649083571713 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        EXPECT_NEAR (curves::dilogarithmOfMinusExp (c.x), c.dilogarithm, 5e-13);
        // Absolute up to 1 and relative above it: at x = 8 the integral is about 26.87, so the
        // limit there is about 1.3e-11.
        EXPECT_NEAR (curves::integralOfLogCosh (c.x), c.integralOfLogCosh, 5e-13 * std::max (1.0, c.integralOfLogCosh));
    }
}

// The offset shifts a style's operating point even at zero bias. The drive column shows that Fold
// and Crush take only part of the drive: 20 dB becomes 12 and 5, while the other styles keep all
// of it.
TEST (SaturationStyle, StyleConstants)
{
    const struct
    {
        SaturationStyle style;
        float offset, driveAt20Db;
    } cases[] {
        { SaturationStyle::tube, 0.12f, 20.0f },
        { SaturationStyle::tape, 0.03f, 20.0f },
        { SaturationStyle::warm, 0.0f, 20.0f },
        { SaturationStyle::clip, 0.0f, 20.0f },
        { SaturationStyle::fold, 0.0f, 12.0f },
        { SaturationStyle::rectify, 0.0f, 20.0f },
        { SaturationStyle::crush, 0.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (styleOffset (c.style), c.offset);
        EXPECT_FLOAT_EQ (styleDriveDb (c.style, 20.0f), c.driveAt20Db);
    }
}

// Negative inputs follow tanh at a fifth of its height, and zero has to give exactly zero, so that
// the two halves meet without a step.
TEST (SaturationStyle, RectifyPassesOneFifthOfNegativeHalves)
{
    for (float x : { -0.1f, -0.8f, -2.0f })
        EXPECT_FLOAT_EQ (shapeStatic (SaturationStyle::rectify, x, 0.0f), 0.2f * std::tanh (x));
    EXPECT_EQ (shapeStatic (SaturationStyle::rectify, 0.0f, 0.0f), 0.0f);
}

// The input is multiplied by the step count, rounded, divided again and limited to the range from
// -1 to 1. At 36 dB there are four steps per unit: 0.376 becomes 1.504, rounds to 2 and gives 0.5,
// while 0.3 becomes 1.2 and gives 0.25.
TEST (SaturationStyle, CrushQuantisesToTheDriveBitDepth)
{
    const struct
    {
        float driveDb, x, expected;
    } cases[] {
        { 0.0f, 0.3f, std::round (0.3f * 32768.0f) / 32768.0f },
        { 0.0f, 1.0f / 65536.0f, 1.0f / 32768.0f }, // half a step rounds away from zero
        { 0.0f, -1.0f / 65536.0f, -1.0f / 32768.0f },
        { 36.0f, 0.3f, 0.25f },
        { 36.0f, 0.376f, 0.5f },
        { 36.0f, -0.62f, -0.5f },
        { 36.0f, 0.125f, 0.25f },
        { 48.0f, 0.2f, 0.25f }, // Drive beyond 36 dB stays at four steps
        { 36.0f, 3.0f, 1.0f },
        { 36.0f, -7.0f, -1.0f },
        { 0.0f, 1.5f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (shapeStatic (SaturationStyle::crush, c.x, c.driveDb), c.expected) << c.driveDb << " dB, x " << c.x;

    // Both ends of the drive range are exact powers of two, so dividing by them adds no rounding
    // and the rows can be compared for equality.
    EXPECT_EQ (crushSteps (0.0f), 32768.0);
    EXPECT_EQ (crushSteps (36.0f), 4.0);
}

// A value that matches no style returns the input as it is, without curve or drive.
TEST (SaturationStyle, UnknownStylePassesTheSignal)
{
    EXPECT_EQ (shapeStatic ((SaturationStyle) 7, 0.37f, 9.0f), 0.37f);
}
} // namespace fervo
