/*
 * Checks one band's channel on its own, among other things for pass-through, silence, ramps, style
 * fades, loudness make-up and the agreement of its two ways of processing. The Band fixture sets
 * parameters in real units; its prepare() takes them over as a first block, and run() then calls
 * update() per block and tick() once per sample before process() on each channel. Signals are
 * generated at the processing rate, the host rate times the factor, so they stand for sound that
 * is already oversampled.
 */
#include "product/engine/BandChannel.h"
#include "product/engine/FervoProcessor.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
constexpr double hostRates[] { 44100.0, 48000.0, 96000.0 };
constexpr int factors[] { 1, 4 };

/** Band 1 of a saturator, its parameters set in real units. */
struct Band
{
    // The order of the members matters: `parameters` refers into `processor`, and `channel` is
    // built on `parameters`, so each has to exist before the next.
    FervoProcessor processor;
    const BandParameters& parameters = processor.getBandParameters (0);
    BandChannel channel { parameters };
    double hostRate = 48000.0;
    int factor = 1;

    static void set (juce::RangedAudioParameter* parameter, float value)
    {
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Call this after setting the parameters. The update at the end is marked as a first block, so
    // a style set before it applies at once and no fade runs into the test.
    void prepare (double rate, int oversamplingFactor, bool autoGain = true)
    {
        hostRate = rate;
        factor = oversamplingFactor;
        channel.prepare (hostRate * factor, hostRate, autoGain, false);
        channel.reset();
        channel.update (autoGain, true, factor, true);
    }

    double rate() const { return hostRate * factor; }

    /** Runs a stereo signal (the same on both channels) at the processing rate. */
    std::vector<float> run (const std::vector<float>& input, bool autoGain = true, bool audible = true)
    {
        // One output is enough, since both channels get the same input and the loop checks that
        // they agree.
        std::vector<float> output (input.size());
        constexpr size_t block = 256;
        for (size_t start = 0; start < input.size(); start += block)
        {
            // Parameters are taken over here, so an edit made before run() acts from its first
            // block on.
            channel.update (autoGain, audible, factor, false);
            for (size_t i = start; i < std::min (input.size(), start + block); ++i)
            {
                // Fades advance with tick(), so it comes once per sample for both channels
                // together; a second call would run them at twice the speed.
                channel.tick();
                output[i] = channel.process (0, input[i]);
                EXPECT_EQ (channel.process (1, input[i]), output[i]);
            }
        }
        return output;
    }
};

// Starts at phase 0 on every call, so two runs join smoothly only if the first holds whole
// periods.
std::vector<float> sine (double rate, double frequency, float amplitude, size_t length)
{
    std::vector<float> s (length);
    for (size_t i = 0; i < length; ++i)
        s[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
    return s;
}

std::vector<float> tones (double rate, size_t length)
{
    std::vector<float> s (length);
    for (size_t i = 0; i < length; ++i)
    {
        // 2 pi times the time in seconds, which makes the factors below frequencies in Hz. The
        // amplitudes add up to at most 0.15, far below full scale.
        const auto t = juce::MathConstants<double>::twoPi * (double) i / rate;
        s[i] = (float) (0.06 * std::sin (300.0 * t) + 0.05 * std::sin (4100.0 * t + 1.0) + 0.04 * std::sin (15300.0 * t + 2.0));
    }
    return s;
}

float largestStep (const std::vector<float>& s, size_t from, size_t to)
{
    float largest = 0.0f;
    // Begins at 1 at the earliest, because each step looks back one sample. A later `from`
    // includes the step that leads into it.
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        largest = std::max (largest, std::abs (s[i] - s[i - 1]));
    return largest;
}
} // namespace

// The other controls are turned well away from neutral, so the exact match shows that neither
// their effect nor a delay reaches the output.
TEST (BandChannel, MixZeroAndBandBypassPassTheInput)
{
    for (auto hostRate : hostRates)
        for (auto factor : factors)
            for (auto bypass : { false, true })
            {
                SCOPED_TRACE (testing::Message() << hostRate << " Hz x" << factor << (bypass ? " band bypass" : " mix 0"));
                Band band;
                Band::set (band.parameters.drive, 30.0f);
                Band::set (band.parameters.style, 5.0f);
                Band::set (band.parameters.bias, 40.0f);
                Band::set (band.parameters.tone, 60.0f);
                Band::set (band.parameters.emphasis, -50.0f);
                Band::set (band.parameters.sag, 70.0f);
                Band::set (bypass ? (juce::RangedAudioParameter*) band.parameters.bandBypass : band.parameters.mix, bypass ? 1.0f : 0.0f);
                band.prepare (hostRate, factor);

                const auto input = tones (band.rate(), 4096);
                EXPECT_EQ (band.run (input), input);
            }
}

// A bias moves the working point on the curve, which by itself would leave a constant offset at
// rest. The exact zeros require that offset to be gone without a remainder.
TEST (BandChannel, SilenceStaysSilentForEveryStyleAndBias)
{
    for (auto factor : factors)
        for (int style = 0; style < numSaturationStyles; ++style)
            for (auto bias : { 0.0f, 50.0f, 100.0f })
            {
                SCOPED_TRACE (testing::Message() << "x" << factor << " style " << style << " bias " << bias);
                Band band;
                Band::set (band.parameters.style, (float) style);
                Band::set (band.parameters.bias, bias);
                Band::set (band.parameters.drive, 36.0f);
                Band::set (band.parameters.emphasis, 40.0f);
                Band::set (band.parameters.sag, 50.0f);
                band.prepare (48000.0, factor);

                const auto output = band.run (std::vector<float> (2048, 0.0f));
                EXPECT_EQ (output, std::vector<float> (2048, 0.0f));
            }
}

// Clip is the identity below full scale and its anti-aliasing is then linear, so whatever the
// pre-emphasis lifts the de-emphasis takes back: the emphasis changes nothing.
TEST (BandChannel, EmphasisAndDeEmphasisCancelWithALinearCurve)
{
    for (auto hostRate : hostRates)
        for (auto factor : { 2, 4 })
            for (auto emphasis : { 100.0f, -100.0f, 35.0f })
            {
                SCOPED_TRACE (testing::Message() << hostRate << " Hz x" << factor << " emphasis " << emphasis);
                const auto output = [&] (float e)
                {
                    Band band;
                    Band::set (band.parameters.style, 3.0f);
                    Band::set (band.parameters.drive, 0.0f);
                    Band::set (band.parameters.emphasis, e);
                    // Auto gain is off here and in the run below, since a make-up that follows the
                    // level could differ between the two outputs.
                    band.prepare (hostRate, factor, false);
                    return band.run (tones (band.rate(), 8192), false);
                };

                const auto plain = output (0.0f);
                const auto emphasised = output (emphasis);
                for (size_t i = 0; i < plain.size(); ++i)
                    ASSERT_NEAR (emphasised[i], plain[i], 2e-6) << i;
            }
}

// The ramp is 1440 samples at 48 kHz with a factor of 1, and the silence is exact from its last
// sample, index 1439, onwards.
TEST (BandChannel, SoloingAnotherBandRampsThisOneToSilenceIn30ms)
{
    for (auto hostRate : hostRates)
        for (auto factor : factors)
        {
            SCOPED_TRACE (testing::Message() << hostRate << " Hz x" << factor);
            Band band;
            band.prepare (hostRate, factor);
            const auto rampLength = (size_t) std::floor (0.03 * band.rate());
            band.run (sine (band.rate(), 440.0, 0.5f, 4096));

            const auto output = band.run (sine (band.rate(), 440.0, 0.5f, rampLength * 2), true, false);
            for (size_t i = rampLength - 1; i < output.size(); ++i)
                ASSERT_EQ (output[i], 0.0f) << i;

            // Still sounding in the last tenth of the ramp, and fading all the way.
            const auto tenth = rampLength / 10;
            EXPECT_GT (largestStep (output, rampLength - tenth, rampLength - 1), 0.0f);
            float previousPeak = 1e9f;
            // A tenth is 3 ms, longer than the 2.27 ms period of 440 Hz, so each stretch holds a
            // full swing and its peak tells the level. The 5 % allow for where the stretch falls
            // in the wave.
            for (size_t start = 0; start + tenth < rampLength; start += tenth)
            {
                float peak = 0.0f;
                for (size_t i = start; i < start + tenth; ++i)
                    peak = std::max (peak, std::abs (output[i]));
                EXPECT_LE (peak, previousPeak * 1.05f);
                previousPeak = peak;
            }
        }
}

TEST (BandChannel, StyleChangeFadesWithoutAClick)
{
    // A style change may not move the output by more than the signal itself moves per sample.
    constexpr float allowance = 1.05f;

    for (auto factor : factors)
        for (int from = 0; from < numSaturationStyles; ++from)
            for (int to = 0; to < numSaturationStyles; ++to)
            {
                if (from == to)
                    continue;
                SCOPED_TRACE (testing::Message() << "x" << factor << " from " << from << " to " << to);
                Band band;
                Band::set (band.parameters.style, (float) from);
                band.prepare (48000.0, factor);
                // 0.12 s hold exactly 120 periods of 1 kHz, so the next run, which starts again at
                // phase 0, continues the sine without a jump of its own.
                const auto length = (size_t) (0.12 * band.rate());
                const auto before = band.run (sine (band.rate(), 1000.0, 0.5f, length));

                Band::set (band.parameters.style, (float) to);
                const auto after = band.run (sine (band.rate(), 1000.0, 0.5f, 2 * length));
                EXPECT_EQ (band.channel.getStyle(), (SaturationStyle) to);

                const auto fade = (size_t) (0.02 * band.rate());
                // The measure is the steeper of the two styles by themselves: the second half of
                // the first run, and the second half of the other, which begins 0.12 s after the
                // change and long past the fade.
                const auto steady = std::max (largestStep (before, length / 2, length), largestStep (after, length, 2 * length));
                // Sixteen samples on either side take in the seam between the runs and the end of
                // the fade.
                std::vector<float> joined (before.end() - 16, before.end());
                joined.insert (joined.end(), after.begin(), after.begin() + (long) (fade + 16));
                EXPECT_LE (largestStep (joined, 0, joined.size()), allowance * steady);
            }
}

// The style is changed twice: marked as a first block it applies at once, and on a later block it
// fades. getStyle() tells the new style from the start of the fade, not from its end.
TEST (BandChannel, StyleChangeFadesOver20msUnlessOnAFirstBlock)
{
    for (auto hostRate : hostRates)
        for (auto factor : factors)
        {
            SCOPED_TRACE (testing::Message() << hostRate << " Hz x" << factor);
            Band band;
            band.prepare (hostRate, factor);
            band.run (sine (band.rate(), 1000.0, 0.5f, 512));

            Band::set (band.parameters.style, 3.0f);
            band.channel.update (true, true, factor, true);
            EXPECT_EQ (band.channel.getStyle(), SaturationStyle::clip);
            EXPECT_FALSE (band.channel.isStyleFading());

            Band::set (band.parameters.style, 4.0f);
            band.channel.update (true, true, factor, false);
            EXPECT_EQ (band.channel.getStyle(), SaturationStyle::fold);
            // Each tick is one sample at the processing rate, so 20 ms last 960 ticks at 48 kHz
            // and 3528 at 44.1 kHz with a factor of 4.
            int fadeLength = 0;
            for (; band.channel.isStyleFading(); ++fadeLength)
            {
                band.channel.tick();
                band.channel.process (0, 0.1f);
            }
            EXPECT_EQ (fadeLength, (int) (0.02 * hostRate * factor));
        }
}

// Follows the make-up gain through three changes: prepare() with true as its last argument keeps
// it, with false it falls back to the static factor, and reset() takes it there too.
TEST (BandChannel, QualityChangeKeepsTheLoudnessStateAndPrepareOrResetClearIt)
{
    Band band;
    Band::set (band.parameters.drive, 24.0f);
    band.prepare (48000.0, 2);
    band.run (sine (band.rate(), 220.0, 0.3f, 96000));
    const auto settledMakeUp = band.channel.getMakeUpGain();
    const auto staticFactor = band.channel.getStaticLoudnessFactor();
    // The followed gain must have moved over 2 % from the static factor, or kept and cleared could
    // not be told apart below.
    ASSERT_GT (std::abs (settledMakeUp / staticFactor - 1.0f), 0.02f);

    // Called on the channel itself, because Band::prepare() would also reset it. The factor then
    // has to be set by hand, since run() and rate() use it.
    band.channel.prepare (48000.0 * 4, 48000.0, true, true);
    band.factor = 4;
    // One silent sample is enough to have update() run at the new factor and too short to move the
    // followed level noticeably.
    band.run (std::vector<float> (1, 0.0f));
    EXPECT_NEAR (band.channel.getMakeUpGain(), settledMakeUp, 1e-3f);

    band.channel.prepare (48000.0 * 4, 48000.0, true, false);
    band.run (std::vector<float> (1, 0.0f));
    EXPECT_FLOAT_EQ (band.channel.getMakeUpGain(), staticFactor);

    // Gives reset() something to clear: a tail of this sine would show in the silence that
    // follows.
    band.run (sine (band.rate(), 220.0, 0.3f, 9600));
    band.channel.reset();
    band.channel.update (true, true, 4, true);
    EXPECT_EQ (band.run (std::vector<float> (512, 0.0f)), std::vector<float> (512, 0.0f));
    EXPECT_FLOAT_EQ (band.channel.getMakeUpGain(), staticFactor);
}

// Gains are linear: 12 dB is about 3.98, half of it in dB about 2, and -12 dB about 0.25. The full
// lift is read at 90 kHz, far above the 3 kHz centre, which takes the 192 kHz rate.
TEST (BandChannel, EmphasisGainIsUnityAtDcAndLiftsTheHighs)
{
    const struct
    {
        float emphasisDb;
        double hz, sampleRate, expected, tolerance;
    } cases[] {
        { 0.0f, 1000.0, 48000.0, 1.0, 1e-6 },
        { 12.0f, 0.0, 48000.0, 1.0, 1e-6 },
        { -12.0f, 0.0, 192000.0, 1.0, 1e-6 },
        { 12.0f, 3000.0, 192000.0, 2.0, 0.05 }, // half the dB lift at the centre
        { 12.0f, 90000.0, 192000.0, 4.0, 0.2 },
        { -12.0f, 90000.0, 192000.0, 0.25, 0.02 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (emphasisGainAt (c.emphasisDb, c.hz, c.sampleRate), c.expected, c.tolerance)
            << c.emphasisDb << " dB at " << c.hz << " Hz, " << c.sampleRate << " Hz";
}

// Styles 4 and 6, fold and crush, are not in the list. For the others the output's RMS may differ
// from the input's by 5 %, about 0.4 dB.
TEST (BandChannel, AutoGainHoldsASinesLevelThroughTheCurve)
{
    for (int style : { 0, 1, 2, 3, 5 })
    {
        SCOPED_TRACE (style);
        Band band;
        Band::set (band.parameters.style, (float) style);
        Band::set (band.parameters.drive, 18.0f);
        band.prepare (48000.0, 4);
        const auto input = sine (band.rate(), 220.0, 0.3f, (size_t) (1.5 * band.rate()));
        const auto output = band.run (input);

        double in = 0.0, out = 0.0;
        // Only the last 0.5 s of 1.5 s count, which gives the gain a second to settle. They hold
        // 110 whole periods of 220 Hz.
        const auto last = (size_t) (0.5 * band.rate());
        for (size_t i = input.size() - last; i < input.size(); ++i)
        {
            in += (double) input[i] * input[i];
            out += (double) output[i] * output[i];
        }
        EXPECT_NEAR (std::sqrt (out / in), 1.0, 0.05);
    }
}
} // namespace fervo

namespace fervo
{
TEST (BandChannel, BlocksGiveTheSamplesOfSampleBySampleProcessing)
{
    // The block path runs stage by stage over runs; the sample path is the plain reading of the
    // band. Both must agree for every style, with and without oversampling, emphasis, sag, tone
    // and bias, in mono and stereo, through smoothed edits and a style fade.
    struct Setting
    {
        float emphasis, sag, tone, bias;
    };
    // One neutral setting and one with the four controls in use, so the paths are compared both
    // ways.
    constexpr Setting settings[] { { 0.0f, 0.0f, 0.0f, 0.0f }, { 60.0f, 70.0f, -40.0f, 30.0f } };
    // The length must be a multiple of the block, here 20 blocks, because the loops below go a
    // whole block at a time without checking the end.
    constexpr size_t length = 6000, block = 300;

    for (int style = 0; style < numSaturationStyles; ++style)
        for (auto factor : factors)
            for (const auto& setting : settings)
                for (int numChannels : { 1, 2 })
                {
                    SCOPED_TRACE (testing::Message() << "style " << style << ", factor " << factor << ", emphasis " << setting.emphasis << ", channels " << numChannels);
                    // Two separate bands, each with its own processor, so that smoothing and fades
                    // run side by side with nothing shared. Every edit has to be made on both.
                    std::array<Band, 2> bands;
                    for (auto& band : bands)
                    {
                        Band::set (band.parameters.style, (float) style);
                        Band::set (band.parameters.drive, 18.0f);
                        Band::set (band.parameters.emphasis, setting.emphasis);
                        Band::set (band.parameters.sag, setting.sag);
                        Band::set (band.parameters.tone, setting.tone);
                        Band::set (band.parameters.bias, setting.bias);
                        band.prepare (48000.0, factor);
                    }

                    const auto left = tones (48000.0 * factor, length);
                    const auto right = sine (48000.0 * factor, 1234.0, 0.3f, length);
                    // The block outputs start as copies of the input, because the block call works
                    // in place.
                    std::vector<float> sampleLeft (length), sampleRight (length), blockLeft (left), blockRight (right);

                    for (size_t start = 0; start < length; start += block)
                    {
                        // Block 11 changes the style and block 14 the emphasis, 900 samples later,
                        // so the emphasis moves while the fade of at least 960 samples still runs.
                        const auto edit = start / block;
                        for (auto& band : bands)
                        {
                            if (edit == 5)
                                Band::set (band.parameters.drive, 27.0f);
                            if (edit == 8)
                                Band::set (band.parameters.tone, -setting.tone);
                            if (edit == 11)
                                Band::set (band.parameters.style, (float) ((style + 3) % numSaturationStyles));
                            // Gives 40 from 0 and -20 from 60, so the emphasis moves in both
                            // settings.
                            if (edit == 14)
                                Band::set (band.parameters.emphasis, 40.0f - setting.emphasis);
                            // Both paths take over the edits at the same sample; otherwise the
                            // exact match could not hold.
                            band.channel.update (true, true, factor, false);
                        }

                        for (size_t i = start; i < start + block; ++i)
                        {
                            bands[0].channel.tick();
                            sampleLeft[i] = bands[0].channel.process (0, left[i]);
                            if (numChannels == 2)
                                sampleRight[i] = bands[0].channel.process (1, right[i]);
                        }

                        // Both pointers are set up every time, and numChannels says how many are
                        // processed. In mono the right side is not compared.
                        float* channels[] { blockLeft.data() + start, blockRight.data() + start };
                        bands[1].channel.process (channels, numChannels, (int) block);
                    }

                    for (size_t i = 0; i < length; ++i)
                    {
                        // Stops at the first difference, whose number points to the edit behind
                        // it: the style changes at sample 11 * 300 = 3300.
                        ASSERT_EQ (blockLeft[i], sampleLeft[i]) << "sample " << i;
                        if (numChannels == 2)
                        {
                            ASSERT_EQ (blockRight[i], sampleRight[i]) << "sample " << i;
                        }
                    }
                }
}
} // namespace fervo
