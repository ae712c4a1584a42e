/*
 * Checks how crossover parameters become usable band frequencies, and how splitting or removing a
 * band rewrites the parameters. One table calls effectiveCrossovers directly; the other checks
 * build a Layout, which prepares a host, gives the bands distinguishable settings and sets the
 * crossovers and the band count. They then query or edit the processor and read the parameters
 * back through the host. Two rules run through the expected values: effective crossovers stay at
 * least a factor of 1.26 apart, and the outermost band edges are 40 Hz and, at 48 kHz, 20 kHz.
 */
#include "support/FervoEngineHost.h"

#include <gtest/gtest.h>

namespace fervo
{
using test::FervoHost;

namespace
{
// Crossovers are compared relative to their size; the parameters store floats.
constexpr float relativeTolerance = 1e-4f;

void expectFrequency (float actual, double expected, const char* what)
{
    // The allowed error grows with the expected value: 0.015 Hz at 150 Hz, 2 Hz at 20 kHz.
    EXPECT_NEAR (actual, expected, relativeTolerance * expected) << what;
}

/** A saturator at 48 kHz whose bands carry settings that tell them apart. */
struct Layout
{
    explicit Layout (int numBands, const Crossovers& crossovers = { 150.0f, 800.0f, 3000.0f, 8000.0f })
    {
        host.prepare();
        for (int band = 0; band < maxBands; ++band)
        {
            // Drive encodes the band as 2 + band, which settingsOf reverses: band 3 gets 5.0 and
            // reads back as 3. Slots beyond numBands are filled too, so a shift that pulls in the
            // wrong slot shows up.
            host.set (bandParameterId ("drive", band), 2.0f + (float) band);
            host.set (bandParameterId ("style", band), (float) band);
            host.set (bandParameterId ("tone", band), 10.0f * (float) band);
        }
        for (int i = 0; i < numCrossovers; ++i)
            host.set (crossoverId (i), crossovers[(size_t) i]);
        host.set ("bands", (float) numBands);
    }

    float crossover (int i) const { return host.valueOf (crossoverId (i)); }
    int bands() const { return (int) host.valueOf ("bands"); }
    /** Which band's settings a slot holds now, told by its drive. */
    int settingsOf (int band) const { return (int) std::lround (host.valueOf (bandParameterId ("drive", band)) - 2.0f); }

    // Members are initialised in declaration order, and processor refers into host, so host has to
    // come first.
    FervoHost host { 48000.0, 512 };
    FervoProcessor& processor = host.processor;
};
} // namespace

TEST (BandLayout, EffectiveCrossoversKeepTheirSpacingAndRoomAbove)
{
    // This top holds at 48 kHz. The 22050 Hz case has a lower one, 0.45 * 22050 = 9922.5, while
    // 0.45 * 48000 = 21600 would lie above 20 kHz.
    const auto top = 20000.0;
    // Spacing works from both ends. Going up, a crossover is raised to 1.26 times the one below,
    // starting at 20 Hz: 20, 25.2, 31.752. Going down, the last used one stops at top / 1.26,
    // about 15873 Hz, and those below it make room in turn. With n bands, the crossovers from
    // index n - 1 on are unused and read as top.
    const struct
    {
        const char* name;
        double rate;
        int bands;
        Crossovers values;
        std::array<double, 4> expected;
    } cases[] {
        { "as set", 48000.0, 5, { 150.0f, 800.0f, 3000.0f, 8000.0f }, { 150.0, 800.0, 3000.0, 8000.0 } },
        { "unused at the top", 48000.0, 3, { 150.0f, 800.0f, 3000.0f, 8000.0f }, { 150.0, 800.0, top, top } },
        { "one band", 48000.0, 1, { 150.0f, 800.0f, 3000.0f, 8000.0f }, { top, top, top, top } },
        { "spread from 20 Hz", 48000.0, 5, { 10.0f, 11.0f, 12.0f, 13.0f }, { 20.0, 25.2, 31.752, 40.00752 } },
        { "spread apart", 48000.0, 5, { 1000.0f, 1100.0f, 1200.0f, 5000.0f }, { 1000.0, 1260.0, 1587.6, 5000.0 } },
        { "room left above", 48000.0, 5, { 19000.0f, 19500.0f, 19800.0f, 20000.0f }, { top / std::pow (1.26, 4), top / std::pow (1.26, 3), top / std::pow (1.26, 2), top / 1.26 } },
        { "top below 20 kHz at a low rate", 22050.0, 2, { 15000.0f, 800.0f, 3000.0f, 8000.0f }, { 9922.5 / 1.26, 9922.5, 9922.5, 9922.5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = effectiveCrossovers (c.values, c.bands, c.rate);
        for (size_t i = 0; i < 4; ++i)
            expectFrequency (result[i], c.expected[i], "crossover");
    }

    // Same values as the fourth case, now taken from the parameters. Crossover 1 was set to 11 Hz,
    // so 25.2 appears only if both the 20 Hz floor and the spacing were applied.
    Layout layout (5, { 10.0f, 11.0f, 12.0f, 13.0f });
    float fromProcessor[numCrossovers];
    layout.processor.getEffectiveCrossovers (fromProcessor);
    expectFrequency (fromProcessor[1], 25.2, "the processor's own rate and parameters");
}

TEST (BandLayout, CrossoverLimitsKeepTheNeighboursApart)
{
    const auto top = 20000.0;
    // A limit is the neighbouring crossover times or divided by 1.26, with 20 Hz as the floor of
    // the first. The last used crossover is bounded by top instead of the unused value above it:
    // with 2 bands, crossover 0 may go up to 15873 Hz, not 800 / 1.26 = 635 Hz.
    const struct
    {
        int bands, crossover;
        double lo, hi;
    } cases[] {
        { 5, 0, 20.0, 800.0 / 1.26 },
        { 5, 1, 150.0 * 1.26, 3000.0 / 1.26 },
        { 5, 2, 800.0 * 1.26, 8000.0 / 1.26 },
        { 5, 3, 3000.0 * 1.26, top / 1.26 },
        { 2, 0, 20.0, top / 1.26 },
        { 3, 1, 150.0 * 1.26, top / 1.26 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bands << " bands, crossover " << c.crossover);
        Layout layout (c.bands);
        const auto [lo, hi] = layout.processor.getCrossoverLimits (c.crossover);
        expectFrequency (lo, c.lo, "lower limit");
        expectFrequency (hi, c.hi, "upper limit");
    }
}

TEST (BandLayout, BandEdges)
{
    Layout layout (3);
    // The lowest band starts at 40 Hz, although a crossover may go down to 20 Hz. The highest ends
    // at 20 kHz, not at the unused 3000 Hz crossover.
    const std::pair<double, double> expected[] { { 40.0, 150.0 }, { 150.0, 800.0 }, { 800.0, 20000.0 } };
    for (int band = 0; band < 3; ++band)
    {
        SCOPED_TRACE (band);
        const auto [lo, hi] = layout.processor.getBandEdges (band);
        expectFrequency (lo, expected[band].first, "lower edge");
        expectFrequency (hi, expected[band].second, "upper edge");
    }
}

TEST (BandLayout, SplittingShiftsTheBandsAboveUp)
{
    Layout layout (3);
    // With false the result is the index of the lower half, here the split band's own; with true,
    // as below, it is the upper half's. The new crossover lands at sqrt (150 * 800), about 346 Hz.
    EXPECT_EQ (layout.processor.splitBand (1, false), 1);
    EXPECT_EQ (layout.bands(), 4);
    expectFrequency (layout.crossover (0), 150.0, "below the split band");
    expectFrequency (layout.crossover (1), std::sqrt (150.0 * 800.0), "the geometric middle");
    expectFrequency (layout.crossover (2), 800.0, "moved up");
    // Both halves carry the settings of old band 1, and old band 2 now sits in slot 3.
    const int settings[] { 0, 1, 1, 2 };
    for (int band = 0; band < 4; ++band)
        EXPECT_EQ (layout.settingsOf (band), settings[band]) << band;

    Layout one (1);
    EXPECT_EQ (one.processor.splitBand (0, true), 1);
    EXPECT_EQ (one.bands(), 2);
    expectFrequency (one.crossover (0), std::sqrt (40.0 * 20000.0), "the middle of 40 Hz to 20 kHz");
    EXPECT_EQ (one.settingsOf (1), 0);
}

TEST (BandLayout, BandsTooNarrowOrTooManyAreNotSplit)
{
    // Halves made at the geometric middle each span the square root of the band's ratio. Here that
    // is sqrt (63 / 40), about 1.255, less than the spacing of 1.26; the threshold lies just above
    // 1.26 squared, 1.5876.
    Layout narrow (2, { 63.0f, 800.0f, 3000.0f, 8000.0f });
    EXPECT_FALSE (narrow.processor.canSplitBand (0)) << "63 / 40 is below 1.5891876";
    EXPECT_EQ (narrow.processor.splitBand (0, true), -1);
    EXPECT_EQ (narrow.bands(), 2);
    EXPECT_TRUE (narrow.processor.canSplitBand (1));
    EXPECT_FALSE (narrow.processor.canSplitBand (2)) << "beyond the last band";

    // The narrowest of these five bands, 8 to 20 kHz, still has a ratio of 2.5, so it is the band
    // count alone that forbids the split.
    Layout full (5);
    for (int band = 0; band < maxBands; ++band)
        EXPECT_FALSE (full.processor.canSplitBand (band));
    EXPECT_EQ (full.processor.splitWidestBand(), -1);
    EXPECT_EQ (full.bands(), 5);
}

TEST (BandLayout, TheWidestBandIsSplitAndItsUpperHalfSelected)
{
    Layout layout (3);
    // Parameter names count from 1 and band indices from 0: solo3 belongs to band 2, the one about
    // to be split.
    layout.host.set ("solo3", 1.0f);
    // Width is a ratio: 3.75, 5.33 and 25 for the three bands, so band 2 is split at 4000 Hz.
    EXPECT_EQ (layout.processor.splitWidestBand(), 3);
    EXPECT_EQ (layout.bands(), 4);
    expectFrequency (layout.crossover (2), std::sqrt (800.0 * 20000.0), "the top band, 800 Hz to 20 kHz, is split");
    EXPECT_EQ (layout.host.valueOf ("solo4"), 0.0f) << "the selected half is not soloed";
    EXPECT_EQ (layout.host.valueOf ("solo3"), 1.0f);
}

TEST (BandLayout, RemovingABandMovesTheBandsAboveDown)
{
    Layout layout (4);
    layout.host.set ("solo4", 1.0f);
    layout.processor.removeBand (1);
    EXPECT_EQ (layout.bands(), 3);
    // Old bands 2 and 3 move down one slot. Crossover 1, at 800 Hz, is the one dropped, so old
    // band 2 now spans 150 to 3000 Hz.
    const int settings[] { 0, 2, 3 };
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (layout.settingsOf (band), settings[band]) << band;
    expectFrequency (layout.crossover (0), 150.0, "the merged band keeps its lower edge");
    expectFrequency (layout.crossover (1), 3000.0, "and takes the upper edge of the band above");
    EXPECT_EQ (layout.host.valueOf ("solo4"), 0.0f);
    EXPECT_EQ (layout.host.valueOf ("solo3"), 1.0f) << "the solo moved down with its band";

    Layout last (3);
    // There is no band above to take over, so only the count falls; crossover 1 becomes unused but
    // is not rewritten.
    last.processor.removeBand (2);
    EXPECT_EQ (last.bands(), 2);
    expectFrequency (last.crossover (1), 800.0, "the last band's crossover keeps its value");

    Layout one (1);
    // The only band cannot be removed, and the call leaves the count at 1.
    one.processor.removeBand (0);
    EXPECT_EQ (one.bands(), 1);
}

TEST (BandLayout, OneEditIsOneUndoStep)
{
    Layout layout (2);
    // Two bands use only crossover 0, but the split moves 150 Hz up into crossover 1, so undo has
    // to restore this unused value as well.
    const auto before = layout.crossover (1);
    // A fresh transaction keeps earlier changes out of the step that undo() reverts.
    layout.processor.undoManager.beginNewTransaction();
    EXPECT_EQ (layout.processor.splitBand (0, true), 1);
    EXPECT_EQ (layout.bands(), 3);

    layout.processor.undoManager.undo();
    EXPECT_EQ (layout.bands(), 2);
    expectFrequency (layout.crossover (0), 150.0, "the split undone");
    expectFrequency (layout.crossover (1), before, "the split undone");
    // After the split slot 1 held band 0's settings, so a 1 here shows that the copied settings
    // were undone with the crossovers and the count.
    EXPECT_EQ (layout.settingsOf (1), 1);
}
} // namespace fervo
