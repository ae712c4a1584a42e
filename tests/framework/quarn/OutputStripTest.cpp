/*
 * Drives an OutputStrip with hand-made audio blocks and simulated time, then checks its meter
 * state, readout, layout, repaints, accessibility and pixels. A block goes into the
 * LevelMeterSource first and shows in the meter state after the next advanceFrame, so tests feed
 * before they step a frame. Bars fall with time, while hold markers, clip lamps and the highest
 * peak outlast them until a timeout or a reset. Tests that need several independent cases
 * therefore reset the peaks or feed a full-scale block between them.
 */
#include "support/EditorTestSupport.h"
#include "support/RepaintRecorder.h"

#include "framework/editor/base/HelpText.h"
#include "framework/processor/Params.h"
#include "framework/quarn/controls/OutputStrip.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
/** Decibel figures are compared to a hundredth of a dB. */
constexpr float dbTolerance = 0.01f;
// Not an ASCII character, so it has to go through CharPointer_UTF8. It also keeps negative
// readouts distinct from the plain "-" that stands for no peak.
const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

/** A strip at its editor size on a free-standing meter source, hosting one knob. Frames are
    driven with simulated time. */
struct OutputStripMeter : ::testing::Test
{
    OutputStripMeter() { strip.setSize (88, 536); }

    /** One block whose channels peak at the given linear values. */
    void feed (std::initializer_list<float> peaks)
    {
        // The number of peaks sets the number of channels, so a single value makes a mono block.
        juce::AudioBuffer<float> block ((int) peaks.size(), 64);
        // A new AudioBuffer holds uninitialised samples, which could otherwise outdo the one peak
        // set per channel.
        block.clear();
        int ch = 0;
        for (const auto peak : peaks)
            block.setSample (ch++, 17, peak);
        source.write (block);
    }

    // Time carries on from the previous call, since advanceFrame takes an absolute time in
    // seconds. A negative interval moves the clock back.
    void frames (int count, double interval = 1.0 / 60.0)
    {
        for (int i = 0; i < count; ++i)
        {
            time += interval;
            strip.advanceFrame (time);
        }
    }

    const PeakMeterState::Channel& left() const { return strip.getMeterState().channel (0); }
    const PeakMeterState::Channel& right() const { return strip.getMeterState().channel (1); }

    // The -200 dB limit replaces JUCE's default of -100 dB, at or below which decibelsToGain
    // returns zero.
    static float gainFor (float db) { return juce::Decibels::decibelsToGain (db, -200.0f); }

    // Declaration order matters from here to the strip: the knob refers to the parameter, and the
    // strip to the source and the knob, so each must be built before and destroyed after its user.
    velor::LevelMeterSource source;
    std::unique_ptr<juce::AudioParameterFloat> output = velor::params::decibels ("output", "Output", -24.0f, 24.0f, 0.0f, 0.0f);
    velor::Knob knob { *output, nullptr, "Output", velor::Knob::Style::fromCentre };
    OutputStrip strip { source, { &knob }, "Peak" };
    double time = 100.0;
};

TEST_F (OutputStripMeter, MonoSourceDrivesBothBarsIdentically)
{
    feed ({ gainFor (-6.0f) });
    frames (1);
    EXPECT_NEAR (left().bar, -6.0f, dbTolerance);
    // Each block is quieter than the falling bars, so this compares the fall and not just the
    // rise. In the first round the bars drop from -6 to -6.25 dB while the block peaks at -12 dB.
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_EQ (left().bar, right().bar);
        EXPECT_EQ (left().hold, right().hold);
        feed ({ gainFor (-12.0f - (float) i) });
        frames (1);
    }

    // A stereo source after it moves the two bars apart again.
    feed ({ gainFor (-3.0f), gainFor (-40.0f) });
    // The left bar jumps up to its new peak, but the right one only goes on falling: after 30
    // frames it is near -13.5 dB, and this frame takes it to about -13.75 dB, not to -40 dB.
    frames (1);
    EXPECT_NEAR (left().bar, -3.0f, dbTolerance);
    EXPECT_LT (right().bar, -6.0f);
}

TEST_F (OutputStripMeter, BarsFallFifteenDecibelsPerSecondToTheFloor)
{
    feed ({ 1.0f, 1.0f });
    frames (1);
    EXPECT_NEAR (left().bar, 0.0f, dbTolerance);

    // Nothing is fed here, so 60 frames of 1/60 s are one second of pure fall.
    frames (60);
    EXPECT_NEAR (left().bar, -15.0f, dbTolerance);
    EXPECT_NEAR (right().bar, -15.0f, dbTolerance);

    // Ten more seconds would be worth 150 dB, so the bars must stop exactly at the floor instead
    // of running on below it.
    frames (600);
    EXPECT_EQ (left().bar, PeakMeterState::floorDb);
    EXPECT_EQ (right().bar, PeakMeterState::floorDb);
}

TEST_F (OutputStripMeter, FrameIntervalIsClampedBeforeTheBarsFall)
{
    // The fall is 15 dB per second times the gap, with the gap held between 0 and 0.1 s: 0.05 s
    // gives 0.75 dB, while 5 s gives 1.5 dB rather than 75 dB.
    const struct
    {
        double gap;
        float fall;
    } cases[] = {
        { 1.0 / 60.0, 0.25f },
        { 0.05, 0.75f },
        { 5.0, 1.5f },  // a stalled display falls by one tenth of a second only
        { -1.0, 0.0f }, // a clock that steps back stops the meter for that frame
    };
    for (const auto& c : cases)
    {
        // Full scale lifts the bars back to 0 dB, so every case starts from the same level
        // whatever the one before it did.
        feed ({ 1.0f, 1.0f });
        frames (1);
        frames (1, c.gap);
        EXPECT_NEAR (left().bar, -c.fall, dbTolerance) << "gap " << c.gap;
    }
}

TEST_F (OutputStripMeter, HoldMarkerStaysOneAndAHalfSecondsThenDropsToTheBar)
{
    frames (1);
    feed ({ gainFor (-6.0f), gainFor (-6.0f) });
    // A step of 1/64 s is exact in binary, so adding it up frame after frame brings in no rounding
    // that could shift the moment of the drop.
    frames (1, 1.0 / 64.0);
    const auto held = left().hold;
    EXPECT_NEAR (held, -6.0f, dbTolerance);

    int dropFrame = 0;
    // Stops at the first change of the marker. If it never moves within 120 frames, dropFrame
    // stays 0 and the lower bound below fails.
    for (int frame = 1; frame <= 120 && dropFrame == 0; ++frame)
    {
        frames (1, 1.0 / 64.0);
        if (left().hold != held)
        {
            dropFrame = frame;
            // The marker lands on the bar in one step instead of gliding down. By then the bar has
            // fallen for about 1.5 s, from -6 to roughly -28.5 dB.
            EXPECT_EQ (left().hold, left().bar);
        }
    }
    // 1.5 s is 96 frames of 1/64 s; the marker moves on the first frame past it.
    EXPECT_GE (dropFrame, 96);
    EXPECT_LE (dropFrame, 97);

    // A new peak above the bar lifts the marker at once.
    feed ({ gainFor (-1.0f), gainFor (-1.0f) });
    frames (1);
    EXPECT_NEAR (left().hold, -1.0f, dbTolerance);
}

TEST_F (OutputStripMeter, FullScaleSampleLightsItsLampAndTurnsTheReadoutRedUntilClicked)
{
    feed ({ 1.0f, 0.0f });
    frames (1);
    EXPECT_TRUE (left().clip);
    EXPECT_FALSE (right().clip);
    EXPECT_EQ (OutputStrip::readoutText (strip.getMeterState().getHighestPeak()), "0.0");
    EXPECT_EQ (OutputStrip::readoutColour (strip.getMeterState().getHighestPeak()), juce::Colour (0xFFFF3B30));

    // Ten seconds without audio outlast both the bars and the hold time, yet the lamp and the
    // highest peak must stay until the click.
    frames (600);
    EXPECT_TRUE (left().clip);
    EXPECT_EQ (strip.getMeterState().getHighestPeak(), 0.0f);

    const juce::Point<float> onTheMeter (44.0f, 200.0f);
    strip.mouseDown (velor::test::mouseAt (strip, onTheMeter, {}, onTheMeter));
    EXPECT_FALSE (left().clip);
    EXPECT_EQ (strip.getMeterState().getHighestPeak(), PeakMeterState::floorDb);
    EXPECT_EQ (OutputStrip::readoutText (strip.getMeterState().getHighestPeak()), "-");
    EXPECT_EQ (OutputStrip::readoutColour (strip.getMeterState().getHighestPeak()), juce::Colour (0xFFF4F4F7));
}

TEST_F (OutputStripMeter, ClipLampLightsOnlyWithinAThousandthOfADecibelOfFullScale)
{
    const struct
    {
        float peak;
        bool lit;
    } cases[] = {
        { 1.0f, true },
        { 1.5f, true },
        { 0.9999f, true }, // -0.0009 dB
        { 0.999f, false }, // -0.0087 dB
        { 0.5f, false },
    };
    for (const auto& c : cases)
    {
        // The lamp and the highest peak latch, so without this reset the loud cases would leave
        // the quieter ones after them lit and red.
        strip.resetPeaks();
        feed ({ c.peak, c.peak });
        frames (1);
        EXPECT_EQ (left().clip, c.lit) << c.peak;
        EXPECT_EQ (right().clip, c.lit) << c.peak;
        EXPECT_EQ (OutputStrip::readoutColour (strip.getMeterState().getHighestPeak()) == juce::Colour (0xFFFF3B30), c.lit) << c.peak;
    }
}

TEST_F (OutputStripMeter, ResetDropsHoldsToTheBarsAndKeepsTheBars)
{
    feed ({ gainFor (-3.0f), gainFor (-9.0f) });
    frames (1);
    // Half a second takes the left bar from -3 to about -10.5 dB but is shorter than the hold
    // time. The marker is thus still at -3 dB, and the reset has a visible distance to close.
    frames (30);
    const auto leftBar = left().bar, rightBar = right().bar;
    EXPECT_GT (left().hold, leftBar);

    strip.resetPeaks();
    EXPECT_EQ (left().bar, leftBar);
    EXPECT_EQ (right().bar, rightBar);
    EXPECT_EQ (left().hold, leftBar);
    EXPECT_EQ (right().hold, rightBar);
}

TEST (OutputStripReadout, TextsAndColours)
{
    // The dash covers -100 dB and below, and -99.9 dB is already a figure. A peak of -0.01 dB
    // rounds to 0.0 but keeps its minus sign and stays uncoloured, which tells it from true full
    // scale.
    const struct
    {
        float peak;
        juce::String text;
        bool red;
    } cases[] = {
        { -120.0f, "-", false },
        { -100.0f, "-", false },
        { -99.9f, minus + "99.9", false },
        { -6.0f, minus + "6.0", false },
        { -0.01f, minus + "0.0", false },
        { 0.0f, "0.0", true },
        { 2.5f, "2.5", true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (OutputStrip::readoutText (c.peak), c.text) << c.peak;
        EXPECT_EQ (OutputStrip::readoutColour (c.peak) == juce::Colour (0xFFFF3B30), c.red) << c.peak;
    }
}

TEST (OutputStripScale, PlacesLevelsOnTheMeter)
{
    const juce::Rectangle<float> meter (25.6f, 83.2f, 44.0f, 284.0f);
    const auto travel = 284.0f - 9.6f;
    // Levels outside -60 to 0 dB are held to the ends, 4.8 inside the meter. The scale has two
    // straight parts: the top 24 dB take 62 % of the travel and the other 36 dB the rest. So -42
    // dB, halfway through the lower part, sits at 0.62 + 0.19 = 0.81, or y = 88 + 0.81 * 274.4 =
    // 310.264.
    const struct
    {
        float db;
        float y;
    } cases[] = {
        { 6.0f, 83.2f + 4.8f },
        { 0.0f, 83.2f + 4.8f },
        { -24.0f, 83.2f + 4.8f + 0.62f * travel },
        { -42.0f, 83.2f + 4.8f + 0.81f * travel },
        { -60.0f, 83.2f + 4.8f + travel },
        { -120.0f, 83.2f + 4.8f + travel },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (OutputStrip::levelToY (c.db, meter), c.y, 0.001f) << c.db;
}

/** Each frame asks for a repaint of only what of the bars, markers and readout moved. Painting
    just that, frame after frame and with some frames left unpainted as while the window is busy,
    leaves every pixel as a paint of the whole strip, at 100 % and 200 %. */
TEST_F (OutputStripMeter, RepaintingOnlyWhatMovedLeavesTheWholePicture)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    // Only a visible component passes its repaints on.
    strip.setVisible (true);
    auto* recorder = new velor::test::RepaintRecorder (strip);
    // The component takes ownership of the recorder, so the raw pointer is good only until the
    // cached image is set to null at the end of the test.
    strip.setCachedComponentImage (recorder);
    const auto meterPixelCount = juce::roundToInt (strip.getMeterArea().getWidth() * strip.getMeterArea().getHeight());
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto picture = [&]
        { return juce::Image (juce::Image::ARGB, juce::roundToInt (88.0f * scale), juce::roundToInt (536.0f * scale), true); };
        auto shown = picture();
        // The picture starts fully transparent, so the first paint has to cover the whole strip
        // before partial paints can build on it.
        recorder->invalidateAll();
        recorder->paintAsked (shown, scale);

        // The fixed seed gives both scales the same run of levels and makes a failure repeatable.
        juce::Random random (4);
        auto asked = 0;
        constexpr int numFrames = 400;
        for (int frame = 0; frame < numFrames; ++frame)
        {
            // Loud, then quiet so that the hold markers drop, a full-scale peak that lights a lamp,
            // then silence in which the bars fall out of sight; now and then a frame without audio.
            const auto peak = frame < 60 ? 0.3f + 0.6f * random.nextFloat() : 0.2f * random.nextFloat();
            // The left bar is at 0 dB here and no later block lifts it back there. The 249 frames
            // that follow are worth about 62 dB of fall, enough to take it past -60 dB, where bars
            // are no longer drawn.
            if (frame == 150)
                feed ({ 1.0f, 0.3f });
            else if (frame < 200 && frame % 5 != 4)
                feed ({ peak, peak * random.nextFloat() });
            frames (1);
            for (const auto& area : recorder->getAsked())
                asked += area.getWidth() * area.getHeight();
            // Every third frame is left unpainted, so the next paint must also cover what moved in
            // the skipped one.
            if (frame % 3 != 2)
                recorder->paintAsked (shown, scale);
        }
        recorder->paintAsked (shown, scale);

        auto whole = picture();
        recorder->invalidateAll();
        recorder->paintAsked (whole, scale);
        EXPECT_EQ (velor::test::differingPixels (shown, whole), 0);
        // Pixel equality alone would also hold if every frame repainted everything. This bounds
        // the average area asked for per frame to a quarter of the meter.
        EXPECT_LT (asked / numFrames, meterPixelCount / 4);
        // Puts the lamp out again, so that the pass at the next scale also sees it light up.
        strip.resetPeaks();
    }
    strip.setCachedComponentImage (nullptr);
}

TEST_F (OutputStripMeter, LayoutWithAndWithoutTheExtraControl)
{
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (14, 436, 60, 86));
    // Gives 536 - 83.2 - 136.8 = 316.
    EXPECT_FLOAT_EQ (strip.getMeterArea().getHeight(), 536.0f - 83.2f - 0.8f * 171.0f);
    EXPECT_EQ (strip.getReadoutArea(), (juce::Rectangle<float> (17.6f, 32.8f, 52.8f, 20.8f)));

    juce::Component autoSwitch;
    // The 0 is the index of the knob that the control goes under. The control takes 40 * 0.8 = 32
    // pixels, so the knob moves up from 436 to 404 and the meter shrinks from 316 to 284.
    strip.setExtraControl (&autoSwitch, 0);
    EXPECT_TRUE (autoSwitch.isVisible());
    EXPECT_EQ (autoSwitch.getParentComponent(), &strip);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (14, 404, 60, 86));
    EXPECT_EQ (autoSwitch.getBounds(), juce::Rectangle<int> (18, 499, 51, 22));
    EXPECT_FLOAT_EQ (strip.getMeterArea().getHeight(), 536.0f - 83.2f - 0.8f * 211.0f);
}

/** Two knobs with the extra control under the first: a column of three to Tab through. */
struct OutputStripColumn : ::testing::Test
{
    OutputStripColumn()
    {
        // A plain Component does not take keyboard focus by default, and the traverser would leave
        // it out of its list.
        extra.setWantsKeyboardFocus (true);
        strip.setExtraControl (&extra, 0);
        root.addAndMakeVisible (strip);
        root.setBounds (0, 0, 100, 700);
        strip.setBounds (6, 10, 88, 680);
    }

    velor::LevelMeterSource source;
    std::unique_ptr<juce::AudioParameterFloat> drive = velor::params::decibels ("drive", "Drive", 0.0f, 36.0f, 0.0f, 0.0f);
    std::unique_ptr<juce::AudioParameterFloat> output = velor::params::decibels ("output", "Output", -24.0f, 24.0f, 0.0f, 0.0f);
    velor::Knob first { *drive, nullptr, "Drive", velor::Knob::Style::fromMinimum };
    velor::Knob second { *output, nullptr, "Output", velor::Knob::Style::fromCentre };
    juce::Component extra;
    OutputStrip strip { source, { &first, &second }, "Peak" };
    juce::Component root;
};

TEST_F (OutputStripColumn, KnobsAndExtraControlAreLaidOutAndTabbedTopToBottom)
{
    // From h - 14.4: the second knob, then 101.6 up and 32 more for the control under the first.
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (14, 580, 60, 86));
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (14, 446, 60, 86));
    EXPECT_EQ (extra.getBounds(), juce::Rectangle<int> (18, 542, 51, 22));
    // The 127 is the 101.6 pixel step between knobs before scaling by 0.8, and the 40 is the extra
    // control's 32 pixels. The meter is left with 680 - 83.2 - 270.4 = 326.4.
    EXPECT_FLOAT_EQ (strip.getMeterArea().getHeight(), 680.0f - 83.2f - 0.8f * (127.0f + 171.0f + 40.0f));

    const auto order = juce::KeyboardFocusTraverser().getAllComponents (&root);
    // The extra control joined the strip after both knobs, so this order follows the layout, with
    // top edges at 446, 542 and 580, and not the order of adding.
    EXPECT_EQ (order, (std::vector<juce::Component*> { &first, &extra, &second }));
}

TEST_F (OutputStripMeter, CarriesItsHelpAndResetsFromAccessibility)
{
    const juce::String help ("Output: peak meter. Click it to reset the peak and the clip lamps");
    EXPECT_EQ (strip.getProperties()[velor::helpProperty].toString(), help);
    EXPECT_EQ (strip.getDescription(), help);
    EXPECT_TRUE (strip.getTitle().isNotEmpty());

    // Only the right channel reaches full scale, so the "0.0" read below shows that the value is
    // the higher of the two channels' peaks.
    feed ({ gainFor (-6.0f), 1.0f });
    frames (1);

    // Accessibility handlers exist only for components in a window.
    velor::test::showOnDesktop (strip);
    auto* handler = strip.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::group);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "0.0");

    // Pressing has to do what a click on the meter does: put out the lamp and bring the value back
    // to the dash.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_FALSE (right().clip);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "-");
}

/** The meter well's pixels with the bars at a level, rendered at 100 %. */
juce::Image meterPixels (float levelDb)
{
    velor::LevelMeterSource source;
    OutputStrip strip (source, {}, "Peak");
    strip.setSize (88, 300);
    // At the floor no block is written at all, which makes that picture the silent baseline for
    // the others.
    if (levelDb > PeakMeterState::floorDb)
    {
        juce::AudioBuffer<float> block (2, 16);
        block.clear();
        block.setSample (0, 3, juce::Decibels::decibelsToGain (levelDb, -200.0f));
        block.setSample (1, 3, juce::Decibels::decibelsToGain (levelDb, -200.0f));
        source.write (block);
    }
    strip.advanceFrame (1.0);
    // Rounded outwards and widened by two pixels, so that anything drawn on the well's edge is
    // compared too.
    const auto area = strip.getMeterArea().getSmallestIntegerContainer().expanded (2);
    return velor::render::renderComponent (strip, 1.0f).getClippedImage (area);
}

// The loops run over the size of a, so both images must have the same size.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (OutputStripPaint, BarsAtOrBelowMinusSixtyAreNotDrawn)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    const auto silent = meterPixels (PeakMeterState::floorDb);
    EXPECT_TRUE (samePixels (meterPixels (-61.0f), silent));
    EXPECT_TRUE (samePixels (meterPixels (-60.0f), silent));
    // Shows that the cropped area does change once a bar is drawn; without it the two matches
    // above would prove little.
    EXPECT_FALSE (samePixels (meterPixels (-58.0f), silent));
}
/** A strip painted once and then changed paints as a strip built that way from the start. */
TEST (OutputStripPaint, FollowsFinishSizeAndScaleChangesAfterItsFirstPaint)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    velor::LevelMeterSource source;
    // The strips share a source that is never written to, and none is advanced, so their pictures
    // can differ only through finish, size and scale.
    const auto makeStrip = [&source] (Finish finish, int height)
    {
        auto strip = std::make_unique<OutputStrip> (source, std::vector<velor::Knob*> {}, "Peak");
        strip->finishSource = [finish]
        { return finish; };
        strip->setSize (88, height);
        return strip;
    };

    auto strip = makeStrip (Finish::Black, 300);
    // The picture is thrown away. The paint itself matters, since anything the strip keeps from it
    // must not show up after the changes below.
    velor::render::renderComponent (*strip, 1.0f);

    // Only the callback is swapped, with no other call to the strip, so the next paint has to ask
    // for the finish again.
    strip->finishSource = []
    { return Finish::Purple; };
    EXPECT_TRUE (samePixels (velor::render::renderComponent (*strip, 1.0f), velor::render::renderComponent (*makeStrip (Finish::Purple, 300), 1.0f)));

    strip->setSize (88, 340);
    EXPECT_TRUE (samePixels (velor::render::renderComponent (*strip, 1.0f), velor::render::renderComponent (*makeStrip (Finish::Purple, 340), 1.0f)));
    // The same strip has just been painted at 100 %, so this catches anything kept at that scale
    // and reused at 200 %.
    EXPECT_TRUE (samePixels (velor::render::renderComponent (*strip, 2.0f), velor::render::renderComponent (*makeStrip (Finish::Purple, 340), 2.0f)));
}
} // namespace
} // namespace quarn
