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

/** Each --set reaches the bundle before the probe prepares it: the latency it reports is the one
    the built-in processor has with the same settings. An id the plug-in lacks stops the probe. */
TEST (ProbeTool, ReportsTheLatencyOfTheSettingsItIsGiven)
{
    const struct
    {
        std::vector<std::pair<const char*, float>> settings;
        juce::StringArray arguments;
    } cases[] {
        { { { "oversampling", 0.0f } }, { "--set", "oversampling=Off" } },
        { { { "bands", 3.0f }, { "oversampling", 3.0f } }, { "--set", "bands=3", "--set", "oversampling=8x" } },
    };
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        fervo::FervoProcessor builtIn;
        for (const auto& [id, value] : c.settings)
        {
            auto* parameter = builtIn.parameters.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        hosting::HostedPlugin::prepareWithLatency (builtIn, 48000.0, 512);
        const auto run = ProgramRun::run (juce::File (VELOR_PROBE), c.arguments, folder);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (reportedLatency (run.out), builtIn.getLatencySamples()) << run.out;
    }

    const auto unknown = ProgramRun::run (juce::File (VELOR_PROBE), { "--set", "warmth=3" }, folder);
    EXPECT_EQ (unknown.exitCode, 1);
    EXPECT_TRUE (unknown.err.contains ("warmth=3")) << unknown.err;
}
} // namespace velor::test
