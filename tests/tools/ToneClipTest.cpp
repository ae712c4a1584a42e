/*
 * Renders the bass note and chord clips and checks their peak, their faded ends and their
 * spectrum. The clip goes through LongTermSpectrum, which is asked for the level at each note and
 * at frequencies in the gaps.
 */
#include "ToneClip.h"
#include "LongTermSpectrum.h"

#include <gtest/gtest.h>

namespace velor::test
{
TEST (ToneClip, PeaksAtItsLevelWithOneLineOfEqualLevelPerNoteAndNothingBetween)
{
    constexpr double rate = 48000.0, peakDbfs = -6.0;
    constexpr float tolerance = 0.2f;
    const struct
    {
        const char* name;
        // `between` holds frequencies that lie off the notes, where the spectrum should be nearly
        // empty.
        std::vector<double> notes, between;
    } cases[] {
        { "bass note", render::ToneClip::bassNote(), { 82.5, 150.0 } },
        { "chord", render::ToneClip::chord(), { 240.0, 295.0, 400.0 } },
    };

    for (const auto& [name, notes, between] : cases)
    {
        SCOPED_TRACE (name);
        const auto clip = render::ToneClip::render (notes, 2.0, peakDbfs, rate);
        ASSERT_EQ (clip.getNumChannels(), 2);
        // Two seconds at 48 kHz.
        ASSERT_EQ (clip.getNumSamples(), 96000);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (clip.getMagnitude (0, clip.getNumSamples())), peakDbfs, 0.01);
        EXPECT_EQ (clip.getSample (0, 0), 0.0f) << "fades in";
        EXPECT_EQ (clip.getSample (1, clip.getNumSamples() - 1), 0.0f) << "fades out";

        const render::LongTermSpectrum spectrum (clip, rate);
        // At these low frequencies a hundredth of an octave is very narrow, so four bins set the
        // least width.
        const auto width = 4.0 * spectrum.binWidth();
        const auto levels = spectrum.bandLevels (notes, 0.01, width);
        // Starts at 1 because the first note's level is the reference for the others and for the
        // gaps.
        for (size_t i = 1; i < levels.size(); ++i)
            EXPECT_NEAR (levels[i], levels[0], tolerance) << notes[i];
        for (auto level : spectrum.bandLevels (between, 0.01, width))
            EXPECT_LT (level, levels[0] - 40.0f);
    }
}
} // namespace velor::test
