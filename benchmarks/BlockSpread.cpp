#include "product/engine/FervoProcessor.h"

#include "BenchmarkSignals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

// Prints how much longer the slowest block takes than the median one while a crossover sweeps
// without pause, so that the background filter design runs all the time: 60 s of stereo noise at
// -12 dBFS, 48 kHz, 512-sample blocks, after one second of warm-up (the first block designs the
// filters for the crossovers at once). The same minute with the crossover still is the yardstick
// for what the machine adds. Wall-clock time includes whatever else the machine does; the
// thread's own CPU time leaves out the time it was not running. A design starts every 20 hops
// (blocks) at 48 kHz, so the median block of each of the 20 positions in that cycle shows how
// evenly the design is spread.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int warmUpBlocks = (int) (sampleRate / blockSize);
constexpr int numBlocks = (int) (60.0 * sampleRate / blockSize);

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

constexpr int designCycle = 20;

struct Spread
{
    double median = 0.0, permille = 0.0, slowest = 0.0, slowestPosition = 0.0;
    double ratio() const { return slowest / median; }
};

double medianOf (std::vector<double> times)
{
    std::nth_element (times.begin(), times.begin() + (long) times.size() / 2, times.end());
    return times[times.size() / 2];
}

Spread spreadOf (const std::vector<double>& times)
{
    auto sorted = times;
    std::sort (sorted.begin(), sorted.end());
    Spread spread { sorted[sorted.size() / 2], sorted[sorted.size() - sorted.size() / 1000 - 1], sorted.back(), 0.0 };

    for (int position = 0; position < designCycle; ++position)
    {
        std::vector<double> atPosition;
        for (auto i = (size_t) position; i < times.size(); i += designCycle)
            atPosition.push_back (times[i]);
        spread.slowestPosition = std::max (spread.slowestPosition, medianOf (atPosition));
    }
    return spread;
}

/** One minute of audio; returns the spread in wall-clock and in thread CPU time. */
std::pair<Spread, Spread> measure (int bands, int quality, bool sweeping)
{
    fervo::FervoProcessor processor;
    const auto set = [&] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("bands", (float) bands);
    set ("oversampling", (float) quality);
    processor.prepareToPlay (sampleRate, blockSize);

    auto* crossover = processor.parameters.getParameter ("xover2");
    const auto input = velor::bench::noise (2, 64 * blockSize, 0.25f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<double> wall, cpu;
    wall.reserve (numBlocks);
    cpu.reserve (numBlocks);

    for (int block = -warmUpBlocks; block < numBlocks; ++block)
    {
        // 400 Hz to 4 kHz and back every four seconds, moved by the host before every block.
        const auto phase = std::abs (std::fmod ((double) block * blockSize / sampleRate, 4.0) - 2.0) / 2.0;
        if (sweeping)
            static_cast<juce::AudioProcessorParameter*> (crossover)->setValue (crossover->convertTo0to1 ((float) (400.0 * std::pow (10.0, phase))));

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, ((block + warmUpBlocks) % 64) * blockSize, blockSize);

        const auto cpuStart = threadSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        if (block < 0)
            continue;
        wall.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count());
        cpu.push_back (threadSeconds() - cpuStart);
    }

    return { spreadOf (wall), spreadOf (cpu) };
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 5;

    const struct
    {
        int bands, quality;
    } settings[] { { 3, 2 }, { 5, 4 } };

    for (const auto& setting : settings)
    {
        std::printf ("%d bands, Quality index %d: slowest / median block (slowest position in the design cycle / median)\n", setting.bands, setting.quality);
        for (const auto sweeping : { true, false })
        {
            std::vector<double> wallRatios, cpuRatios, positionRatios;
            for (int run = 0; run < runs; ++run)
            {
                const auto [wall, cpu] = measure (setting.bands, setting.quality, sweeping);
                wallRatios.push_back (wall.ratio());
                cpuRatios.push_back (cpu.ratio());
                positionRatios.push_back (cpu.slowestPosition / cpu.median);
                std::printf ("  %s run %d: wall clock %5.2f (median %6.1f us, 99.9%% %7.1f us, slowest %7.1f us); "
                             "thread CPU %5.2f (median %6.1f us, 99.9%% %7.1f us, slowest %7.1f us; slowest position %.2f)\n",
                             sweeping ? "sweeping" : "still   ",
                             run + 1,
                             wall.ratio(),
                             1e6 * wall.median,
                             1e6 * wall.permille,
                             1e6 * wall.slowest,
                             cpu.ratio(),
                             1e6 * cpu.median,
                             1e6 * cpu.permille,
                             1e6 * cpu.slowest,
                             cpu.slowestPosition / cpu.median);
            }
            std::printf ("  %s median of %d runs: wall clock %.2f, thread CPU %.2f, slowest position %.2f\n",
                         sweeping ? "sweeping" : "still   ",
                         runs,
                         medianOf (wallRatios),
                         medianOf (cpuRatios),
                         medianOf (positionRatios));
        }
    }
    return 0;
}
