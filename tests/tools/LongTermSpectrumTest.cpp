/*
 * Feeds signals of known level to the long-term spectrum and checks the band levels it reports in
 * decibels. A test synthesises a buffer, builds a spectrum from it and its sample rate, then asks
 * bandLevels for centre frequencies with a width in octaves and, where lines lie close, a minimum
 * width in hertz. The expected levels follow from the amplitudes used in the synthesis.
 */
#include "LongTermSpectrum.h"

#include <gtest/gtest.h>

namespace velor::test
{
TEST (LongTermSpectrum, ASineReadsItsLevelInItsBandAndLittleElsewhere)
{
    const struct
    {
        double rate, frequency, dbfs;
    } cases[] {
        { 48000.0, 1000.0, -6.0 },
        { 44100.0, 97.0, -20.0 },
        { 96000.0, 12000.0, -3.0 },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> audio (2, (int) c.rate * 2);
        // The level is that of the sine's peak, not its RMS: -6 dBFS gives 10^(-0.3), an amplitude
        // of about 0.501.
        const auto amplitude = std::pow (10.0, c.dbfs / 20.0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * c.frequency * i / c.rate)));

        const render::LongTermSpectrum spectrum (audio, c.rate);
        // A third of an octave holds the whole of the windowed sine's main lobe.
        const auto levels = spectrum.bandLevels ({ c.frequency, c.frequency * 2.0, c.frequency / 2.0 }, 1.0 / 3.0);
        EXPECT_NEAR (levels[0], c.dbfs, 0.2) << c.frequency;
        // The other two bands are centred an octave above and below, clear of the tone, so they
        // read only leakage.
        EXPECT_LT (levels[1], c.dbfs - 60.0f) << c.frequency;
        EXPECT_LT (levels[2], c.dbfs - 60.0f) << c.frequency;
    }
}

TEST (LongTermSpectrum, NarrowBandsWithAMinimumWidthShowEachLineOfAComb)
{
    constexpr double rate = 48000.0, fundamental = 55.0, tolerance = 0.2;
    // Harmonics at 55, 110 and 165 Hz, 20 dB apart: about -6, -26 and -46 dBFS.
    const double amplitudes[] { 0.5, 0.05, 0.005 };
    juce::AudioBuffer<float> audio (1, (int) rate * 2);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        auto x = 0.0;
        for (size_t h = 0; h < std::size (amplitudes); ++h)
            x += amplitudes[h] * std::sin (juce::MathConstants<double>::twoPi * fundamental * (double) (h + 1) * i / rate);
        audio.setSample (0, i, (float) x);
    }

    const render::LongTermSpectrum spectrum (audio, rate);
    const auto width = 4.0 * spectrum.binWidth();
    for (size_t h = 0; h < std::size (amplitudes); ++h)
    {
        const auto f = fundamental * (double) (h + 1);
        const auto dbfs = (float) juce::Decibels::gainToDecibels (amplitudes[h]);
        // A hundredth of an octave is narrower than a bin here: alone it would catch a sliver.
        EXPECT_NEAR (spectrum.bandLevels ({ f }, 0.01, width)[0], dbfs, tolerance) << f;
        EXPECT_LT (spectrum.bandLevels ({ f }, 0.01)[0], dbfs - 3.0f) << f;
        // Halfway to the next harmonic, 82.5 Hz for the first, the widened band must still miss
        // both neighbours.
        EXPECT_LT (spectrum.bandLevels ({ f + 0.5 * fundamental }, 0.01, width)[0], -60.0f) << f;
    }
}

TEST (LongTermSpectrum, SilenceAndShortRecordingsStillGiveLevels)
{
    // At 48 kHz this is about 2 ms. The exact comparison below pins -200 as the finite level given
    // for silence.
    juce::AudioBuffer<float> silence (1, 100);
    silence.clear();
    const auto levels = render::LongTermSpectrum (silence, 48000.0).bandLevels (render::LongTermSpectrum::logFrequencies (20.0, 20000.0, 10), 1.0 / 6.0);
    ASSERT_EQ (levels.size(), 10u);
    for (auto level : levels)
        EXPECT_EQ (level, -200.0f);
}
} // namespace velor::test
