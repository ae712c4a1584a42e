/*
 * Checks how a spectrum peak gets its harmonic number. The two static steps, finding the
 * fundamental among peaks and numbering a peak against it, are tested on plain numbers, and then
 * both together through a display fed with sound. In each of them 0 stands for no result.
 */
#include "ScreenRig.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
// The tolerance grows with the number: 2.9 is 0.1 off, about 3 % of 3, and still counts, while
// 1.05 is only 0.05 off but 5 % of 1 and does not. Numbers end at 32.
TEST (HarmonicTag, NumbersOnlyPeaksNearAWholeMultiple)
{
    const struct
    {
        float ratio;
        int expected;
    } cases[] {
        { 1.0f, 1 },
        { 1.05f, 0 },
        { 2.0f, 2 },
        { 3.02f, 3 },
        { 3.2f, 0 },
        { 2.9f, 3 },
        { 0.5f, 0 },
        { 32.0f, 32 },
        { 33.0f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HarmonicTag::harmonicNumber (100.0f * c.ratio, 100.0f), c.expected) << c.ratio;
    EXPECT_EQ (HarmonicTag::harmonicNumber (300.0f, 0.0f), 0) << "no fundamental";
}

// A quieter, lower peak wins if it is near enough in level: 11 dB down is accepted, 30 dB down is
// not.
TEST (HarmonicTag, FundamentalIsTheLowestPeakNearTheLoudest)
{
    using Peak = velor::SpectrumAnalyzer::Peak;
    const auto peak = [] (float hz, float db)
    { return Peak { hz, db, 0.0f, 0.0f, true }; };

    EXPECT_EQ (HarmonicTag::fundamentalOf ({}), 0.0f);
    EXPECT_EQ (HarmonicTag::fundamentalOf ({ peak (50.0f, -40.0f), peak (200.0f, -10.0f), peak (400.0f, -20.0f) }), 200.0f) << "50 Hz is 30 dB down";
    EXPECT_EQ (HarmonicTag::fundamentalOf ({ peak (100.0f, -21.0f), peak (200.0f, -10.0f) }), 100.0f);
    EXPECT_EQ (HarmonicTag::fundamentalOf ({ peak (100.0f, -85.0f), peak (200.0f, -81.0f) }), 0.0f) << "all below -80 dB";
}

/** A tone of two partials fed to the display's output spectrum, the pointer on the upper one. */
int tagOverUpperPartial (float ratio)
{
    test::ScreenRig rig (760, 420);
    rig.showOnDesktop();
    rig.layout (1);

    const auto fundamental = 200.0, upper = 200.0 * ratio;
    // 800 samples are one frame of 1/60 s at 48 kHz.
    juce::AudioBuffer<float> block (1, 800);
    double phase = 0.0;
    auto t = 100.0;
    const auto run = [&] (int frames)
    {
        for (int f = 0; f < frames; ++f)
        {
            // `phase` is a time in seconds that runs on across blocks and calls, so the tone has
            // no breaks that would smear its peaks.
            for (int i = 0; i < block.getNumSamples(); ++i, phase += 1.0 / 48000.0)
                block.setSample (0, i, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * fundamental * phase) + 0.3 * std::sin (juce::MathConstants<double>::twoPi * upper * phase)));
            rig.processor.postAnalyzer.push (block);
            t = velor::test::runFrames (1, t);
        }
    };

    // Half a second of sound builds the spectrum before the pointer arrives.
    run (30);
    rig.move ({ rig.screen.getGeometry().xForFrequency ((float) upper), 200.0f });
    run (30);
    EXPECT_TRUE (rig.screen.getAnalyzer().getHoverPeak().found);
    EXPECT_NEAR (rig.screen.getHarmonicTag().getFundamental(), fundamental, 0.03 * fundamental);
    return rig.screen.showsHarmonicTag() ? rig.screen.getHarmonicTag().getNumber() : 0;
}

TEST (HarmonicTag, ShowsThirdHarmonicAtThreePointOhTwoButNoneAtThreePointTwo)
{
    EXPECT_EQ (tagOverUpperPartial (3.02f), 3);
    EXPECT_EQ (tagOverUpperPartial (3.2f), 0);
}

TEST (HarmonicTag, LeavingTheSpectrumHidesTheTag)
{
    test::ScreenRig rig;
    rig.layout (1);
    rig.move ({ 300.0f, 200.0f });
    rig.screen.mouseExit (velor::test::mouseAt (rig.screen, { -5.0f, 200.0f }));
    EXPECT_FALSE (rig.screen.showsHarmonicTag());
    EXPECT_EQ (rig.screen.getHarmonicTag().getNumber(), 0);
}
} // namespace
} // namespace fervo
