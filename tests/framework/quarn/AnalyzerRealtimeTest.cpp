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

/** Runs display frames counting only the frames themselves; between frames the window paints
    what they invalidated, as the message loop does, so JUCE's list of regions to repaint is
    emptied (its storage kept) as it would be on a real display. */
Counts watchedSeconds (test::AnalyzerRig& rig, double seconds, bool feeding = true)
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
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (auto* peer = rig.analyzer.getPeer())
            peer->performAnyPendingRepaintsNow();
    }
    return counts;
}
} // namespace

TEST (AnalyzerRealtime, DisplayFramesNeitherAllocateNorLock)
{
    AnalyzerSettings::reset();
    test::AnalyzerRig rig;
    test::PinkNoise noise (9);
    test::Tone tone { 220.0, 0.5f };
    rig.preSource = [&]
    { return noise.next(); };
    rig.postSource = [&]
    { return std::tanh (4.0f * tone.next (test::AnalyzerRig::sampleRate)); };

    // Sizing the display and the first repaint's bookkeeping happen before the watched frames.
    rig.analyzer.setHover (rig.analyzer.xForFrequency (660.0f), true);
    rig.runSeconds (0.5);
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
        const auto counts = watchedSeconds (rig, 1.0);
        EXPECT_EQ (counts.allocations, 0);
        EXPECT_EQ (counts.locks, 0);
    }

    // Audio stops: the feeds wait, fall and vanish without allocating either.
    const auto counts = watchedSeconds (rig, 1.0, false);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    EXPECT_EQ (rig.analyzer.postFeed().fade(), 0.0f);
    AnalyzerSettings::reset();
}
} // namespace velor
