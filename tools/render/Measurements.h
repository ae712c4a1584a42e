#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace velor::render
{
/** What the measurement sheet shows of one processor: every figure in the unit its comment gives.
    Levels in dBFS are peak levels of a sine (0 dBFS: a sine that peaks at full scale); output
    levels are RMS levels on the same scale. */
struct Measurements
{
    /** Harmonic levels and distortion read no lower than this, in dB relative to the fundamental. */
    static constexpr double floorDb = -140.0;
    static constexpr int highestHarmonic = 9;

    struct Point
    {
        double x = 0.0, y = 0.0;
    };

    struct HarmonicLevels
    {
        double inputDbfs = 0.0;
        /** H2 ... H9 in dB relative to the fundamental (floorDb below the floor or above Nyquist). */
        std::array<double, highestHarmonic - 1> harmonicsDb {};
        /** Total harmonic distortion over H2 ... H9, in dB relative to the fundamental. */
        double thdDb = floorDb;
        /** The energy of H2, H4, H6, H8 over that of H3, H5, H7, H9 in dB; none when both lie at the floor. */
        std::optional<double> evenOverOddDb;
    };

    struct Harmonics
    {
        double frequency = 0.0;
        std::vector<HarmonicLevels> levels;
    };

    struct Response
    {
        double levelDbfs = 0.0;
        /** Frequency in Hz, gain of the fundamental in dB. */
        std::vector<Point> points;
    };

    struct Intermodulation
    {
        double levelDbfs = 0.0;
        /** The sidebands' RMS sum relative to the upper tone, in percent. */
        double imdPercent = 0.0;
        /** Frequency in Hz, level relative to the upper tone in dB (floorDb at the floor). */
        std::vector<Point> sidebands;
    };

    /** The sine the transfer curve is drawn with, in Hz; its points are input and output samples
        over one cycle, in full scale. */
    double transferFrequency = 0.0;
    std::vector<Point> transfer;

    /** The frequency of the level sweep, in Hz; its points are input level (dBFS) and output level (dBFS RMS). */
    double compressionFrequency = 0.0;
    std::vector<Point> compression;

    std::vector<Harmonics> harmonics;

    /** The level of the sines, in dBFS; the points: frequency in Hz, signal-to-alias ratio in dB. */
    double aliasingLevelDbfs = 0.0;
    std::vector<Point> aliasing;

    std::vector<Response> responses;
    std::vector<Intermodulation> intermodulation;

    /** In samples: what the processor reports, and the delay the correlation of its output with
        its input finds once the reported latency is taken out, added to it. */
    int reportedLatency = 0, foundLatency = 0;
    /** Seconds of stereo audio processed per second spent in processing; none when not timed. */
    std::optional<double> realTimeFactor;
};

/** One processor's measurements and what names it on the sheet. */
struct MeasuredProcessor
{
    /** The short name of the legend ("built-in", a bundle's file name); the processor's own
        name and version. */
    juce::String label, name, version;
    Measurements measurements;
};

/** How each measurement is made, a sentence each, for the sheet and its JSON. */
struct MeasurementMethods
{
    juce::String transfer, compression, harmonics, evenOverOdd, aliasing, response, intermodulation, latency, cost;
};

/** What one sheet shows: the setting, the conditions, every processor measured with them. */
struct SheetContents
{
    /** "default settings", "preset \"Drum Bus Split\"" ... */
    juce::String setting;
    /** "id=value" for each parameter away from its default. */
    juce::StringArray changes;
    double sampleRate = 48000.0;
    int blockSize = 512;
    MeasurementMethods methods;
    std::vector<MeasuredProcessor> processors;
};
} // namespace velor::render
