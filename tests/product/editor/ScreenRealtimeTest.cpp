/*
 * Runs an open FervoScreen through simulated display frames and expects no allocation or lock in
 * them once it has settled.
 */
#include "support/RealtimeGuard.h"
#include "support/TestLabels.h"

#include "product/editor/FervoScreen.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
using velor::test::RealtimeGuard;

VELOR_TEST_LABELS (Realtime, TheBandDisplaysFramesNeitherAllocateNorLock, "threads");
TEST (Realtime, TheBandDisplaysFramesNeitherAllocateNorLock)
{
    FervoProcessor processor;
    BandSelection selection (processor);
    FervoScreen screen (processor, selection);
    // The host-facing setter takes a normalised value, so 5 bands is converted to the 0 to 1 range
    // first.
    processor.parameters.getParameter ("bands")->setValueNotifyingHost (processor.parameters.getParameter ("bands")->convertTo0to1 (5.0f));
    screen.setSize (872, 556);
    screen.addToDesktop (0);
    screen.setVisible (true);

    // The screen's own frames compare what its overlay shows, every frame, while nothing changes.
    auto time = 100.0;
    const auto runFrames = [&] (int frames)
    {
        auto allocations = 0, locks = 0;
        for (int i = 0; i < frames; ++i)
        {
            // A new guard covers each frame, and its counts are added up before it goes out of
            // scope.
            RealtimeGuard guard;
            screen.frame (time += 1.0 / 60.0);
            allocations += guard.allocations();
            locks += guard.locks();
        }
        return std::pair { allocations, locks };
    };
    // The counts of these ten frames are dropped, so first-time work is not held against the 60
    // measured ones.
    runFrames (10);
    const auto [allocations, locks] = runFrames (60);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}
} // namespace
} // namespace fervo
