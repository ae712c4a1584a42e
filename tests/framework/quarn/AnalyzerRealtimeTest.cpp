#include "support/AnalyzerRig.h"
#include "support/MessagePump.h"
#include "support/RealtimeGuard.h"

#include "framework/quarn/controls/AnalyzerSettings.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
using test::RealtimeGuard;

struct Counts
{
    int allocations = 0, locks = 0;
};

/** Runs display frames counting only the frames themselves. The window paints what they
    invalidated after every `framesPerPaint` frames, as the message loop does, so JUCE's list of
    regions to repaint is emptied (its storage kept) as on a real display; frames in between pile
    their areas up as while the window's last paint is still being shown. */
Counts watchedSeconds (test::AnalyzerRig& rig, double seconds, bool feeding = true, int framesPerPaint = 1)
{
    Counts counts;
    for (int frame = 0; frame < juce::roundToInt (seconds / test::AnalyzerRig::frameSeconds); ++frame)
    {
        if (feeding)
            rig.push (test::AnalyzerRig::samplesPerFrame);
        rig.time += test::AnalyzerRig::frameSeconds;
        {
            RealtimeGuard guard;
            rig.analyzer.frame (rig.time);
            counts.allocations += guard.allocations();
            counts.locks += guard.locks();
        }
        if ((frame + 1) % framesPerPaint != 0)
            continue;
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (auto* peer = rig.analyzer.getPeer())
            peer->performAnyPendingRepaintsNow();
    }
    return counts;
}
} // namespace

/** Without a backdrop the display paints its traces through the renderer and repaints whole; with
    one it keeps them composed in an image of its own and repaints only where they moved. */
class AnalyzerRealtime : public ::testing::TestWithParam<bool>
{
};

TEST_P (AnalyzerRealtime, DisplayFramesNeitherAllocateNorLock)
{
    AnalyzerSettings::reset();
    test::AnalyzerRig rig;
    test::PinkNoise noise (9);
    test::Tone tone { 220.0, 0.5f };
    rig.preSource = [&]
    { return noise.next(); };
    rig.postSource = [&]
    { return std::tanh (4.0f * tone.next (test::AnalyzerRig::sampleRate)); };
    const juce::Image backdrop (juce::Image::RGB, rig.analyzer.getWidth(), rig.analyzer.getHeight(), true);
    if (GetParam())
        rig.analyzer.backdropSource = [&backdrop] (float)
        { return SpectrumAnalyzer::Backdrop { backdrop, {}, 0 }; };

    // Sizing the display and the first repaint's bookkeeping happen before the watched frames,
    // among them the window's list of areas growing to hold a repaint for every strip.
    rig.runSeconds (0.5);
    watchedSeconds (rig, 0.5, true, 3);
    rig.analyzer.setHover (rig.analyzer.xForFrequency (660.0f), true);
    watchedSeconds (rig, 0.5);
    ASSERT_NE (rig.analyzer.getPeer(), nullptr) << "the frames only run for an analyser on screen";

    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] {
        { "steady with hover", [] {} },
        { "fast speed and a steep slope", []
          { AnalyzerSettings::setSpeed (AnalyzerSettings::fast); AnalyzerSettings::setSlope (9.0f); } },
        { "post only", []
          { AnalyzerSettings::setView (AnalyzerSettings::postOnly); } },
        { "both again", []
          { AnalyzerSettings::setView (AnalyzerSettings::bothFeeds); } },
        { "hover off", [&rig]
          { rig.analyzer.setHover (0.0f, false); } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.change();
        for (const auto framesPerPaint : { 1, 3 })
        {
            SCOPED_TRACE (framesPerPaint);
            const auto counts = watchedSeconds (rig, 1.0, true, framesPerPaint);
            EXPECT_EQ (counts.allocations, 0);
            EXPECT_EQ (counts.locks, 0);
        }
    }

    // Audio stops: the feeds wait, fall and vanish without allocating either.
    const auto counts = watchedSeconds (rig, 1.0, false);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    EXPECT_EQ (rig.analyzer.postFeed().fade(), 0.0f);
    AnalyzerSettings::reset();
}

INSTANTIATE_TEST_SUITE_P (Backdrop, AnalyzerRealtime, ::testing::Bool(), [] (const ::testing::TestParamInfo<bool>& parameter)
                          { return std::string (parameter.param ? "WithBackdrop" : "WithoutBackdrop"); });
} // namespace velor
