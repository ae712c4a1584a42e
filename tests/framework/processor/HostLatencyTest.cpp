/*
 * Checks how a latency value reaches the host callback: at once from the message thread, or later
 * through the message queue when another thread posts it.
 */
#include "framework/processor/HostLatency.h"
#include "support/MessagePump.h"
#include "support/TestLabels.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace velor
{
TEST (HostLatency, OnTheMessageThreadTheHostIsToldAtOnce)
{
    std::vector<int> told;
    HostLatency latency ([&told] (int samples)
                         { told.push_back (samples); });
    EXPECT_EQ (latency.now(), 0);

    latency.report (480);
    latency.post (960);
    EXPECT_EQ (told, (std::vector<int> { 480, 960 }));
    EXPECT_EQ (latency.now(), 960);
}

VELOR_TEST_LABELS (HostLatency, ALatencyPostedFromAnotherThreadWaitsForTheMessageThread, "threads");
TEST (HostLatency, ALatencyPostedFromAnotherThreadWaitsForTheMessageThread)
{
    std::vector<int> told;
    HostLatency latency ([&told] (int samples)
                         { told.push_back (samples); });

    // Joining straight away means both posts are done before any message is pumped, so 2000 has
    // replaced 100 by then.
    std::thread ([&latency]
                 {
        latency.post (100);
        latency.post (2000); })
        .join();
    EXPECT_TRUE (told.empty());
    // The current value changes with the delivery, not with the post.
    EXPECT_EQ (latency.now(), 0);

    EXPECT_TRUE (test::pumpMessagesUntil ([&latency]
                                          { return latency.now() == 2000; }));
    EXPECT_EQ (told, (std::vector<int> { 2000 })) << "only the latest posted value is handed over";
}
} // namespace velor
