#pragma once

#include "AnalyzerSettings.h"
#include "framework/processor/AnalyzerFifo.h"
#include "framework/processor/RealFft.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace velor
{
/** One analyser feed: drains its AnalyzerFifo, keeps the newest 4096 samples, transforms them,
    smooths the power in time and over a fraction of an octave and eases one dB level per display
    point toward it. Also notices when the audio stops and fades the feed out.

    Message thread only. Constructing with a FIFO sets the FIFO's active flag and destruction clears
    it; nothing allocates per frame once the point count is set. A null FIFO makes an absent feed
    that never analyses anything. */
class FeedAnalysis
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int bins = fftSize / 2 + 1;

    explicit FeedAnalysis (AnalyzerFifo* fifoToRead);
    ~FeedAnalysis();

    bool exists() const noexcept { return fifo != nullptr; }
    bool isActive() const noexcept { return active; }
    /** Writes the flag through to the FIFO; switching on starts again from silence. */
    void setActive (bool shouldBeActive) noexcept;

    /** One display frame over `points` display points from minHz to maxHz, dt seconds after the
        previous one. Returns whether the levels changed. */
    bool process (float minHz, float maxHz, int points, double dt, const AnalyzerTiming& timing, float slope) noexcept;

    /** The eased level per display point in dB, slope included; empty until the first frame. */
    const std::vector<float>& levels() const noexcept { return display; }
    /** The peak-hold level per display point in dB. */
    const std::vector<float>& peaks() const noexcept { return peak; }

    float fade() const noexcept { return visibility; }

    /** Hz per FFT bin at the rate of the newest analysis. */
    double binWidth() const noexcept { return rate / fftSize; }
    /** The time-smoothed (or held) power of one bin, linear. */
    float binPower (int bin, bool held) const noexcept;
    /** The mean smoothed power between two bin positions, bin k covering [k - 0.5, k + 0.5). */
    double meanPower (double fromBin, double toBin) const noexcept;

    /** A spectral peak refined between bins. */
    struct Refined
    {
        float frequency = 0.0f;
        float level = 0.0f;
        bool found = false;
    };

    /** The strongest bin within 5/48 octave of `frequency`, refined by a parabola through its
        neighbours' dB levels, in the smoothed power or the held power. */
    Refined refinePeak (float frequency, bool useHeld) const noexcept;

private:
    /** The bins each display point reads and its tilt, laid out again when the range, the point
        count, the rate, the smoothing width or the slope change. */
    struct PointBand
    {
        double lo = 0.0;
        double hi = 0.0;
        double centre = 0.0;
        bool interpolate = false;
        float tilt = 0.0f;
    };

    void clear() noexcept;
    void drain() noexcept;
    bool analyse (double dt, const AnalyzerTiming& timing, float slope) noexcept;
    void restartKeepingNewest (int count) noexcept;
    void transform (const AnalyzerTiming& timing) noexcept;
    void layOutBands (float widthOctaves, float slope) noexcept;
    float bandPower (const PointBand& band) const noexcept;

    static constexpr float maximumSample = 1.0e6f;

    AnalyzerFifo* fifo = nullptr;
    RealFft fft;
    std::vector<float> ring, window, fftBuffer, binReal, binImag, power, held, readBuffer;
    std::vector<double> prefix;
    int writeIndex = 0;
    float gain = 0.0f;
    float layoutMinHz = 20.0f, layoutMaxHz = 20000.0f;
    int samplesSinceFft = 0, newSamples = 0;
    bool spectrumPresent = false;
    bool stale = true;
    float visibility = 0.0f;
    double silenceTime = 1000.0;
    double dataInterval = 0.0;
    double rate = 44100.0;
    std::vector<float> display, peak;
    std::vector<PointBand> bands;
    double bandsRate = 0.0;
    float bandsWidth = -1.0f, bandsSlope = -1.0f;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE (FeedAnalysis)
};
} // namespace velor
