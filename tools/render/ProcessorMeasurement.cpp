/*
 * Builds test signals, runs each through a new processor and reads figures off the output. The
 * sine measurements share one pattern: add steps to a tone, render the whole of it once, then
 * analyse step i at the position the tone gives for it. The constructor finds the lookahead that
 * tone() hands to each of these signals; latency and realTimeFactor use noise instead. measureAll
 * runs the measurements one after another with the sheet's constants, and methods puts the same
 * constants into words.
 */
#include "ProcessorMeasurement.h"

#include "AliasAnalysis.h"
#include "Failure.h"
#include "LongTermSpectrum.h"
#include "PreciseFft.h"
#include "ToneAnalysis.h"
#include "hosting/HostedPlugin.h"

namespace velor::render
{
namespace
{
constexpr double leadInSeconds = 3.0;
/** The auto gain of a saturator follows a new level with a time constant of some 400 ms. */
constexpr double levelSettleSeconds = 2.0;
constexpr double frequencySettleSeconds = 0.5;
/** The stretch read at each level: 20 cycles of 100 Hz. */
constexpr double levelStretchSeconds = 0.2;
constexpr int maxTransferPoints = 500;
constexpr int imdSidebands = 4;
constexpr double imdLow = 60.0, imdHigh = 7000.0, imdStretchSeconds = 0.5;
constexpr double timedSeconds = 5.0, timedRmsDbfs = -12.0;

/** What the sheet measures: levels in dBFS as (from, to, step). */
namespace sheet
{
constexpr double transferHz = 100.0, compressionHz = 100.0, harmonicHz[] { 100.0, 1000.0 };
constexpr double compressionLevels[] { -60.0, 6.0, 1.0 }, harmonicLevels[] { -40.0, 0.0, 2.0 };
constexpr double aliasLevel = -6.0, responseLevels[] { -40.0, -6.0 }, imdLevels[] { -12.0, -6.0 };
} // namespace sheet

// Takes an amplitude ratio, so 0.5 gives about -6 dB. Zero has no logarithm and becomes -400, a
// finite number that later arithmetic can use.
double decibels (double ratio)
{
    return ratio > 0.0 ? 20.0 * std::log10 (ratio) : -400.0;
}

double floored (double db)
{
    return juce::jmax (Measurements::floorDb, db);
}

std::vector<double> steps (double from, double to, double step)
{
    std::vector<double> values;
    // Multiplies the index instead of adding up steps, so rounding doesn't build up, and the small
    // tolerance keeps the end value in: -40 to 0 in steps of 2 gives 21 values.
    for (auto i = 0; from + i * step <= to + 1.0e-9; ++i)
        values.push_back (from + i * step);
    return values;
}

// Expects `frequency` to be the one the tone was really placed at, since its multiples are read at
// exactly those frequencies.
Measurements::HarmonicLevels harmonicsOf (const ToneAnalysis& analysis, double frequency, double sampleRate, double levelDbfs)
{
    Measurements::HarmonicLevels levels;
    levels.inputDbfs = levelDbfs;
    const auto fundamental = analysis.amplitudeAt (frequency);
    double even = 0.0, odd = 0.0;

    for (int k = 2; k <= Measurements::highestHarmonic; ++k)
    {
        // A harmonic at or above half the sample rate can't exist in the output and counts as
        // zero, as does every harmonic when there is no fundamental to divide by.
        const auto ratio = k * frequency < 0.5 * sampleRate && fundamental > 0.0 ? analysis.amplitudeAt (k * frequency) / fundamental : 0.0;
        levels.harmonicsDb[(size_t) k - 2] = floored (decibels (ratio));
        (k % 2 == 0 ? even : odd) += ratio * ratio;
    }

    // The energies are sums of squared ratios, so the root gives the RMS sum: harmonics of 0.03
    // and 0.04 make 0.05, about -26 dB.
    levels.thdDb = floored (decibels (std::sqrt (even + odd)));
    // With no distortion above the floor the ratio would only compare two floors, so evenOverOddDb
    // keeps its initial value.
    if (levels.thdDb > Measurements::floorDb)
    {
        // Divided by 10 and not 20, because the sums it limits are energies. The limit also keeps
        // a purely even or purely odd spectrum from dividing by zero or taking the logarithm of
        // zero.
        const auto floorEnergy = std::pow (10.0, Measurements::floorDb / 10.0);
        levels.evenOverOddDb = 10.0 * std::log10 (juce::jmax (even, floorEnergy) / juce::jmax (odd, floorEnergy));
    }
    return levels;
}
} // namespace

ProcessorMeasurement::ProcessorMeasurement (Factory factory, double rate, int size)
    : create (std::move (factory))
    , sampleRate (rate)
    , blockSize (size)
{
    // An output sample, once the reported latency is taken out, depends on no input later than
    // the latency and the rest of its block.
    auto processor = create();
    // This instance serves only to read the latency, which is asked for after preparing. A
    // negative report counts as none.
    hosting::HostedPlugin::prepareWithLatency (*processor, sampleRate, blockSize);
    lookahead = juce::jmax (0, processor->getLatencySamples()) + blockSize;
    processor->releaseResources();
}

OfflineRenderer::Rendered ProcessorMeasurement::render (const juce::AudioBuffer<float>& input) const
{
    // A new instance per signal keeps filter, gain or envelope state of one measurement out of the
    // next.
    auto processor = create();
    OfflineRenderer::Rendered rendered;
    Failure::check (OfflineRenderer (sampleRate, blockSize).render (*processor, input, rendered));
    return rendered;
}

double ProcessorMeasurement::onBin (double frequency, int length) const
{
    // At 48 kHz a length of 9600 samples has bins 5 Hz apart, so 102 Hz makes 20.4 cycles, rounds
    // to 20 and becomes 100 Hz. At least one cycle is kept, so a very low frequency never turns
    // into DC.
    return juce::jmax (1.0, std::round (frequency * length / sampleRate)) * sampleRate / length;
}

std::vector<ProcessorMeasurement::Point> ProcessorMeasurement::transferCurve (double frequency) const
{
    // The tone is tuned to a whole number of samples per cycle, 480 for 100 Hz at 48 kHz. The one
    // extra sample read repeats the start of the cycle and closes the curve.
    const auto cycle = (int) std::lround (sampleRate / frequency);
    auto tone = this->tone();
    tone.add ({ { sampleRate / cycle, 1.0 } }, leadInSeconds, cycle + 1);
    const auto input = tone.render();
    const auto output = render (input).output;

    std::vector<Point> points;
    // For 480 samples the integer division gives 0. Without the lower limit of 1 the loop below
    // would never advance.
    const auto step = juce::jmax (1, cycle / maxTransferPoints);
    for (int i = 0; i <= cycle; i += step)
    {
        // The same index serves input and output because the renderer has taken the latency out.
        const auto n = tone.analysedStart (0) + i;
        points.push_back ({ input.getSample (0, n), output.getSample (0, n) });
    }
    return points;
}

std::vector<ProcessorMeasurement::Point> ProcessorMeasurement::compression (double frequency, const std::vector<double>& levels) const
{
    const auto stretch = samples (levelStretchSeconds);
    const auto f = onBin (frequency, stretch);
    auto tone = this->tone();
    // The size is still zero only for the first level, which gets the longer lead-in; later levels
    // need only settle from the one before. All levels share one render, so step i of the tone
    // belongs to levels[i].
    for (auto level : levels)
        tone.add ({ { f, SteppedTone::amplitudeOf (level) } }, tone.size() == 0 ? leadInSeconds : levelSettleSeconds, stretch);
    const auto output = render (tone.render()).output;

    std::vector<Point> points;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const ToneAnalysis analysis (output.getReadPointer (0, tone.analysedStart (i)), stretch, sampleRate);
        // The root of two makes a sine of amplitude 1, whose RMS is 0.707, read 0 dBFS, the same
        // scale as the input levels. Harmonics count towards this RMS.
        points.push_back ({ levels[i], decibels (analysis.rms() * juce::MathConstants<double>::sqrt2) });
    }
    return points;
}

Measurements::Harmonics ProcessorMeasurement::harmonics (double frequency, const std::vector<double>& levels) const
{
    const auto stretch = samples (levelStretchSeconds);
    // Keeps the placed frequency, not the one asked for, because the analysis below and the reader
    // of the result need the one that was played.
    Measurements::Harmonics result { onBin (frequency, stretch), {} };
    auto tone = this->tone();
    for (auto level : levels)
        tone.add ({ { result.frequency, SteppedTone::amplitudeOf (level) } }, tone.size() == 0 ? leadInSeconds : levelSettleSeconds, stretch);
    const auto output = render (tone.render()).output;

    for (size_t i = 0; i < levels.size(); ++i)
    {
        const ToneAnalysis analysis (output.getReadPointer (0, tone.analysedStart (i)), stretch, sampleRate);
        result.levels.push_back (harmonicsOf (analysis, result.frequency, sampleRate, levels[i]));
    }
    return result;
}

std::vector<ProcessorMeasurement::Point> ProcessorMeasurement::aliasing (const std::vector<double>& frequencies, double levelDbfs) const
{
    // Each step is exactly one transform long, and the frequencies are placed on the bins of that
    // same size; the three uses of `size` must agree.
    const auto size = AliasAnalysis::fftSizeFor (sampleRate);
    auto tone = this->tone();
    std::vector<double> placed;
    for (auto nominal : frequencies)
    {
        placed.push_back (AliasAnalysis::binFrequency (nominal, sampleRate, size));
        tone.add ({ { placed.back(), SteppedTone::amplitudeOf (levelDbfs) } }, tone.size() == 0 ? leadInSeconds : frequencySettleSeconds, size);
    }
    const auto output = render (tone.render()).output;

    std::vector<Point> points;
    // Counts alias energy up to 20 kHz or half the sample rate, whichever is lower: 16 kHz at a
    // rate of 32 kHz.
    for (size_t i = 0; i < placed.size(); ++i)
        points.push_back ({ placed[i],
                            AliasAnalysis::signalToAlias (output.getReadPointer (0, tone.analysedStart (i)), size, placed[i], sampleRate, juce::jmin (20000.0, 0.5 * sampleRate)) });
    return points;
}

Measurements::Response ProcessorMeasurement::response (const std::vector<double>& frequencies, double levelDbfs) const
{
    constexpr int leastCycles = 16;
    constexpr double leastSeconds = 0.05;
    const auto amplitude = SteppedTone::amplitudeOf (levelDbfs);

    auto tone = this->tone();
    std::vector<double> placed;
    for (auto nominal : frequencies)
    {
        // Low tones get 16 cycles, high ones 50 ms, with the change at 320 Hz. 20 Hz is read for
        // 0.8 s, 1 kHz for 50 cycles.
        const auto cycles = juce::jmax ((double) leastCycles, std::ceil (nominal * leastSeconds));
        const auto stretch = (int) std::lround (cycles * sampleRate / nominal);
        // Rounding the stretch to whole samples shifts the frequency a little, so it is worked out
        // again: 330 Hz at 48 kHz takes 17 cycles in 2473 samples, which is 329.96 Hz.
        placed.push_back (cycles * sampleRate / stretch);
        tone.add ({ { placed.back(), amplitude } }, tone.size() == 0 ? leadInSeconds : frequencySettleSeconds, stretch);
    }
    const auto output = render (tone.render()).output;

    Measurements::Response result { levelDbfs, {} };
    for (size_t i = 0; i < placed.size(); ++i)
    {
        // The stretches differ in length here, so each is asked of the tone.
        const ToneAnalysis analysis (output.getReadPointer (0, tone.analysedStart (i)), tone.analysedLength (i), sampleRate);
        result.points.push_back ({ placed[i], decibels (analysis.amplitudeAt (placed[i]) / amplitude) });
    }
    return result;
}

std::vector<Measurements::Intermodulation> ProcessorMeasurement::intermodulation (const std::vector<double>& levels) const
{
    // Half a second gives bins 2 Hz apart, so both tones and the sidebands at multiples of 60 Hz
    // around 7 kHz fall on bins.
    const auto stretch = samples (imdStretchSeconds);
    const auto low = onBin (imdLow, stretch), high = onBin (imdHigh, stretch);
    auto tone = this->tone();
    for (auto level : levels)
    {
        const auto peak = SteppedTone::amplitudeOf (level);
        // The shares 0.8 and 0.2 give the 4:1 ratio and add up to `peak`, the most the two tones
        // can reach together.
        tone.add ({ { low, 0.8 * peak }, { high, 0.2 * peak } }, tone.size() == 0 ? leadInSeconds : levelSettleSeconds, stretch);
    }
    const auto output = render (tone.render()).output;

    std::vector<Measurements::Intermodulation> results;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const ToneAnalysis analysis (output.getReadPointer (0, tone.analysedStart (i)), stretch, sampleRate);
        const auto carrier = analysis.amplitudeAt (high);
        Measurements::Intermodulation result { levels[i], 0.0, {} };
        auto energy = 0.0;
        for (int n = -imdSidebands; n <= imdSidebands; ++n)
        {
            if (n == 0)
                continue;
            // With no upper tone in the output there is nothing to relate the sidebands to, and
            // they count as zero.
            const auto ratio = carrier > 0.0 ? analysis.amplitudeAt (high + n * low) / carrier : 0.0;
            energy += ratio * ratio;
            result.sidebands.push_back ({ high + n * low, floored (decibels (ratio)) });
        }
        // The RMS sum of the sidebands: two of 0.01 each make 1.41 %.
        result.imdPercent = 100.0 * std::sqrt (energy);
        results.push_back (result);
    }
    return results;
}

std::pair<int, int> ProcessorMeasurement::latency() const
{
    // Noise at -20 dBFS between silences: whatever the processor delays beyond what it
    // reports, up to the silence after the burst, still lies within the render.
    const auto before = samples (0.25), burst = samples (0.5), after = samples (1.25);
    juce::AudioBuffer<float> input (1, before + burst + after);
    input.clear();
    juce::Random random (32);
    for (int i = 0; i < burst; ++i)
        input.setSample (0, before + i, 0.1f * (2.0f * random.nextFloat() - 1.0f));
    const auto rendered = render (input);

    const auto length = input.getNumSamples();
    // The correlation through a transform is circular. Padding to at least twice the length keeps
    // positive and negative lags from wrapping onto each other: 96000 samples at 48 kHz take a
    // transform of 262144.
    const PreciseFft fft (juce::nextPowerOfTwo (2 * length));
    std::vector<std::complex<double>> x ((size_t) fft.getSize()), y ((size_t) fft.getSize());
    for (int i = 0; i < length; ++i)
    {
        x[(size_t) i] = input.getSample (0, i);
        y[(size_t) i] = rendered.output.getSample (0, i);
    }
    fft.forward (x);
    fft.forward (y);
    for (size_t k = 0; k < x.size(); ++k)
        y[k] *= std::conj (x[k]);
    fft.inverse (y);

    size_t best = 0;
    // Magnitudes are compared, so an output of inverted polarity is found too. A silent output
    // leaves the lag at 0.
    for (size_t lag = 1; lag < y.size(); ++lag)
        if (std::abs (y[lag]) > std::abs (y[best]))
            best = lag;
    // The upper half of the result holds negative lags: the last index means -1, an output one
    // sample early. The lag is what remains after compensation, so 64 reported and a lag of 5 give
    // 69.
    const auto lag = best < y.size() / 2 ? (int) best : (int) best - fft.getSize();
    return { rendered.latency, rendered.latency + lag };
}

double ProcessorMeasurement::realTimeFactor() const
{
    juce::AudioBuffer<float> input (2, samples (timedSeconds));
    juce::Random random (12);
    // Uniform noise has an RMS of its peak over the square root of three.
    const auto peak = (float) (SteppedTone::amplitudeOf (timedRmsDbfs) * std::sqrt (3.0));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, peak * (2.0f * random.nextFloat() - 1.0f));
    const auto rendered = render (input);
    // 0.05 s of processing for the 5 s gives 100; a time too short to register gives 0 instead of
    // a division by zero.
    return rendered.processingSeconds > 0.0 ? timedSeconds / rendered.processingSeconds : 0.0;
}

// The figures come from the constants above, but the harmonic numbers, the octave step, the 16
// cycles, the 10 bins and the sideband offsets are written out. Changing those in the measurements
// means changing the words here too.
MeasurementMethods ProcessorMeasurement::methods (double rate, int size)
{
    const auto text = [] (double value)
    { return (value > 0.0 ? "+" : "") + juce::String (value); };
    const auto top = juce::String (juce::jmin (20000.0, 0.5 * rate) / 1000.0) + " kHz";

    MeasurementMethods m;
    m.transfer = "Output against input sample over one cycle of a " + juce::String (sheet::transferHz) + " Hz sine at 0 dBFS, after "
                 + juce::String (leadInSeconds) + " s of the same sine; a loop is phase shift, such as a DC blocker's";
    m.compression = "A " + juce::String (sheet::compressionHz) + " Hz sine from " + text (sheet::compressionLevels[0]) + " to "
                    + text (sheet::compressionLevels[1]) + " dBFS in " + juce::String (sheet::compressionLevels[2]) + " dB steps of "
                    + juce::String (levelSettleSeconds + levelStretchSeconds) + " s: output RMS level against input level";
    m.harmonics = "H2 to H9 and THD (their RMS sum) against the fundamental, for a sine from " + text (sheet::harmonicLevels[0]) + " to "
                  + text (sheet::harmonicLevels[1]) + " dBFS in " + juce::String (sheet::harmonicLevels[2]) + " dB steps of "
                  + juce::String (levelSettleSeconds + levelStretchSeconds) + " s";
    m.evenOverOdd = "Energy of H2, H4, H6, H8 over that of H3, H5, H7, H9, from the harmonics' steps";
    m.aliasing = "A sine at " + text (sheet::aliasLevel) + " dBFS on an odd bin of a " + juce::String (AliasAnalysis::fftSizeFor (rate))
                 + "-point 7-term Blackman-Harris transform: the fundamental against all energy up to " + top
                 + " beyond 10 bins of DC and of each harmonic";
    m.response = "Gain of the fundamental for sines stepped 1/6 octave apart (16 cycles or more read at each), at "
                 + text (sheet::responseLevels[0]) + " and " + text (sheet::responseLevels[1]) + " dBFS";
    m.intermodulation = "SMPTE: " + juce::String (imdLow) + " Hz and " + juce::String (imdHigh / 1000.0) + " kHz at 4:1 peaking at "
                        + text (sheet::imdLevels[0]) + " and " + text (sheet::imdLevels[1]) + " dBFS; the sidebands "
                        + juce::String (imdHigh / 1000.0) + " kHz +- 60, 120, 180, 240 Hz against the upper tone";
    m.latency = "Reported by the processor; found by adding the lag of the largest cross-correlation between a noise burst and the output";
    m.cost = "Seconds of audio per second of processing, for " + juce::String (timedSeconds) + " s of stereo noise at "
             + text (timedRmsDbfs) + " dBFS RMS in blocks of " + juce::String (size) + " samples";
    return m;
}

Measurements ProcessorMeasurement::measureAll (bool timed) const
{
    // Stays below half the sample rate so that the highest sine can still be played: 20 kHz at 48
    // kHz, 19845 Hz at 44.1 kHz.
    const auto top = juce::jmin (20000.0, 0.45 * sampleRate);
    const auto range = [] (const double (&r)[3])
    { return steps (r[0], r[1], r[2]); };

    Measurements m;
    // Each part fills its own fields of m, which the lambdas hold by reference, so they must run
    // before m is returned.
    const std::function<void()> parts[] {
        [&]
        {
            m.transferFrequency = sheet::transferHz;
            m.transfer = transferCurve (m.transferFrequency);
        },
        [&]
        {
            m.compressionFrequency = sheet::compressionHz;
            m.compression = compression (m.compressionFrequency, range (sheet::compressionLevels));
        },
        [&]
        {
            for (auto frequency : sheet::harmonicHz)
                m.harmonics.push_back (harmonics (frequency, range (sheet::harmonicLevels)));
        },
        [&]
        {
            m.aliasingLevelDbfs = sheet::aliasLevel;
            m.aliasing = aliasing (LongTermSpectrum::logFrequencies (1000.0, juce::jmin (18000.0, top), 26), m.aliasingLevelDbfs);
        },
        [&]
        {
            for (auto level : sheet::responseLevels)
                m.responses.push_back (response (LongTermSpectrum::logFrequencies (20.0, top, 61), level));
        },
        [&]
        { m.intermodulation = intermodulation ({ std::begin (sheet::imdLevels), std::end (sheet::imdLevels) }); },
        [&]
        {
            std::tie (m.reportedLatency, m.foundLatency) = latency();
            if (timed)
                m.realTimeFactor = realTimeFactor();
        },
    };

    // Progress moves by equal shares per part, a seventh each, whatever time a part takes. The
    // share follows the list when a part is added.
    for (size_t i = 0; i < std::size (parts); ++i)
    {
        parts[i]();
        if (onProgress)
            onProgress ((double) (i + 1) / (double) std::size (parts));
    }
    return m;
}
} // namespace velor::render
