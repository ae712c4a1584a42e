#include "ProcessorMeasurement.h"
#include "AliasAnalysis.h"
#include "ParameterSettings.h"
#include "product/engine/FervoParameters.h"
#include "product/engine/FervoProcessor.h"

#include <gtest/gtest.h>

#include <deque>

namespace velor::test
{
namespace
{
using render::Measurements;
using render::ProcessorMeasurement;

/** A processor whose output is a curve of its input, delayed by some samples while it reports
    perhaps another latency, with perhaps some of the undelayed input mixed in and a steady tone
    added: its figures are known. */
class CurveProcessor : public juce::AudioProcessor
{
public:
    struct Shape
    {
        std::function<float (float)> curve;
        int delay = 0, reportedLatency = 0;
        double toneHz = 0.0, toneAmplitude = 0.0;
        /** How much of the undelayed curve joins the delayed one: once the latency is taken out,
            the processor hears that much of its input `delay` samples ahead. */
        float undelayedMix = 0.0f;
    };

    explicit CurveProcessor (Shape s)
        : AudioProcessor (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo()).withOutput ("Out", juce::AudioChannelSet::stereo()))
        , shape (std::move (s))
    {
    }

    const juce::String getName() const override { return "Curve"; }
    void prepareToPlay (double rate, int) override
    {
        sampleRate = rate;
        position = 0;
        lines.assign (2, std::deque<float> ((size_t) shape.delay, 0.0f));
        setLatencySamples (shape.reportedLatency);
    }
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto main = layout.getMainOutputChannelSet();
        return main == layout.getMainInputChannelSet() && (main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo());
    }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto& line = lines[(size_t) ch];
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto tone = shape.toneAmplitude * std::sin (juce::MathConstants<double>::twoPi * shape.toneHz * (double) (position + i) / sampleRate);
                const auto shaped = shape.curve (buffer.getSample (ch, i));
                line.push_back (shaped);
                buffer.setSample (ch, i, (1.0f - shape.undelayedMix) * line.front() + shape.undelayedMix * shaped + (float) tone);
                line.pop_front();
            }
        }
        position += buffer.getNumSamples();
    }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    Shape shape;
    double sampleRate = 48000.0;
    juce::int64 position = 0;
    std::vector<std::deque<float>> lines;
};

ProcessorMeasurement measurementOf (CurveProcessor::Shape shape, double sampleRate = 48000.0)
{
    return ProcessorMeasurement ([shape]
                                 { return std::make_unique<CurveProcessor> (shape); },
                                 sampleRate,
                                 512);
}

/** Our processor with `settings`. */
ProcessorMeasurement measurementOf (const render::ParameterSettings& settings)
{
    return ProcessorMeasurement ([&settings]
                                 {
                                     auto processor = std::make_unique<fervo::FervoProcessor>();
                                     EXPECT_TRUE (settings.applyTo (*processor).wasOk());
                                     return processor; },
                                 48000.0,
                                 512);
}

std::function<float (float)> gainOf (float gain)
{
    return [gain] (float x)
    { return gain * x; };
}

std::function<float (float)> tanhOf (double drive)
{
    return [drive] (float x)
    { return (float) std::tanh (drive * x); };
}

/** The Fourier series of tanh (drive A sin t): the amplitude of harmonic n, and the RMS level. */
struct TanhSeries
{
    double drive, amplitude;
    static constexpr int points = 8192;

    double harmonic (int n) const
    {
        auto sum = 0.0;
        for (int i = 0; i < points; ++i)
        {
            const auto t = juce::MathConstants<double>::twoPi * (i + 0.5) / points;
            sum += std::tanh (drive * amplitude * std::sin (t)) * std::sin (n * t);
        }
        return 2.0 * sum / points;
    }

    double rms() const
    {
        auto sum = 0.0;
        for (int i = 0; i < points; ++i)
            sum += std::pow (std::tanh (drive * amplitude * std::sin (juce::MathConstants<double>::twoPi * (i + 0.5) / points)), 2.0);
        return std::sqrt (sum / points);
    }
};

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}
} // namespace

TEST (ProcessorMeasurement, PlainGainIsFlatCleanAndFreeOfAliasesAtEveryRate)
{
    // The floors: harmonics and distortion read -140 dB, the alias ratio 130 dB, so a clean
    // processor reads exactly those.
    const struct
    {
        float gain;
        double sampleRate;
    } cases[] { { 0.5f, 48000.0 }, { 1.0f, 44100.0 }, { 2.0f, 96000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gain) + " at " + juce::String (c.sampleRate) + " Hz");
        const auto measurement = measurementOf ({ gainOf (c.gain) }, c.sampleRate);
        const auto gainDb = decibels (c.gain);

        for (auto level : { -40.0, -6.0 })
            for (const auto& point : measurement.response ({ 20.0, 315.0, 4000.0, 19000.0 }, level).points)
                EXPECT_NEAR (point.y, gainDb, 1.0e-3) << point.x << " Hz at " << level << " dBFS";

        for (const auto& point : measurement.compression (100.0, { -60.0, -20.0, 0.0 }))
            EXPECT_NEAR (point.y, point.x + gainDb, 1.0e-3) << point.x << " dBFS";

        for (const auto& level : measurement.harmonics (1000.0, { -40.0, 0.0 }).levels)
        {
            EXPECT_EQ (level.thdDb, Measurements::floorDb) << level.inputDbfs;
            EXPECT_FALSE (level.evenOverOddDb.has_value());
        }

        for (const auto& point : measurement.aliasing ({ 1000.0, 7000.0, 18000.0 }, -6.0))
            EXPECT_EQ (point.y, render::AliasAnalysis::floorDb) << point.x << " Hz";

        for (const auto& result : measurement.intermodulation ({ -6.0 }))
            EXPECT_LT (result.imdPercent, 1.0e-4);

        EXPECT_EQ (measurement.latency(), std::make_pair (0, 0));
    }
}

TEST (ProcessorMeasurement, TanhHarmonicsAndCompressionFollowItsFourierSeries)
{
    // The third and fifth harmonics within 0.01 dB of the series wherever they stand above
    // -100 dB, where single-precision audio still resolves them well (the harmonics of the
    // hardest drive that fold back from above Nyquist shift them by 0.004 dB at most); tanh is
    // odd, so the even ones never rise above the floor.
    constexpr double tolerance = 0.01;
    const double drives[] { 2.0, 8.0 };
    const std::vector<double> levels { -30.0, -12.0, -6.0, 0.0 };

    for (auto drive : drives)
    {
        SCOPED_TRACE ("drive " + juce::String (drive));
        const auto measurement = measurementOf ({ tanhOf (drive) });

        for (auto frequency : { 100.0, 1000.0 })
        {
            const auto harmonics = measurement.harmonics (frequency, levels);
            for (const auto& level : harmonics.levels)
            {
                const TanhSeries series { drive, std::pow (10.0, level.inputDbfs / 20.0) };
                for (auto n : { 3, 5 })
                {
                    const auto expected = decibels (std::abs (series.harmonic (n) / series.harmonic (1)));
                    if (expected > -100.0)
                    {
                        EXPECT_NEAR (level.harmonicsDb[(size_t) n - 2], expected, tolerance) << "H" << n << " of " << frequency << " Hz at " << level.inputDbfs << " dBFS";
                    }
                }
                for (auto n : { 2, 4, 6, 8 })
                    EXPECT_EQ (level.harmonicsDb[(size_t) n - 2], Measurements::floorDb) << "H" << n;
                // The even energy is the floor's, the odd that of the whole distortion.
                EXPECT_NEAR (*level.evenOverOddDb, Measurements::floorDb - level.thdDb, 0.01);
            }
        }

        for (const auto& point : measurement.compression (100.0, levels))
        {
            const TanhSeries series { drive, std::pow (10.0, point.x / 20.0) };
            EXPECT_NEAR (point.y, decibels (series.rms() * std::sqrt (2.0)), 0.01) << point.x << " dBFS";
        }

        for (const auto& point : measurement.transferCurve (100.0))
            EXPECT_NEAR (point.y, std::tanh (drive * point.x), 1.0e-6) << point.x;
    }
}

TEST (ProcessorMeasurement, AliasRatioReadsAToneBesideTheHarmonicsBelowTwentyKilohertz)
{
    // A sine at -6 dBFS, amplitude 0.5, and a steady tone at a frequency none of its harmonics
    // comes near: the ratio is their level difference, and a tone above 20 kHz does not count.
    const struct
    {
        double toneHz, toneDb, expected;
    } cases[] {
        { 17777.0, -60.0, 60.0 },
        { 3333.0, -90.0, 90.0 },
        { 8888.0, -120.0, 120.0 },
        { 21500.0, -60.0, render::AliasAnalysis::floorDb },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.toneHz) + " Hz at " + juce::String (c.toneDb) + " dB");
        const auto measurement = measurementOf ({ gainOf (1.0f), 0, 0, c.toneHz, 0.5 * std::pow (10.0, c.toneDb / 20.0) });
        for (const auto& point : measurement.aliasing ({ 1000.0, 5000.0 }, -6.0))
            EXPECT_NEAR (point.y, c.expected, 0.1) << point.x << " Hz";
    }
}

TEST (ProcessorMeasurement, CorrelationFindsTheDelayWhateverLatencyIsReported)
{
    const struct
    {
        std::function<float (float)> curve;
        int delay, reported;
    } cases[] {
        { gainOf (1.0f), 300, 300 },
        { gainOf (-0.5f), 300, 250 },
        { gainOf (1.0f), 1000, 1200 },
        { tanhOf (4.0), 64, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.delay) + " samples late, " + juce::String (c.reported) + " reported");
        EXPECT_EQ (measurementOf ({ c.curve, c.delay, c.reported }).latency(), std::make_pair (c.reported, c.delay));
    }
}

TEST (ProcessorMeasurement, ReadsEveryStepBeforeAProcessorThatLooksAheadHearsTheNext)
{
    // Half the output is the input 0.1 s ahead: a whole number of cycles of every frequency read
    // here, so the output equals the input as long as the step it hears ahead is the same one.
    const auto measurement = measurementOf ({ gainOf (1.0f), 4800, 4800, 0.0, 0.0, 0.5f });

    for (const auto& point : measurement.compression (100.0, { -20.0, -19.0, -18.0, -10.0 }))
        EXPECT_NEAR (point.y, point.x, 1.0e-3) << point.x << " dBFS";
    for (const auto& level : measurement.harmonics (1000.0, { -20.0, 0.0 }).levels)
        EXPECT_EQ (level.thdDb, Measurements::floorDb) << level.inputDbfs << " dBFS";
    for (const auto& point : measurement.aliasing ({ 1000.0, 3000.0 }, -6.0))
        EXPECT_GT (point.y, 100.0) << point.x << " Hz";
}

TEST (ProcessorMeasurement, EveryMixAtZeroLeavesNoHarmonicsAndAFlatResponse)
{
    const char* presets[] { "Drum Bus Split", "Hard Edge", "Bass Grit, Smooth Mids" };

    for (const auto* preset : presets)
    {
        SCOPED_TRACE (preset);
        fervo::FervoProcessor reference;
        render::ParameterSettings settings (reference);
        ASSERT_TRUE (settings.applyPreset (preset).wasOk());
        for (int band = 0; band < fervo::maxBands; ++band)
            ASSERT_TRUE (settings.set (fervo::bandParameterId ("mix", band), "0").wasOk());

        const auto measurement = measurementOf (settings);

        for (auto frequency : { 100.0, 1000.0 })
            for (const auto& level : measurement.harmonics (frequency, { -40.0, -20.0, 0.0 }).levels)
                EXPECT_EQ (level.thdDb, Measurements::floorDb) << frequency << " Hz at " << level.inputDbfs << " dBFS";

        for (const auto& point : measurement.response ({ 50.0, 1000.0, 15000.0 }, -6.0).points)
            EXPECT_NEAR (point.y, 0.0, 0.01) << point.x << " Hz";
    }
}

TEST (ProcessorMeasurement, DefaultSettingKeepsItsLatencyAndTheAliasingOfTheTable)
{
    // The aliasing table of the benchmarks reads 121.3 dB below 20 kHz for one band at the
    // default Tube, 9 dB and 4x, with a 4986 Hz sine at -6 dBFS.
    constexpr double tableFigure = 121.3;
    fervo::FervoProcessor reference;
    const render::ParameterSettings settings (reference);
    const auto measurement = measurementOf (settings);

    EXPECT_EQ (measurement.latency(), std::make_pair (68, 68));
    const auto aliasing = measurement.aliasing ({ 4986.0 }, -6.0);
    ASSERT_EQ (aliasing.size(), 1u);
    EXPECT_NEAR (aliasing.front().x, 4986.0, 5.0);
    EXPECT_NEAR (aliasing.front().y, tableFigure, 1.0);
}
} // namespace velor::test
