/*
 * Turns the samples of one FIFO into an eased dB level and a peak-hold level per display point.
 * process() runs each frame: drain() moves new samples into a ring, then analyse() decides whether
 * the audio is running, pausing or fading out. Once 512 new samples are in, transform() refreshes
 * the bin powers, the held powers and their running sum. layOutBands() maps display points to bin
 * positions, and bandPower() reads each point's power through that map.
 */
#include "FeedAnalysis.h"

#include <algorithm>
#include <cmath>

namespace velor
{
namespace
{
// Wrapping with a mask works only because fftSize is a power of two: (4095 + 1) & 4095 is 0.
constexpr int ringMask = FeedAnalysis::fftSize - 1;
// At 48 kHz this is about 10.7 ms of audio, so consecutive transforms can share up to seven
// eighths of their samples.
constexpr int samplesPerTransform = 512;
constexpr float floorDb = -140.0f;
constexpr float fallDbPerSecond = 150.0f;
constexpr float peakFallDbPerSecond = 9.0f;
// The refinement looks for the strongest bin within a little more than a semitone of the point.
constexpr double refineReachOctaves = 5.0 / 48.0;

float toDb (float power) noexcept
{
    // The lower limit 1e-14 is -140 dB, the same as floorDb, and keeps log10 away from zero.
    return 10.0f * std::log10 (std::max (power, 1.0e-14f));
}
} // namespace

FeedAnalysis::FeedAnalysis (AnalyzerFifo* fifoToRead)
    : fifo (fifoToRead)
{
    // An absent feed leaves the buffers empty, so a method that indexes them must first check
    // fifo, spectrumPresent or the vector itself.
    if (fifo == nullptr)
        return;

    ring.assign (fftSize, 0.0f);
    window.assign (fftSize, 0.0f);
    fftBuffer.assign (fftSize, 0.0f);
    fft.prepare (fftSize);
    binReal.assign (bins, 0.0f);
    binImag.assign (bins, 0.0f);
    power.assign (bins, 0.0f);
    held.assign (bins, 0.0f);
    // One entry more than there are bins: prefix[0] is 0 and prefix[bins] is the total.
    prefix.assign (bins + 1, 0.0);
    readBuffer.assign (AnalyzerFifo::capacity, 0.0f);

    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
    // A sine of amplitude 1 centred on a bin gives a magnitude of half the window's sum, hence the
    // factor 2 / sum.
    double sum = 0.0;
    for (const auto w : window)
        sum += w;
    // A full-scale sine then reads 1 (0 dB) at its bin.
    gain = (float) (2.0 / sum);

    fifo->setActive (true);
}

FeedAnalysis::~FeedAnalysis()
{
    // The FIFO is not owned but is still written here, so it must outlive this object.
    if (fifo != nullptr)
        fifo->setActive (false);
}

void FeedAnalysis::setActive (bool shouldBeActive) noexcept
{
    if (fifo == nullptr || shouldBeActive == active)
        return;
    active = shouldBeActive;
    fifo->setActive (shouldBeActive);
    if (shouldBeActive)
        clear();
}

void FeedAnalysis::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (display.begin(), display.end(), floorDb);
    std::fill (peak.begin(), peak.end(), floorDb);
    std::fill (power.begin(), power.end(), 0.0f);
    std::fill (held.begin(), held.end(), 0.0f);
    std::fill (prefix.begin(), prefix.end(), 0.0);
    // writeIndex may stay where it is, because every ring entry is now zero. Stale with no
    // visibility makes the next audio start afresh instead of counting as a late burst.
    samplesSinceFft = 0;
    newSamples = 0;
    spectrumPresent = false;
    stale = true;
    visibility = 0.0f;
    silenceTime = 1000.0;
}

bool FeedAnalysis::process (float minHz, float maxHz, int points, double dt, const AnalyzerTiming& timing, float slope) noexcept
{
    if (fifo == nullptr || ! active || points <= 0)
        return false;

    if (minHz != layoutMinHz || maxHz != layoutMaxHz || (int) display.size() != points)
    {
        layoutMinHz = minHz;
        layoutMaxHz = maxHz;
        // From the floor: starting at 0 dB would draw a peak-hold line that no audio reached.
        display.assign ((size_t) points, floorDb);
        peak.assign ((size_t) points, floorDb);
        bands.resize ((size_t) points);
        // rate is at least 1000 when analyse() compares it, so 0 never matches and forces a new
        // layout.
        bandsRate = 0.0;
    }

    drain();
    return analyse (dt, timing, slope);
}

void FeedAnalysis::drain() noexcept
{
    const auto count = fifo->read (readBuffer.data(), AnalyzerFifo::capacity);
    // Only the newest fftSize samples can stay in the ring.
    const auto skipped = std::max (0, count - fftSize);
    // With 5000 samples read, 904 are passed over and the last 4096 fill the ring exactly once.
    // Afterwards writeIndex points at the oldest sample.
    writeIndex = (writeIndex + skipped) & ringMask;
    for (int i = skipped; i < count; ++i)
    {
        // A feed may carry any finite sample; beyond the level the processor's frame allows
        // (120 dB over full scale) the power sums would overflow to infinity.
        const auto sample = readBuffer[(size_t) i];
        ring[(size_t) writeIndex] = std::isfinite (sample) ? std::clamp (sample, -maximumSample, maximumSample) : 0.0f;
        writeIndex = (writeIndex + 1) & ringMask;
    }
    samplesSinceFft = std::min (samplesSinceFft + count, 1 << 24);
    newSamples = std::min (newSamples + count, 1 << 24);
}

bool FeedAnalysis::analyse (double dt, const AnalyzerTiming& timing, float slope) noexcept
{
    if (display.empty())
        return false;

    const auto arrived = newSamples;
    newSamples = 0;
    // The remembered gap shrinks by a factor of e every 3 seconds, so one late burst does not
    // lengthen the wait for good.
    dataInterval *= std::exp (-dt / 3.0);

    if (arrived == 0)
    {
        silenceTime += dt;
        // Hosts that deliver audio in bursts leave gaps; wait a little longer than the gaps seen.
        const auto threshold = juce::jlimit (0.12, 0.4, 2.5 * dataInterval);
        // Remembered gaps of 0.1 s give a wait of 0.25 s. Until it ends, the code below goes on
        // easing toward the last spectrum.
        if (! stale && silenceTime > threshold)
            stale = true;

        if (stale)
        {
            if (visibility == 0.0f)
                return false;
            // Two per second, so a full fade takes half a second.
            visibility = std::max (0.0f, visibility - (float) (2.0 * dt));
            // The test above needs an exact zero to stop reporting changes. The frame that reaches
            // zero still returns true, so the empty state gets drawn.
            if (visibility < 1.0e-4f)
                visibility = 0.0f;
            const auto fall = fallDbPerSecond * (float) dt;
            for (size_t i = 0; i < display.size(); ++i)
            {
                display[i] = visibility == 0.0f ? floorDb : std::max (display[i] - fall, floorDb);
                peak[i] = visibility == 0.0f ? floorDb : std::max (peak[i] - fall, floorDb);
            }
            return true;
        }
    }
    else
    {
        // silenceTime still holds the length of the gap here, so it must be read before it is
        // zeroed. Gaps that outlasted the fade are not counted.
        if (! stale || visibility > 0.0f)
            dataInterval = std::max (dataInterval, std::min (silenceTime, 0.5));
        silenceTime = 0.0;
        if (stale)
        {
            // After a full fade the ring still holds the audio from before the pause, which would
            // show up again in the new spectrum.
            if (visibility == 0.0f)
                restartKeepingNewest (arrived);
            stale = false;
        }
    }

    visibility = 1.0f;
    rate = std::max (fifo->getSampleRate(), 1000.0);
    if (samplesSinceFft >= samplesPerTransform)
        transform (timing);
    if (! spectrumPresent)
        return false;

    if (rate != bandsRate || timing.widthOctaves != bandsWidth || slope != bandsSlope)
        layOutBands (timing.widthOctaves, slope);

    // The exponential makes the easing independent of the frame rate. An attack of 20 ms at dt =
    // 16.7 ms moves a level about 57% of the way.
    const auto attack = (float) (1.0 - std::exp (-dt * 1000.0 / std::max (0.1, (double) timing.attackMs)));
    const auto release = (float) (1.0 - std::exp (-dt * 1000.0 / std::max (0.1, (double) timing.releaseMs)));
    const auto peakFall = peakFallDbPerSecond * (float) dt;
    for (size_t i = 0; i < display.size(); ++i)
    {
        const auto& band = bands[i];
        // The tilt comes after the floor, so a silent point rests at -140 dB plus its tilt.
        const auto level = std::max (toDb (bandPower (band)), floorDb) + band.tilt;
        auto& value = display[i];
        value += (level > value ? attack : release) * (level - value);
        peak[i] = std::max (peak[i] - peakFall, value);
    }
    return true;
}

void FeedAnalysis::restartKeepingNewest (int count) noexcept
{
    // With 1000 new samples, the 3096 oldest entries are zeroed and the newest 1000 stay.
    const auto kept = std::min (count, fftSize);
    // The oldest ring entries start at the write index.
    for (int i = 0; i < fftSize - kept; ++i)
        ring[(size_t) ((writeIndex + i) & ringMask)] = 0.0f;
    samplesSinceFft = kept;
    std::fill (power.begin(), power.end(), 0.0f);
    std::fill (held.begin(), held.end(), 0.0f);
    std::fill (prefix.begin(), prefix.end(), 0.0);
    spectrumPresent = false;
}

void FeedAnalysis::transform (const AnalyzerTiming& timing) noexcept
{
    // Measured in audio received, not in frame time, so the smoothing doesn't depend on how often
    // frames come.
    const auto seconds = samplesSinceFft / rate;
    samplesSinceFft = 0;

    // The ring from its oldest sample, in two runs that the compiler turns into vector code.
    const auto older = fftSize - writeIndex;
    for (int i = 0; i < older; ++i)
        fftBuffer[(size_t) i] = ring[(size_t) (writeIndex + i)] * window[(size_t) i];
    for (int i = older; i < fftSize; ++i)
        fftBuffer[(size_t) i] = ring[(size_t) (i - older)] * window[(size_t) i];
    fft.forward (fftBuffer.data(), binReal.data(), binImag.data());

    // The first spectrum is taken whole rather than blended with zeros. At 50 ms averaging and 512
    // samples at 48 kHz, keep is about 0.81.
    const auto keep = spectrumPresent ? (float) std::exp (-seconds * 1000.0 / std::max (1.0, (double) timing.averagingMs)) : 0.0f;
    // Power falls by 9 dB per second, the rate of peakFallDbPerSecond; change the two together.
    const auto holdDecay = (float) std::pow (10.0, -0.9 * seconds);
    const auto gainSquared = gain * gain;
    // The running sum waits on each addition before the next; apart from it, the rest becomes vector code.
    for (int k = 0; k < bins; ++k)
    {
        const auto p = (binReal[(size_t) k] * binReal[(size_t) k] + binImag[(size_t) k] * binImag[(size_t) k]) * gainSquared * (1.0f - keep) + keep * power[(size_t) k];
        power[(size_t) k] = p;
        held[(size_t) k] = std::max (holdDecay * held[(size_t) k], p);
    }
    // The sums are doubles because meanPower() subtracts one from another, and float rounding
    // would swallow a quiet band that follows loud bins.
    for (int k = 0; k < bins; ++k)
        prefix[(size_t) k + 1] = prefix[(size_t) k] + power[(size_t) k];
    spectrumPresent = true;
}

void FeedAnalysis::layOutBands (float widthOctaves, float slope) noexcept
{
    bandsRate = rate;
    bandsWidth = widthOctaves;
    bandsSlope = slope;

    // Points are spaced evenly in octaves, so layoutMinHz must be above zero. From 20 Hz to 20
    // kHz, the middle position falls at about 632 Hz.
    const auto count = (double) bands.size();
    const auto ratio = (double) layoutMaxHz / (double) layoutMinHz;
    const auto binHz = binWidth();
    const auto widen = std::pow (2.0, widthOctaves / 2.0);
    for (size_t i = 0; i < bands.size(); ++i)
    {
        const auto at = [&] (double position)
        { return layoutMinHz * std::pow (ratio, position / count); };
        const auto centre = at ((double) i + 0.5);
        auto& band = bands[i];
        // A band is at least widthOctaves wide and never narrower than its point, so a coarse
        // display skips no bins.
        band.lo = std::min (at ((double) i), centre / widen) / binHz;
        band.hi = std::max (at ((double) i + 1.0), centre * widen) / binHz;
        band.centre = centre / binHz;
        // At 48 kHz a twelfth of an octave around 100 Hz spans only half a bin; averaging there
        // would draw steps.
        band.interpolate = band.hi - band.lo < 1.5;
        // Zero at 1 kHz: a slope of 4.5 gives +4.5 dB at 2 kHz and -4.5 dB at 500 Hz.
        band.tilt = (float) (std::log2 (centre / 1000.0) * slope);
    }
}

float FeedAnalysis::bandPower (const PointBand& band) const noexcept
{
    if (! band.interpolate)
        return (float) meanPower (band.lo, band.hi);

    // Stops at bins - 2 so that k + 1 is still a bin.
    const auto k = juce::jlimit (0, bins - 2, (int) std::floor (band.centre));
    const auto t = (float) juce::jlimit (0.0, 1.0, band.centre - k);
    return power[(size_t) k] + t * (power[(size_t) k + 1] - power[(size_t) k]);
}

double FeedAnalysis::meanPower (double fromBin, double toBin) const noexcept
{
    if (prefix.empty())
        return 0.0;

    // Bin k covers [k - 0.5, k + 0.5): shifted by half a bin, prefix[k] is the sum up to k.
    const auto edge = [] (double position)
    { return juce::jlimit (0.0, (double) bins, position + 0.5); };
    // Position 3.25 gives bins 0 to 2 plus a quarter of bin 3. At the far end k stays on the last
    // bin and the fraction becomes 1.
    const auto sumUpTo = [this] (double position)
    {
        const auto k = std::min ((int) position, bins - 1);
        return prefix[(size_t) k] + (position - k) * power[(size_t) k];
    };

    const auto from = edge (fromBin);
    const auto to = edge (toBin);
    // An empty or reversed range returns the bin it starts in instead of dividing by zero.
    if (to - from <= 1.0e-9)
        return power[(size_t) std::min ((int) from, bins - 1)];
    return std::max (0.0, (sumUpTo (to) - sumUpTo (from)) / (to - from));
}

float FeedAnalysis::binPower (int bin, bool useHeld) const noexcept
{
    if (fifo == nullptr || bin < 0 || bin >= bins)
        return 0.0f;
    return (useHeld ? held : power)[(size_t) bin];
}

FeedAnalysis::Refined FeedAnalysis::refinePeak (float frequency, bool useHeld) const noexcept
{
    // Written as a negation so that NaN is turned away too.
    if (! spectrumPresent || ! (frequency > 0.0f))
        return {};

    const auto binHz = binWidth();
    // Both ends keep one bin clear of the edges, because the parabola reads top - 1 and top + 1.
    // For 1000 Hz at 48 kHz the search covers bins 79 to 92.
    const auto first = juce::jlimit (1, bins - 2, (int) std::floor (frequency * std::pow (2.0, -refineReachOctaves) / binHz));
    const auto last = juce::jlimit (1, bins - 2, (int) std::ceil (frequency * std::pow (2.0, refineReachOctaves) / binHz));
    const auto& values = useHeld ? held : power;

    auto top = first;
    for (int k = first + 1; k <= last; ++k)
        if (values[(size_t) k] > values[(size_t) top])
            top = k;

    const auto left = toDb (values[(size_t) top - 1]);
    const auto centre = toDb (values[(size_t) top]);
    const auto right = toDb (values[(size_t) top + 1]);
    const auto denominator = left - 2.0f * centre + right;
    // Levels of -12, -6 and -8 dB give an offset of 0.25 bin and a refined level of -5.75 dB. The
    // limit matters when the strongest bin lies at the end of the search and its outer neighbour
    // is higher.
    const auto offset = std::abs (denominator) < 1.0e-6f ? 0.0f : juce::jlimit (-0.5f, 0.5f, 0.5f * (left - right) / denominator);

    Refined refined;
    refined.frequency = (float) ((top + offset) * binHz);
    refined.level = centre - 0.25f * (left - right) * offset;
    refined.found = refined.frequency > 0.0f;
    return refined;
}
} // namespace velor
