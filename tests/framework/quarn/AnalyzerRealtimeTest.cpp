#include "support/AnalyzerRig.h"
#include "support/RealtimeGuard.h"

#include "framework/quarn/controls/AnalyzerSettings.h"

#include <gtest/gtest.h>

namespace velor
{
using test::RealtimeGuard;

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
        int allocations = 0, locks = 0;
        {
            RealtimeGuard guard;
            rig.runSeconds (1.0);
            allocations = guard.allocations();
            locks = guard.locks();
        }
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);
    }

    // Audio stops: the feeds wait, fall and vanish without allocating either.
    int allocations = 0, locks = 0;
    {
        RealtimeGuard guard;
        rig.runSeconds (1.0, false);
        allocations = guard.allocations();
        locks = guard.locks();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    EXPECT_EQ (rig.analyzer.postFeed().fade(), 0.0f);
    AnalyzerSettings::reset();
}
} // namespace velor
