/*
 * Runs the probe program as a child process and compares the latency it prints with the one the
 * built-in processor has after being prepared in this process. The expected number is therefore
 * computed, not written down.
 */
#include "ProgramRun.h"
#include "hosting/HostedPlugin.h"
#include "product/engine/FervoProcessor.h"

#include <gtest/gtest.h>

namespace velor::test
{
namespace
{
/** The number after "Latency" in the probe's report, or -1 when there is no such line. */
int reportedLatency (const juce::String& report)
{
    // The space in the prefix keeps longer words out. After trimming, getIntValue reads the
    // leading digits and ignores a unit behind them.
    for (const auto& line : juce::StringArray::fromLines (report))
        if (line.startsWith ("Latency "))
            return line.fromFirstOccurrenceOf ("Latency", false, false).trim().getIntValue();
    return -1;
}
} // namespace

TEST (ProbeTool, ReportsTheLatencyThePlugInSetsWhenPrepared)
{
    fervo::FervoProcessor builtIn;
    hosting::HostedPlugin::prepareWithLatency (builtIn, 48000.0, 512);
    const auto expected = builtIn.getLatencySamples();
    builtIn.releaseResources();
    ASSERT_GT (expected, 0) << "the default settings oversample, so there is a latency to report";

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto run = ProgramRun::run (juce::File (VELOR_PROBE), {}, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("by Kestlewood")) << run.out;
    EXPECT_EQ (reportedLatency (run.out), expected) << run.out;
}
} // namespace velor::test
