#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
/** Prints, after the usual table, how each benchmark labelled "vs NAME" compares with the
    benchmark NAME measured in the same run. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        // With repetitions, the median stands for the benchmark.
        for (const auto& run : runs)
            if (! run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                results[run.run_name.str()] = { run.GetAdjustedRealTime(), run.report_label };
        ConsoleReporter::ReportRuns (runs);
    }

    void printRatios() const
    {
        for (const auto& [name, result] : results)
        {
            if (result.label.rfind ("vs ", 0) != 0)
                continue;
            const auto baseline = results.find (result.label.substr (3));
            if (baseline != results.end() && baseline->second.time > 0.0)
                std::printf ("%-40s %6.2fx %s\n", name.c_str(), result.time / baseline->second.time, baseline->first.c_str());
        }
    }

private:
    struct Result
    {
        double time = 0.0;
        std::string label;
    };
    std::map<std::string, Result> results;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // Colours only on a terminal, so that tables piped into a file or a README stay plain.
    RatioReporter reporter (isatty (STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
