#pragma once

#include "Measurements.h"
#include "OfflineRenderer.h"
#include "SteppedTone.h"

#include <functional>
#include <memory>

namespace velor::render
{
/** Measures a processor with synthetic signals, as the measurement sheet shows it. Every
    measurement renders its own signal through a fresh instance from the factory, prepared and
    with its reported latency taken out as the OfflineRenderer does, in mono where the processor
    takes mono, and reads only what comes after the processor has settled: a lead-in of three
    seconds, two seconds after every change of level and half a second after a change of frequency. Each stretch read is held on for as long
    as the processor looks ahead (its latency and a block), so that nothing of the next step
    reaches it. Lines are read on exact bins of the stretch, in double precision. Fails with a
    Failure. Message thread only. */
class ProcessorMeasurement
{
public:
    /** A new instance with the setting to measure applied. */
    using Factory = std::function<std::unique_ptr<juce::AudioProcessor>()>;
    using Point = Measurements::Point;

    /** Prepares one instance to learn how far the processor looks ahead. */
    ProcessorMeasurement (Factory create, double sampleRate, int blockSize);

    /** Called after each part of measureAll with the part done so far, 0 to 1. */
    std::function<void (double)> onProgress;

    /** How measureAll measures, for a sheet at `sampleRate`. */
    static MeasurementMethods methods (double sampleRate, int blockSize);

    /** The whole sheet; `timed` also measures the real-time factor. */
    Measurements measureAll (bool timed) const;

    /** One cycle of a sine at 0 dBFS: input against output sample. */
    std::vector<Point> transferCurve (double frequency) const;
    /** A sine stepped through `levels` (dBFS): output RMS level against input level. */
    std::vector<Point> compression (double frequency, const std::vector<double>& levels) const;
    Measurements::Harmonics harmonics (double frequency, const std::vector<double>& levels) const;
    /** The signal-to-alias ratio below 20 kHz for sines near each of `frequencies`, placed on
        bins as AliasAnalysis places them. */
    std::vector<Point> aliasing (const std::vector<double>& frequencies, double levelDbfs) const;
    /** The gain of the fundamental at each of `frequencies`. */
    Measurements::Response response (const std::vector<double>& frequencies, double levelDbfs) const;
    /** SMPTE intermodulation: 60 Hz and 7 kHz at 4:1, together peaking at each of `levels`. */
    std::vector<Measurements::Intermodulation> intermodulation (const std::vector<double>& levels) const;
    /** The reported latency and the latency found by correlating a noise burst, in samples. */
    std::pair<int, int> latency() const;
    /** Five seconds of stereo noise at -12 dBFS RMS, in blocks of the block size. */
    double realTimeFactor() const;

private:
    OfflineRenderer::Rendered render (const juce::AudioBuffer<float>& input) const;
    /** The frequency nearest `frequency` with a whole number of cycles in `length` samples. */
    double onBin (double frequency, int length) const;
    int samples (double seconds) const { return (int) std::lround (seconds * sampleRate); }

    SteppedTone tone() const { return SteppedTone (sampleRate, lookahead); }

    Factory create;
    double sampleRate;
    int blockSize;
    int lookahead = 0;
};
} // namespace velor::render
