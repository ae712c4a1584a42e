/*
 * Feeds known tones and noise to the spectrum display and checks the levels, peaks, menus and
 * pictures that result. A rig pushes audio into the pre and post feeds and advances a display
 * clock frame by frame, so timing is exact and does not depend on real time. The display settings
 * are shared by the whole process: a change made directly or through one analyser's menu reaches
 * the others, mostly with the next frame. For that reason most tests change a setting, run some
 * frames and only then look.
 */
#include "support/AnalyzerRig.h"
#include "support/EditorTestSupport.h"
#include "support/ReferencePictures.h"
#include "support/RepaintRecorder.h"

#include "framework/editor/base/Theme.h"
#include "framework/quarn/controls/AnalyzerSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velor
{
namespace
{
using test::AnalyzerRig;

constexpr float levelToleranceDb = 0.05f;
// A display frame is a sixtieth of a second: 30 of them make the 0.5 s used in many tests.
constexpr double frame = AnalyzerRig::frameSeconds;

/** The settings belong to the process: every test starts from the defaults and leaves them so. */
struct AnalyzerTest : ::testing::Test
{
    AnalyzerTest() { AnalyzerSettings::reset(); }
    ~AnalyzerTest() override { AnalyzerSettings::reset(); }
};

/** One line per menu item: its text and "[x]" when ticked, "--" for a separator. */
juce::String describe (const juce::PopupMenu& menu)
{
    // Turning the whole menu into one text lets a single comparison cover wording, order, ticks
    // and separators.
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.add (item.isSeparator ? juce::String ("--") : item.text + (item.isTicked ? " [x]" : ""));
    }
    return lines.joinIntoString ("\n");
}

/** Chooses the item of this text, as a click on it would. */
::testing::AssertionResult choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        // An item without an action is passed over, since its stored action is the only thing that
        // can be run without opening the menu.
        if (const auto& item = it.getItem(); item.text == text && item.action)
        {
            item.action();
            return ::testing::AssertionSuccess();
        }
    }
    // The missing text is named in the failure, as a renamed item would otherwise be hard to tell
    // from a setting that did not change.
    return ::testing::AssertionFailure() << "no item \"" << text << "\"";
}

bool anyPixelDrawn (const juce::Image& image)
{
    // Looks at alpha only, so it works for a picture drawn on a transparent image and not for one
    // with a background.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

TEST_F (AnalyzerTest, TheSlopeTiltsAroundOneKilohertz)
{
    // Ten octaves over 400 pixels, shifted half a point so that 1 kHz and its octaves fall on
    // point centres.
    const auto minHz = 1000.0f * std::pow (2.0f, -6.025f);
    struct Case
    {
        double hz;
        float slope;
        float lift;
    };
    // The lift is the slope times the octaves from 1 kHz: 4000 Hz at 6 dB/oct is two octaves up
    // and gains 12 dB, 500 Hz at 3 dB/oct is one down and loses 3 dB.
    const Case cases[] {
        { 1000.0, 4.5f, 0.0f },
        { 2000.0, 4.5f, 4.5f },
        { 500.0, 3.0f, -3.0f },
        { 4000.0, 6.0f, 12.0f },
        { 2000.0, 12.0f, 9.0f }, // the setting stops at 9 dB/oct
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz, slope " + juce::String (c.slope));
        AnalyzerSettings::setSlope (0.0f);
        AnalyzerRig rig (false, true, 400, 200);
        // The factor 1024 is ten octaves, or 40 pixels for each, which puts 1 kHz at 6.025 * 40 =
        // 241 pixels and 2 kHz at 281.
        rig.analyzer.setRange (minHz, minHz * 1024.0f, -84.0f, 6.0f);
        test::Tone tone { c.hz, 0.5f };
        rig.postSource = [&]
        { return tone.next (AnalyzerRig::sampleRate); };
        // New layouts start at 0 dB; 3 s of 300 ms release settle them.
        rig.runSeconds (3.0);
        const auto point = (size_t) rig.pointNear (c.hz);
        // The reading at slope 0 is taken from the same tone and point, so subtracting it cancels
        // the tone's own level and leaves the tilt alone.
        const auto flat = rig.analyzer.postFeed().levels()[point];

        AnalyzerSettings::setSlope (c.slope);
        // The trace eases toward its new height, so it needs the same time again before it is
        // read.
        rig.runSeconds (3.0);
        EXPECT_NEAR (rig.analyzer.postFeed().levels()[point] - flat, c.lift, levelToleranceDb);
    }
}

TEST_F (AnalyzerTest, TheRangeSettingNarrowsTheLevelSpan)
{
    // Only the geometry is tested, so the display needs no feeds.
    SpectrumAnalyzer analyzer (nullptr, nullptr);
    analyzer.setSize (480, 200);
    analyzer.setRange (20.0f, 20000.0f, -84.0f, 6.0f);
    struct Case
    {
        float rangeDb, level, y;
    };
    // The top stays at 6 dB and the range moves the floor. Range 0 keeps the 90 dB set above, so
    // -39 dB is halfway down at 100 pixels; 60 dB puts the floor at -54 and 500 dB, cut to 140, at
    // -134. Levels above the top stay on the edge.
    const Case cases[] {
        { 0.0f, 6.0f, 0.0f },
        { 0.0f, -84.0f, 200.0f },
        { 0.0f, -39.0f, 100.0f },
        { 60.0f, -54.0f, 200.0f },
        { 60.0f, -24.0f, 100.0f },
        { 120.0f, -114.0f, 200.0f },
        { 0.0f, -300.0f, 202.0f }, // below the floor: two pixels under the edge, so no line shows
        { 0.0f, 40.0f, 0.0f },
        { 500.0f, -134.0f, 200.0f }, // the setting stops at 140 dB
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rangeDb) + " dB range, level " + juce::String (c.level));
        AnalyzerSettings::setRange (c.rangeDb);
        EXPECT_NEAR (analyzer.traceY (c.level), c.y, 1.0e-3f);
    }
}

TEST_F (AnalyzerTest, BandMeansMatchADirectSumBesideALoudTone)
{
    // A full-scale 100 Hz tone over faint noise: the quiet highs must not drown in the rounding of
    // the running sums that the loud lows dominate.
    AnalyzerRig rig (false, true);
    test::Tone tone { 100.0, 1.0f };
    juce::Random random (5);
    rig.postSource = [&]
    { return tone.next (AnalyzerRig::sampleRate) + 1.0e-4f * (random.nextFloat() - 0.5f); };
    rig.runSeconds (0.5);

    const auto& feed = rig.analyzer.postFeed();
    // Adds up the bins one by one, without running sums, as the reference. It is slow but loses
    // nothing to a large total.
    const auto direct = [&feed] (double from, double to)
    {
        double sum = 0.0;
        for (int k = 0; k < FeedAnalysis::bins; ++k)
        {
            // Bin k covers k - 0.5 to k + 0.5 and counts by the part inside the range. From 8.0 to
            // 9.0 that is half of bin 8 and half of bin 9.
            const auto overlap = std::min (to, k + 0.5) - std::max (from, k - 0.5);
            if (overlap > 0.0)
                sum += overlap * feed.binPower (k, false);
        }
        return sum / (to - from);
    };

    // The ranges go from a fifth of a single bin, 300.2 to 300.4, to about 300 bins, with the loud
    // tone's neighbourhood and the faint highs both included.
    const std::pair<double, double> ranges[] { { 1.2, 3.7 }, { 8.0, 9.0 }, { 300.2, 300.4 }, { 700.3, 712.8 }, { 1500.5, 1800.25 }, { 2040.6, 2048.4 } };
    for (const auto& [from, to] : ranges)
    {
        SCOPED_TRACE (juce::String (from) + " to " + juce::String (to));
        const auto expected = direct (from, to);
        // Guards the division below; silence would make the ratio meaningless.
        ASSERT_GT (expected, 0.0);
        // Compares the ratio, because the powers differ by many orders of magnitude and one
        // absolute tolerance would not fit them all.
        EXPECT_NEAR (feed.meanPower (from, to) / expected, 1.0, 1.0e-3);
    }
}

TEST_F (AnalyzerTest, AbsurdlyLoudFiniteInputKeepsEveryLevelFinite)
{
    // Feeds written by other code than the processor's frame, which limits its samples, can carry
    // any finite value; squared in the power sums it would overflow.
    for (const auto amplitude : { 1.0e19f, 3.0e38f })
    {
        // 1.0e19 squared is 1e38, which a float still holds, but four of those added up are too
        // much. 3.0e38 is just below the largest float and overflows as soon as it is squared.
        AnalyzerRig rig;
        test::Tone tone { 1000.0, amplitude };
        rig.postSource = [&]
        { return tone.next (AnalyzerRig::sampleRate); };
        rig.runSeconds (0.5);
        for (const auto& levels : { rig.analyzer.postFeed().levels(), rig.analyzer.postFeed().peaks() })
            for (const auto level : levels)
                ASSERT_TRUE (std::isfinite (level)) << amplitude;
        // Loud input must still read as loud: dropping such samples would also keep the levels
        // finite, but would show silence.
        EXPECT_GT (rig.analyzer.postFeed().levels()[(size_t) rig.pointNear (1000.0)], 0.0f) << amplitude;
    }
}

TEST_F (AnalyzerTest, KeptSettingsReadBackAndWhatCannotBeReadChangesNothing)
{
    AnalyzerSettings::setView (AnalyzerSettings::preOnly);
    AnalyzerSettings::setSpeed (AnalyzerSettings::slow);
    AnalyzerSettings::setRange (120.0f);
    AnalyzerSettings::setSlope (6.0f);
    AnalyzerSettings::setFrozen (true);
    juce::PropertySet kept;
    AnalyzerSettings::storeIn (kept);
    // The reset between storing and restoring makes sure the values below come from the kept set
    // and not from memory.
    AnalyzerSettings::reset();
    AnalyzerSettings::restoreFrom (kept);
    EXPECT_EQ (AnalyzerSettings::view(), AnalyzerSettings::preOnly);
    EXPECT_EQ (AnalyzerSettings::speed(), AnalyzerSettings::slow);
    EXPECT_EQ (AnalyzerSettings::range(), 120.0f);
    EXPECT_EQ (AnalyzerSettings::slope(), 6.0f);
    EXPECT_FALSE (AnalyzerSettings::isFrozen()) << "a frozen display never outlives the session";

    // A file from before these keys, and values a hand or a damaged disk left there.
    const struct
    {
        const char* key;
        const char* text;
        // The last four fields are what all settings must read after the restore, so a bad key is
        // also seen not to disturb the others.
        int view, speed;
        float range, slope;
    } cases[] {
        { "skin", "dark", AnalyzerSettings::bothFeeds, AnalyzerSettings::medium, 0.0f, AnalyzerSettings::defaultSlope },
        { "spectrumRange", "loud", AnalyzerSettings::bothFeeds, AnalyzerSettings::medium, 0.0f, AnalyzerSettings::defaultSlope },
        { "spectrumRange", "1e9", AnalyzerSettings::bothFeeds, AnalyzerSettings::medium, 140.0f, AnalyzerSettings::defaultSlope },
        { "spectrumSlope", "nan", AnalyzerSettings::bothFeeds, AnalyzerSettings::medium, 0.0f, AnalyzerSettings::defaultSlope },
        { "spectrumSlope", "-3", AnalyzerSettings::bothFeeds, AnalyzerSettings::medium, 0.0f, 0.0f },
        { "spectrumView", "9", AnalyzerSettings::off, AnalyzerSettings::medium, 0.0f, AnalyzerSettings::defaultSlope },
        { "spectrumSpeed", "", AnalyzerSettings::bothFeeds, AnalyzerSettings::medium, 0.0f, AnalyzerSettings::defaultSlope },
    };
    // Text that is not a number leaves the default. A number out of range moves to the limit: 1e9
    // becomes 140 dB and a slope of -3 becomes 0.
    for (const auto& c : cases)
    {
        // Without this a case would inherit what the one before it restored.
        AnalyzerSettings::reset();
        juce::PropertySet file;
        file.setValue (c.key, c.text);
        AnalyzerSettings::restoreFrom (file);
        EXPECT_EQ (AnalyzerSettings::view(), c.view) << c.key << " = " << c.text;
        EXPECT_EQ (AnalyzerSettings::speed(), c.speed) << c.key << " = " << c.text;
        EXPECT_EQ (AnalyzerSettings::range(), c.range) << c.key << " = " << c.text;
        EXPECT_EQ (AnalyzerSettings::slope(), c.slope) << c.key << " = " << c.text;
    }
}

TEST_F (AnalyzerTest, SilentFeedsHoldThenFallAndReturnAtFullStrength)
{
    struct Case
    {
        const char* name;
        int framesPerBlock;
        // The bounds fit a wait of about twice the gap: a gap of 0.1 s waits 0.2 s and 0.2 s waits
        // 0.4 s, while a block every frame would give 0.033 s and is raised to the 0.12 s minimum.
        double shortestHold, longestHold;
    };
    // The wait follows the gaps seen between blocks, within 0.12 to 0.4 s (plus the frame that
    // notices it).
    const Case cases[] {
        { "a block every frame", 1, 0.12, 0.12 + frame },
        { "a block every 0.1 s", 6, 0.2, 0.25 },
        { "a block every 0.2 s", 12, 0.4, 0.4 + frame },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AnalyzerRig rig (false, true);
        test::PinkNoise noise (7);
        rig.postSource = [&]
        { return noise.next(); };
        const auto& feed = rig.analyzer.postFeed();

        auto lowestFade = 1.0f;
        auto lastData = 0.0;
        // 180 frames are 3 s, long enough for many blocks even at one every 12 frames.
        for (int f = 0; f < 180; ++f)
        {
            if (f % c.framesPerBlock == 0)
            {
                // A block carries the audio of all the frames until the next one, so the average
                // rate stays the same in each case.
                rig.push (AnalyzerRig::samplesPerFrame * c.framesPerBlock);
                // The display first sees this block in the frame run just below, which is one
                // frame later on the clock.
                lastData = rig.time + frame;
            }
            rig.run (1, false);
            // The first two block periods are left out, as the display has not yet seen the gaps
            // it is to bridge.
            if (f >= 2 * c.framesPerBlock)
                lowestFade = std::min (lowestFade, feed.fade());
        }
        EXPECT_EQ (lowestFade, 1.0f) << "the gaps between blocks made the trace flicker";
        const auto steady = feed.levels();

        auto previous = feed.levels();
        auto fallStart = 0.0, gone = 0.0;
        // The limit of 2 s ends the loop even if the trace never vanishes; the checks after it
        // then fail instead of the test hanging.
        while (feed.fade() > 0.0f && rig.time < lastData + 2.0)
        {
            rig.run (1, false);
            // A fallStart of 0 means the fall has not been seen yet, so this branch runs for its
            // first frame only.
            if (fallStart == 0.0 && feed.fade() < 1.0f)
            {
                fallStart = rig.time;
                for (size_t i = 0; i < previous.size(); ++i)
                {
                    // The fall is 150 dB a second, or 2.5 dB a frame. Points within 10 dB of the
                    // -140 dB floor are skipped, because the floor could cut their step short.
                    if (previous[i] > -130.0f)
                    {
                        ASSERT_NEAR (previous[i] - feed.levels()[i], 150.0 * frame, 1.0e-3) << "point " << i;
                    }
                }
            }
            previous = feed.levels();
        }
        gone = rig.time;
        EXPECT_GE (fallStart - lastData, c.shortestHold - 1.0e-9);
        EXPECT_LE (fallStart - lastData, c.longestHold + 1.0e-9);
        EXPECT_EQ (feed.fade(), 0.0f);
        EXPECT_LE (gone - fallStart, 0.5 + 1.0e-9);
        // Levels go back to the floor and do not stay where the fade left them, so old values
        // cannot show when audio returns.
        for (const auto level : feed.levels())
            ASSERT_EQ (level, -140.0f);

        // A single frame with audio brings the trace back at full strength, with no fade-in.
        rig.run (1);
        EXPECT_EQ (feed.fade(), 1.0f);
        rig.runSeconds (0.5);
        auto difference = 0.0;
        auto counted = 0;
        // Single points of a noise trace wander, so the mean difference over 100 Hz to 10 kHz is
        // compared instead.
        for (auto i = (size_t) rig.pointNear (100.0); i <= (size_t) rig.pointNear (10000.0); ++i, ++counted)
            difference += feed.levels()[i] - steady[i];
        EXPECT_NEAR (difference / counted, 0.0, 1.0);
    }
}

TEST_F (AnalyzerTest, ThePeakSearchFindsATonesFrequencyBetweenBins)
{
    const auto binHz = AnalyzerRig::sampleRate / FeedAnalysis::fftSize;
    const auto amplitude = 0.5f;
    // An amplitude of 0.5 is about -6.02 dB.
    const auto levelDb = 20.0f * std::log10 (amplitude);
    // Within a tenth of a bin and half a decibel.
    const auto frequencyTolerance = 0.1 * binHz;
    const auto levelTolerance = 0.5f;
    // The second tone sits at 85.37 bins on purpose, far enough from a bin centre that the nearest
    // bin alone would miss the tolerance.
    for (const auto hz : { 440.0, 85.37 * binHz, 3150.3, 7777.7 })
    {
        SCOPED_TRACE (juce::String (hz) + " Hz");
        AnalyzerRig rig (false, true);
        test::Tone tone { hz, amplitude };
        rig.postSource = [&]
        { return tone.next (AnalyzerRig::sampleRate); };
        rig.runSeconds (1.0);

        // The search starts 6 pixels beside the tone, so it has to find the peak and cannot simply
        // report what lies under the pointer.
        const auto x = rig.analyzer.xForFrequency ((float) hz) + 6.0f;
        const auto peak = rig.analyzer.peakNear (x, 0.4f);
        ASSERT_TRUE (peak.found);
        EXPECT_NEAR (peak.frequency, hz, frequencyTolerance);
        // The level is the tone's own and leaves out the tilt. At the default 4.5 dB/oct the trace
        // at 440 Hz is drawn about 5.3 dB lower, far outside this tolerance.
        EXPECT_NEAR (peak.level, levelDb, levelTolerance);
        // The position returned is that of the tone, not the place where the search began.
        EXPECT_NEAR (peak.x, rig.analyzer.xForFrequency ((float) hz), 0.5f);

        // No frame runs between this call and the next check, so the hover must do its own search.
        rig.analyzer.setHover (x, true);
        const auto& hover = rig.analyzer.getHoverPeak();
        ASSERT_TRUE (hover.found) << "switching the hover on looks at once";
        EXPECT_NEAR (hover.frequency, hz, frequencyTolerance);
        EXPECT_NEAR (hover.level, levelDb, levelTolerance);
        // The frames search again as the trace moves, and the peak must survive that.
        rig.runSeconds (0.5);
        EXPECT_TRUE (rig.analyzer.getHoverPeak().found);
        rig.analyzer.setHover (x, false);
        EXPECT_FALSE (rig.analyzer.getHoverPeak().found);
    }
}

TEST_F (AnalyzerTest, NoPeakFarFromTheToneOrWithoutAShownFeed)
{
    AnalyzerRig rig (false, true);
    test::Tone tone { 1000.0, 0.5f };
    rig.postSource = [&]
    { return tone.next (AnalyzerRig::sampleRate); };
    rig.runSeconds (1.0);
    // The same search that finds the tone at its own place must not reach it from 200 Hz, more
    // than two octaves below.
    EXPECT_FALSE (rig.analyzer.peakNear (rig.analyzer.xForFrequency (200.0f), 0.4f).found);
    EXPECT_TRUE (rig.analyzer.peakNear (rig.analyzer.xForFrequency (1000.0f), 0.4f).found);
    AnalyzerSettings::setView (AnalyzerSettings::off);
    // No frame has run since the view changed, so the search itself has to respect the setting and
    // not rely on a trace already gone.
    EXPECT_FALSE (rig.analyzer.peakNear (rig.analyzer.xForFrequency (1000.0f), 0.4f).found);
}

TEST_F (AnalyzerTest, TheMenuNamesEveryViewWhenBothFeedsExist)
{
    // Without arguments the rig has both a pre and a post feed.
    AnalyzerRig rig;
    EXPECT_EQ (describe (rig.analyzer.createSettingsMenu()),
               "Show pre + post [x]\nShow post only\nShow pre only\nOff\n--\nFreeze\n"
               "Speed: slow\nSpeed: medium (default) [x]\nSpeed: fast\n--\n"
               "Range: default [x]\nRange: 60 dB\nRange: 90 dB\nRange: 120 dB\n--\n"
               "Slope: 0 dB/oct\nSlope: 3 dB/oct\nSlope: 4.5 dB/oct (default) [x]\nSlope: 6 dB/oct\n--\n"
               "Reset analyzer");
}

TEST_F (AnalyzerTest, WithoutAPreFeedTheMenuOffersShowAndOff)
{
    // The first argument leaves out the pre feed. With nothing to choose between, the four view
    // items shrink to two and the rest of the menu stays the same.
    AnalyzerRig rig (false, true);
    EXPECT_EQ (describe (rig.analyzer.createSettingsMenu()),
               "Show [x]\nOff\n--\nFreeze\n"
               "Speed: slow\nSpeed: medium (default) [x]\nSpeed: fast\n--\n"
               "Range: default [x]\nRange: 60 dB\nRange: 90 dB\nRange: 120 dB\n--\n"
               "Slope: 0 dB/oct\nSlope: 3 dB/oct\nSlope: 4.5 dB/oct (default) [x]\nSlope: 6 dB/oct\n--\n"
               "Reset analyzer");
}

TEST_F (AnalyzerTest, ChoosingAnItemChangesEveryAnalysersSettings)
{
    AnalyzerRig first;
    AnalyzerRig second (false, true);
    struct Case
    {
        const char* item;
        std::function<bool()> applied;
        // The item that must be ticked in the second analyser's menu, or null where that is not
        // checked: this analyser has no pre feed and so offers no "Show post only".
        const char* tickedInTheOther;
    };
    // The cases run in this order and build on each other. The second "Freeze" undoes the first,
    // and the reset comes last, when view, speed, range and slope are all away from their
    // defaults.
    const Case cases[] {
        { "Show post only", []
          { return AnalyzerSettings::view() == AnalyzerSettings::postOnly; },
          nullptr },
        { "Freeze", []
          { return AnalyzerSettings::isFrozen(); },
          "Freeze" },
        { "Freeze", []
          { return ! AnalyzerSettings::isFrozen(); },
          nullptr },
        { "Speed: fast", []
          { return AnalyzerSettings::speed() == AnalyzerSettings::fast; },
          "Speed: fast" },
        { "Range: 90 dB", []
          { return AnalyzerSettings::range() == 90.0f; },
          "Range: 90 dB" },
        { "Slope: 6 dB/oct", []
          { return AnalyzerSettings::slope() == 6.0f; },
          "Slope: 6 dB/oct" },
        { "Off", []
          { return AnalyzerSettings::view() == AnalyzerSettings::off; },
          "Off" },
        { "Reset analyzer", []
          { return AnalyzerSettings::view() == 0 && AnalyzerSettings::speed() == 1 && ! AnalyzerSettings::isFrozen() && AnalyzerSettings::range() == 0.0f && AnalyzerSettings::slope() == 4.5f; },
          "Show" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // The menu is built anew for each case, since its items and ticks show the settings at the
        // moment it was made.
        ASSERT_TRUE (choose (first.analyzer.createSettingsMenu(), c.item));
        EXPECT_TRUE (c.applied());
        if (c.tickedInTheOther != nullptr)
        {
            EXPECT_TRUE (describe (second.analyzer.createSettingsMenu()).contains (juce::String (c.tickedInTheOther) + " [x]"));
        }
    }

    // A slope within 0.01 of an item ticks it.
    AnalyzerSettings::setSlope (4.505f);
    // 4.505 is 0.005 from the item and ticks it; 4.52 below is 0.02 away and does not.
    EXPECT_TRUE (describe (first.analyzer.createSettingsMenu()).contains ("Slope: 4.5 dB/oct (default) [x]"));
    AnalyzerSettings::setSlope (4.52f);
    EXPECT_FALSE (describe (first.analyzer.createSettingsMenu()).contains ("Slope: 4.5 dB/oct (default) [x]"));
}

TEST_F (AnalyzerTest, OffStopsBothFeedsAndDrawsNothing)
{
    AnalyzerRig rig;
    test::PinkNoise preNoise (1), postNoise (2);
    rig.preSource = [&]
    { return preNoise.next(); };
    rig.postSource = [&]
    { return postNoise.next(); };
    rig.runSeconds (0.5);
    ASSERT_TRUE (rig.pre->isActive());
    ASSERT_TRUE (rig.post->isActive());
    // Shows that there was something to see, so that the empty picture further down has a meaning.
    ASSERT_TRUE (anyPixelDrawn (render::renderComponent (rig.analyzer, 1.0f)));

    ASSERT_TRUE (choose (rig.analyzer.createSettingsMenu(), "Off"));
    // The menu only changes the setting. The feeds are switched off by the next frame, run here
    // without new audio.
    rig.run (1, false);
    EXPECT_FALSE (rig.pre->isActive());
    EXPECT_FALSE (rig.post->isActive());
    // Audio sent to a stopped feed must not pile up, or it would show as old sound when the view
    // is switched on again.
    rig.push (512);
    EXPECT_EQ (rig.pre->getNumReady(), 0);
    EXPECT_EQ (rig.post->getNumReady(), 0);
    EXPECT_FALSE (anyPixelDrawn (render::renderComponent (rig.analyzer, 1.0f)));

    ASSERT_TRUE (choose (rig.analyzer.createSettingsMenu(), "Show pre + post"));
    rig.run (1, false);
    EXPECT_TRUE (rig.pre->isActive());
    // The frame after the choice starts both feeds again without rebuilding the display.
    EXPECT_TRUE (rig.post->isActive());
}

TEST_F (AnalyzerTest, ShowPreOnlyWithoutAPreFeedShowsThePost)
{
    AnalyzerRig both;
    // Only an analyser with both feeds offers this item, so it is chosen there and reaches the
    // other one through the shared setting.
    ASSERT_TRUE (choose (both.analyzer.createSettingsMenu(), "Show pre only"));

    AnalyzerRig postOnly (false, true);
    test::Tone tone { 1000.0, 0.5f };
    postOnly.postSource = [&]
    { return tone.next (AnalyzerRig::sampleRate); };
    postOnly.runSeconds (0.5);
    // Taking the setting literally would leave this display empty, as it has no pre feed to show.
    EXPECT_TRUE (postOnly.post->isActive());
    EXPECT_EQ (postOnly.analyzer.postFeed().fade(), 1.0f);
    EXPECT_TRUE (postOnly.analyzer.peakNear (postOnly.analyzer.xForFrequency (1000.0f), 0.4f).found);
    EXPECT_TRUE (anyPixelDrawn (render::renderComponent (postOnly.analyzer, 1.0f)));

    // Where a pre feed exists the same setting is followed, and the post feed stops.
    both.run (1, false);
    EXPECT_TRUE (both.pre->isActive());
    EXPECT_FALSE (both.post->isActive());
}

TEST_F (AnalyzerTest, FreezingKeepsTheTracesAndLeavesTheFeedsUndrained)
{
    AnalyzerRig rig (false, true);
    test::PinkNoise noise (3);
    rig.postSource = [&]
    { return noise.next(); };
    rig.runSeconds (0.5);
    // A copy, not a reference, as it has to outlast the frames that follow.
    const auto before = rig.analyzer.postFeed().levels();

    AnalyzerSettings::setFrozen (true);
    rig.runSeconds (0.5);
    EXPECT_EQ (rig.analyzer.postFeed().levels(), before);
    // Half a second is 30 frames, and all their audio must still be waiting: a frozen display
    // takes nothing out of the feed.
    EXPECT_EQ (rig.post->getNumReady(), 30 * AnalyzerRig::samplesPerFrame);
}

TEST_F (AnalyzerTest, AHiddenAnalyserLeavesItsFeedsAlone)
{
    AnalyzerRig rig (false, true);
    test::PinkNoise noise (4);
    rig.postSource = [&]
    { return noise.next(); };
    rig.analyzer.setVisible (false);
    rig.run (10);
    EXPECT_EQ (rig.post->getNumReady(), 10 * AnalyzerRig::samplesPerFrame);
    // The levels are still empty because no frame has done any work yet, not even laying out the
    // points.
    EXPECT_TRUE (rig.analyzer.postFeed().levels().empty());

    rig.analyzer.setVisible (true);
    rig.run (1);
    // The first visible frame takes the whole backlog, the ten hidden frames and its own.
    EXPECT_EQ (rig.post->getNumReady(), 0);
}

TEST_F (AnalyzerTest, FewSamplesPerFrameTransformEveryFewFramesAndKeepEasing)
{
    AnalyzerRig rig (false, true);
    // Starts silent, so the trace is at rest before the tone is raised below.
    test::Tone tone { 1000.0, 0.0f };
    rig.postSource = [&]
    { return tone.next (AnalyzerRig::sampleRate); };
    rig.runSeconds (1.0);
    const auto point = (size_t) rig.pointNear (1000.0);
    // A reference, so each pass of the loop reads the level the latest frame wrote.
    const auto& levels = rig.analyzer.postFeed().levels();

    // The tone starts with 200 new samples a frame: nothing rises before the third frame brings
    // 512 new samples and a transform, and the display keeps rising toward it on the frames
    // between transforms.
    tone.amplitude = 0.5f;
    auto previous = levels[point];
    for (int f = 1; f <= 8; ++f)
    {
        SCOPED_TRACE ("frame " + juce::String (f));
        rig.push (200);
        rig.run (1, false);
        // After two frames 400 samples have come, too few for the 512 of a transform; the third
        // makes 600. At most 88 are then left over, so frames 4 and 5 must rise without a new
        // transform.
        if (f < 3)
            EXPECT_LE (levels[point], previous);
        else
            EXPECT_GT (levels[point], previous);
        previous = levels[point];
    }
}

TEST_F (AnalyzerTest, ANewLayoutRisesFromTheFloorAndHoldsNoLevelTheAudioNeverReached)
{
    AnalyzerRig rig (false, true);
    const auto amplitude = 0.5f;
    test::Tone tone { 1000.0, amplitude };
    rig.postSource = [&]
    { return tone.next (AnalyzerRig::sampleRate); };
    const auto& feed = rig.analyzer.postFeed();
    // About -6.02 dB. The slope adds nothing at 1 kHz, where the tone sits, so this is the highest
    // value the display should reach.
    const auto toneDb = 20.0f * std::log10 (amplitude);
    // The second width lays the points out again while the tone is already sounding, the case in
    // which a wrong starting level would be held as a peak.
    for (const auto width : { 480, 400 })
    {
        SCOPED_TRACE (juce::String (width) + " pixels");
        rig.analyzer.setSize (width, 200);
        for (int f = 0; f < 60; ++f)
        {
            rig.run (1);
            const auto& levels = feed.levels();
            const auto& peaks = feed.peaks();
            // Checked in each frame and not just at the end, because a level that starts too high
            // would have fallen back within the second.
            ASSERT_LE (*std::max_element (levels.begin(), levels.end()), toneDb) << "frame " << f;
            ASSERT_LE (*std::max_element (peaks.begin(), peaks.end()), toneDb) << "frame " << f;
        }
    }
}

/** The analyser over its screen's background, with the owner's tag dot at the hover peak. */
juce::Image screenPicture (SpectrumAnalyzer& analyzer, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) analyzer.getWidth() * scale), juce::roundToInt ((float) analyzer.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (screenTheme().bg);
    g.drawImageAt (render::renderComponent (analyzer, scale), 0, 0);
    // The analyser's picture already has the pixels of this scale, so it is drawn before the
    // transform. The dot uses the component's own coordinates and is drawn after it; the other
    // order would enlarge the picture twice.
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto& peak = analyzer.getHoverPeak();
    g.setColour (screenTheme().text);
    // Moving back by 2.5 puts the centre of the 5-pixel dot on the peak.
    g.fillEllipse (peak.x - 2.5f, peak.y - 2.5f, 5.0f, 5.0f);
    return image;
}

TEST_F (AnalyzerTest, PicturesInEverySkin)
{
    for (const auto& [skin, name] : { std::pair { Skin::instrument, "instrument" }, std::pair { Skin::studio, "studio" }, std::pair { Skin::black, "black" } })
    {
        test::ScopedSkin scopedSkin (skin);
        AnalyzerRig rig;
        // Fixed seeds and levels give the same picture on each run, which a comparison with stored
        // files depends on.
        test::PinkNoise noise (11, 0.08f);
        test::Tone tone { 110.0, 0.5f };
        rig.preSource = [&]
        { return noise.next(); };
        // Driving the tone hard through tanh adds odd harmonics, so the 110 Hz tone has a clear
        // peak at its third, 330 Hz, where the hover is placed.
        rig.postSource = [&]
        { return 0.7f * std::tanh (8.0f * tone.next (AnalyzerRig::sampleRate)); };
        rig.runSeconds (1.0);
        rig.analyzer.setHover (rig.analyzer.xForFrequency (330.0f), true);
        rig.runSeconds (0.5);
        const auto& peak = rig.analyzer.getHoverPeak();
        // The dot is drawn at the hover peak, so without one the pictures would differ for the
        // wrong reason.
        ASSERT_TRUE (peak.found);
        EXPECT_NEAR (peak.frequency, 330.0f, 1.0f);

        for (const auto scale : { 1.0f, 2.0f })
        {
            // For the studio skin at scale 2 this gives "analyser-studio-200.png".
            const auto file = "analyser-" + juce::String (name) + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (test::matchesReferencePicture (screenPicture (rig.analyzer, scale), file));
        }
    }
}

/** With a backdrop the display asks for a repaint of just the rows its traces moved through.
    Painting only those, frame after frame and with some frames left unpainted as while the window
    is busy, leaves every pixel as a paint of the whole display composed afresh, at 100 % and 200 %. */
TEST_F (AnalyzerTest, RepaintingOnlyWhereTheTracesMovedLeavesTheWholePicture)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        AnalyzerRig rig;
        test::PinkNoise noise (5, 0.3f);
        test::Tone tone { 330.0, 0.4f };
        rig.preSource = [&]
        { return noise.next(); };
        rig.postSource = [&]
        { return 0.5f * std::tanh (3.0f * tone.next (AnalyzerRig::sampleRate)) + noise.next(); };

        const auto width = juce::roundToInt ((float) rig.analyzer.getWidth() * scale);
        const auto height = juce::roundToInt ((float) rig.analyzer.getHeight() * scale);
        juce::Image backdrop (juce::Image::RGB, width, height, false);
        // Neighbouring pixels get different colours, so a strip copied to the wrong place or left
        // stale shows as a difference. The cast wraps at 256: x = 37 gives 259, which is stored as
        // 3.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                backdrop.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 3), (juce::uint8) 40));
        rig.analyzer.backdropSource = [&backdrop] (float)
        { return SpectrumAnalyzer::Backdrop { backdrop, {}, 0 }; };
        auto* recorder = new test::RepaintRecorder (rig.analyzer);
        // The component takes ownership of the recorder, so the raw pointer is good only until the
        // cached image is replaced at the end of the loop.
        rig.analyzer.setCachedComponentImage (recorder);

        juce::Image shown (juce::Image::ARGB, width, height, true);
        rig.runSeconds (0.3);
        // The first paint covers everything. The partial repaints after it only make sense on top
        // of a complete picture.
        recorder->invalidateAll();
        recorder->paintAsked (shown, scale);
        auto largestAsked = 0;
        for (int i = 0; i < 120; ++i)
        {
            rig.run (1);
            // Adds up the areas as they were asked for, so overlapping ones count more than once
            // and the figure errs on the large side.
            auto asked = 0;
            for (const auto& area : recorder->getAsked())
                asked += area.getWidth() * area.getHeight();
            largestAsked = std::max (largestAsked, asked);
            // Each fourth frame stays unpainted, and its areas must still be there together with
            // those of the next frame when painting goes on.
            if (i % 4 != 3)
                recorder->paintAsked (shown, scale);
        }
        // The last pass, i = 119, is one of the unpainted ones, so its areas have to be painted
        // before the comparison.
        recorder->paintAsked (shown, scale);

        // A new layout composes the whole picture again.
        rig.analyzer.resized();
        juce::Image whole (juce::Image::ARGB, width, height, true);
        recorder->invalidateAll();
        recorder->paintAsked (whole, scale);
        // No tolerance is given: a single pixel left from an earlier trace is a failure.
        EXPECT_EQ (test::differingPixels (shown, whole), 0);
        // Repainting everything in each frame would also give equal pictures, so even the busiest
        // frame must ask for less than half of the display.
        EXPECT_LT (largestAsked, rig.analyzer.getWidth() * rig.analyzer.getHeight() / 2);
        // Removes the recorder, which deletes it, while the analyser it refers to still exists.
        rig.analyzer.setCachedComponentImage (nullptr);
    }
}
} // namespace
} // namespace velor
