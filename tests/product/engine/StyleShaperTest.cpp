/*
 * Tests the shaper that keeps a short history per channel and averages a curve over the path
 * between inputs. A helper builds a prepared shaper, the tests seed its history at an operating
 * point and then feed it samples. The checks cover exact silence, nearly equal inputs, the bounds
 * of the output and the dither of Crush. The last test runs the block version beside the scalar
 * reference, two shapers with separate histories fed the same samples.
 */
#include "product/engine/StyleShaper.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace fervo
{
namespace
{
constexpr double processingRate = 192000.0;

constexpr SaturationStyle allStyles[] { SaturationStyle::tube, SaturationStyle::tape, SaturationStyle::warm, SaturationStyle::clip, SaturationStyle::fold, SaturationStyle::rectify, SaturationStyle::crush };

// Returns a new shaper, so no history passes from one case to the next. Seeding the style's state
// is left to the caller, because it depends on the style and the operating point.
StyleShaper prepared (bool oversampled, float driveDb)
{
    StyleShaper shaper;
    shaper.prepare (processingRate, oversampled);
    shaper.setDrive (driveDb);
    return shaper;
}
} // namespace

// An input resting at the operating point is silence. The shaped value there is the constant that
// gets subtracted, so the output must equal it to the last bit; any difference would leave a faint
// residue where there should be zero.
TEST (StyleShaper, SilenceStaysExactlySilentAtEveryBias)
{
    for (auto oversampled : { false, true })
        for (auto style : allStyles)
            for (auto bias : { 0.0f, 0.13f, 0.25f, 0.5f })
                for (auto driveDb : { 0.0f, 17.0f, 36.0f })
                {
                    SCOPED_TRACE (testing::Message() << "style " << (int) style << " bias " << bias << " drive " << driveDb << " oversampled " << oversampled);
                    auto shaper = prepared (oversampled, driveDb);
                    // The bias and the style's own offset add up: Tube at bias 0.25 rests at 0.37.
                    const auto p = bias + styleOffset (style);
                    // Seeds the history with the resting value. Starting from zero, the first
                    // samples would average over a jump from 0 to p.
                    shaper.resetStyleState (style, p);
                    const auto dc = shaper.shapeStatic (style, p);
                    // The member function uses the drive set earlier and has to agree exactly with
                    // the free function given the same drive.
                    EXPECT_EQ (dc, shapeStatic (style, p, driveDb));

                    for (int i = 0; i < 64; ++i)
                        for (int ch = 0; ch < 2; ++ch)
                            ASSERT_EQ (shaper.shapeAntialiased (style, ch, p, p) - dc, 0.0f);
                }
}

// The method divides differences of antiderivatives by differences of inputs, which becomes 0 / 0
// for equal inputs and loses its digits for nearly equal ones. The shaper then evaluates the curve
// at the midpoint or the mean instead, and the rows are chosen to reach those branches.
TEST (StyleShaper, NearlyEqualInputsTakeTheMidpointAndMeanBranches)
{
    const struct
    {
        SaturationStyle style;
        bool oversampled;
        std::vector<double> inputs; // the first one seeds the state
        // Written out from the curve: Warm at 0.4 is 0.4 / 1.4. In the Clip row 0.5, 0.6, 0.5
        // neighbouring inputs differ clearly, but the first and third are equal, which makes the
        // outer divisor of the second-order formula zero. Clip is linear there, so the result is
        // the plain mean, 0.5333.
        double expected;
    } cases[] {
        { SaturationStyle::tube, true, { 0.3, 0.3 }, std::tanh (0.3) },
        { SaturationStyle::tube, true, { 0.3, 0.3 + 1e-7 }, std::tanh (0.3 + 0.5e-7) },
        { SaturationStyle::fold, true, { -1.2, -1.2 - 2e-7 }, std::sin (-1.2 - 1e-7) },
        { SaturationStyle::tape, false, { 0.0, 0.0 }, 0.0 },
        { SaturationStyle::warm, true, { 0.4, 0.4, 0.4 }, 0.4 / 1.4 },
        { SaturationStyle::warm, true, { 0.4, 0.4 + 1e-6, 0.4 - 1e-6 }, 0.4 / 1.4 },
        { SaturationStyle::clip, true, { 0.5, 0.6, 0.5 }, (0.5 + 0.6 + 0.5) / 3.0 },
        { SaturationStyle::clip, true, { 2.0, 2.0 + 1e-6, 2.0 }, 1.0 },
        { SaturationStyle::rectify, true, { -0.2, -0.2 + 1e-9, -0.2 }, 0.2 * std::tanh (-0.2) },
        { SaturationStyle::rectify, true, { -1e-7, 1e-7, 0.0 }, 0.0 },
        { SaturationStyle::rectify, true, { 0.0, 0.0, 0.0, 0.0 }, 0.0 },
        { SaturationStyle::warm, false, { 0.7, 0.7 }, 0.7 / 1.7 },
    };
    constexpr double tolerance = 1e-6;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "style " << (int) c.style << " oversampled " << c.oversampled << " last input " << c.inputs.back());
        auto shaper = prepared (c.oversampled, 9.0f);
        // The first input only seeds the state, so the loop below starts at index 1.
        shaper.resetStyleState (c.style, (float) c.inputs.front());
        float y = 0.0f;
        for (size_t i = 1; i < c.inputs.size(); ++i)
        {
            y = shaper.shapeAntialiased (c.style, 0, (float) c.inputs[i], 0.0f);
            // Checked after every input, so a division by zero is caught at the sample where it
            // happens.
            ASSERT_TRUE (std::isfinite (y));
        }
        EXPECT_NEAR (y, c.expected, tolerance);
    }
}

// Antiderivative anti-aliasing averages the curve over the path between successive inputs, so for
// a rising curve its output stays between the curve's values at the extreme inputs.
TEST (StyleShaper, AntialiasedOutputStaysWithinTheCurveOverItsInputs)
{
    juce::Random random (7);
    // Fold is missing because a sine both rises and falls, and Crush because it isn't averaged
    // this way; the bound needs a rising curve.
    for (auto style : { SaturationStyle::tube, SaturationStyle::tape, SaturationStyle::warm, SaturationStyle::clip, SaturationStyle::rectify })
    {
        SCOPED_TRACE ((int) style);
        auto shaper = prepared (true, 0.0f);
        shaper.resetStyleState (style, 0.0f);
        // Newest input first. The zeros match the seeded state.
        std::array<double, 3> recent {};
        for (int i = 0; i < 20000; ++i)
        {
            // Mostly tiny steps, to reach every fallback branch, sometimes large ones.
            const auto scale = random.nextInt (4) == 0 ? 2.0 : 1e-4;
            // One step in four moves by up to 1, the others by up to 0.00005. The clamp to 4 keeps
            // the walk near the kinks at 0, 1 and -1, so it can cross them with both kinds of
            // step.
            const auto x = juce::jlimit (-4.0, 4.0, recent[0] + scale * (random.nextDouble() - 0.5));
            recent = { { x, recent[0], recent[1] } };
            const auto y = shaper.shapeAntialiased (style, 0, (float) x, 0.0f);
            // From the third input on, the window holds three inputs from this loop and none of
            // the seeded zeros.
            if (i < 2)
                continue;
            // On a rising curve the smallest input gives the smallest value, so the two extremes
            // bound the average. The margin of 1e-6 is for single-precision rounding.
            const auto lowest = curves::f (style, *std::min_element (recent.begin(), recent.end()));
            const auto highest = curves::f (style, *std::max_element (recent.begin(), recent.end()));
            ASSERT_GE (y, lowest - 1e-6);
            ASSERT_LE (y, highest + 1e-6);
        }
    }
}

// The output has to equal plain rounding at each sample. The sine also passes through zero, so a
// loud signal must not be dithered merely because one of its samples is small.
TEST (StyleShaper, CrushQuantisesWithoutDitherAboveFourSteps)
{
    const struct
    {
        float driveDb, amplitude;
        double steps;
    } cases[] {
        { 0.0f, 0.5f, 32768.0 },
        { 36.0f, 1.5f, 4.0 },
        { 36.0f, 3.0f, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.driveDb);
        auto shaper = prepared (false, c.driveDb);
        for (int i = 0; i < 2000; ++i)
        {
            const auto x = c.amplitude * (float) std::sin (0.01 * i + 1.0);
            const auto y = shaper.shapeAntialiased (SaturationStyle::crush, 0, x, 0.0f);
            ASSERT_EQ (y, shapeStatic (SaturationStyle::crush, x, c.driveDb));
            ASSERT_LE (std::abs (y), 1.0f);
            // A whole number after multiplying means the output lies on a step. The step counts
            // are powers of two, so the product is exact.
            ASSERT_EQ (std::round (y * c.steps), y * c.steps);
        }
    }
}

TEST (StyleShaper, CrushDithersSmallSignalsAndLeavesNearSilenceAlone)
{
    auto shaper = prepared (false, 36.0f);

    // 0.4 of a step rests in the dither range: the output takes the two neighbouring steps in
    // proportion, so its mean is the input.
    double sum = 0.0;
    // Long enough for the mean to settle: with independent draws its standard deviation would be
    // about 0.0006, well within the 0.005 allowed.
    constexpr int length = 40000;
    for (int i = 0; i < length; ++i)
    {
        const auto y = shaper.shapeAntialiased (SaturationStyle::crush, 0, 0.1f, 0.0f);
        // With four steps per unit, 0.1 lies between the levels 0 and 0.25. Taking the upper one
        // 40 percent of the time gives a mean of 0.1.
        ASSERT_TRUE (y == 0.0f || y == 0.25f);
        sum += y;
    }
    EXPECT_NEAR (sum / length, 0.1, 0.005);

    // A hundredth of a step is below the dither gate.
    shaper.resetCrush();
    // Exactly zero from the first sample on, so no dither may linger from the louder run before
    // the reset.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (shaper.shapeAntialiased (SaturationStyle::crush, 0, 0.0025f, 0.0f), 0.0f);
}
} // namespace fervo

namespace fervo
{
// Processes the same signal in runs and sample by sample, over combinations of quality, style,
// drive and bias, and keeps the largest difference. The history has to carry over from run to run,
// or the outputs would part at each boundary.
TEST (StyleShaper, VectorisedRunsMatchTheScalarReference)
{
    // The vectorised antiderivatives round differently from the C library's; divided by input
    // differences down to 1e-5 (first order) or 1e-3 squared (second order) that stays below this.
    constexpr float tolerance = 2e-5f;
    constexpr SaturationStyle smoothStyles[] { SaturationStyle::tube, SaturationStyle::tape, SaturationStyle::warm, SaturationStyle::clip, SaturationStyle::fold, SaturationStyle::rectify };

    for (auto quality : { 0, 1, 2, 4 })
        for (auto style : smoothStyles)
            for (auto driveDb : { 0.0f, 9.0f, 24.0f, 36.0f })
                for (auto bias : { 0.0f, 0.2f, 0.5f })
                {
                    SCOPED_TRACE (testing::Message() << "style " << (int) style << " drive " << driveDb << " bias " << bias << " Quality " << quality);
                    // Quality 0, 1, 2 and 4 stand for 1, 2, 4 and 16 times oversampling; anything
                    // above 0 selects the oversampled mode of the shaper.
                    const auto factor = 1 << quality;
                    // Two shapers are needed because each call moves on the history of its
                    // channel.
                    auto vectorised = prepared (quality > 0, driveDb);
                    auto reference = prepared (quality > 0, driveDb);
                    const auto operatingPoint = bias + styleOffset (style);
                    vectorised.resetStyleState (style, operatingPoint);
                    reference.resetStyleState (style, operatingPoint);
                    // The shaper expects input that already has the drive applied, so the test
                    // applies it, using the style's own share. For Fold, 20 dB would count as 12,
                    // a gain of about 4 instead of 10.
                    const auto gain = std::pow (10.0f, styleDriveDb (style, driveDb) / 20.0f);

                    // A tone, noise and stretches of silence, in runs of changing length.
                    juce::Random random (17);
                    std::vector<float> x (4000);
                    for (size_t i = 0; i < x.size(); ++i)
                    {
                        // True for samples 1000 to 1499 and 2500 to 2999. There the input rests at
                        // the operating point, which leads into the branches for equal inputs and
                        // out again.
                        const auto quiet = (i / 500) % 3 == 2;
                        // Dividing by the factor slows the tone as oversampling would, so
                        // neighbouring samples lie closer together at higher quality.
                        const auto signal = quiet ? 0.0f : 0.4f * (float) std::sin (0.02 * (double) i / factor) + 0.1f * (random.nextFloat() - 0.5f);
                        x[i] = signal * gain + operatingPoint;
                    }

                    auto worst = 0.0f;
                    std::vector<float> y (StyleShaper::maxRun);
                    // The start moves on by the old length before the next length is computed. The
                    // remainder plus one keeps that length between 1 and maxRun, which is also the
                    // size of the output buffer.
                    for (size_t start = 0, run = 1; start < x.size(); start += run, run = (run + 37) % StyleShaper::maxRun + 1)
                    {
                        // Shortens the last run so that it ends with the signal.
                        run = std::min (run, x.size() - start);
                        // Both channels get the same samples, each with its own history, so a
                        // mix-up between them would show as a difference.
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            vectorised.shapeRun (style, ch, x.data() + start, y.data(), (int) run);
                            for (size_t i = 0; i < run; ++i)
                                worst = std::max (worst, std::abs (y[i] - reference.shapeReference (style, ch, x[start + i], operatingPoint)));
                        }
                    }
                    // A single check per combination, so a mismatch gives one message rather than
                    // thousands.
                    EXPECT_LT (worst, tolerance);
                }
}
} // namespace fervo
