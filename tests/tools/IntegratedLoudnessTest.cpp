#include "IntegratedLoudness.h"

#include <gtest/gtest.h>

namespace velor::test
{
namespace
{
/** One segment of a test signal: a 1 kHz sine at `dbfs` for `seconds`. */
struct Segment
{
    double dbfs, seconds;
};

juce::AudioBuffer<float> sineSegments (std::initializer_list<Segment> segments, int channels, double rate)
{
    auto length = 0;
    for (const auto& s : segments)
        length += (int) std::lround (s.seconds * rate);

    juce::AudioBuffer<float> audio (channels, length);
    int i = 0;
    for (const auto& s : segments)
    {
        const auto amplitude = std::pow (10.0, s.dbfs / 20.0);
        for (const auto end = i + (int) std::lround (s.seconds * rate); i < end; ++i)
            for (int ch = 0; ch < channels; ++ch)
                audio.setSample (ch, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)));
    }
    return audio;
}
} // namespace

// The stereo cases are the integrated-loudness tests of EBU Tech 3341, whose meters must read
// them within 0.1 LU.
TEST (IntegratedLoudness, ReadsTheReferenceSignals)
{
    const struct
    {
        std::initializer_list<Segment> segments;
        int channels;
        double rate;
        double expected;
    } cases[] {
        { { { -23.0, 20.0 } }, 2, 48000.0, -23.0 },
        { { { -33.0, 20.0 } }, 2, 48000.0, -33.0 },
        { { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, 2, 48000.0, -23.0 },
        { { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }, 2, 48000.0, -23.0 },
        { { { -23.0, 20.0 } }, 2, 44100.0, -23.0 },
        // One channel carries half the power of two.
        { { { -20.0, 10.0 } }, 1, 96000.0, -23.01 },
        // Silence before and after is below the absolute gate; only the few blocks that straddle
        // an edge count, at a fraction of the tone's loudness.
        { { { -200.0, 5.0 }, { -23.0, 60.0 }, { -200.0, 5.0 } }, 2, 48000.0, -23.0 },
    };

    for (const auto& c : cases)
    {
        const auto loudness = render::IntegratedLoudness::measure (sineSegments (c.segments, c.channels, c.rate), c.rate);
        ASSERT_TRUE (loudness.has_value());
        EXPECT_NEAR (*loudness, c.expected, 0.1) << c.segments.size() << " segments, " << c.channels << " channels at " << c.rate;
    }
}

TEST (IntegratedLoudness, NothingPassesTheGatesOfSilenceOrOfLessThanOneBlock)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    EXPECT_FALSE (render::IntegratedLoudness::measure (silence, 48000.0).has_value());
    EXPECT_FALSE (render::IntegratedLoudness::measure (sineSegments ({ { -23.0, 0.39 } }, 2, 48000.0), 48000.0).has_value());
    EXPECT_TRUE (render::IntegratedLoudness::measure (sineSegments ({ { -23.0, 0.4 } }, 2, 48000.0), 48000.0).has_value());
}
} // namespace velor::test
