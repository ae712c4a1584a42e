/*
 * Averages the power spectra of a recording once, in the constructor, and then answers queries
 * from that stored table. A band level is the sum of the bins it covers, converted to dB only at
 * the end. Queries leave the table unchanged, so one object can be read at many bandwidths.
 */
#include "LongTermSpectrum.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace velor::render
{
LongTermSpectrum::LongTermSpectrum (const juce::AudioBuffer<float>& audio, double rate)
    : sampleRate (rate)
{
    // At 48000 Hz, 48000 / 3 is 16000, whose log2 is about 13.97; rounded up, the order is 14 and
    // a frame has 16384 samples. The limits keep frames between 256 and 65536 samples.
    const auto order = juce::jlimit (8, 16, (int) std::ceil (std::log2 (rate / 3.0)));
    fftSize = 1 << order;
    power.assign ((size_t) fftSize / 2 + 1, 0.0);

    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) fftSize);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // Twice the frame length, because JUCE's in-place real transform uses the second half as
    // working space.
    std::vector<float> frame ((size_t) fftSize * 2);

    const auto length = audio.getNumSamples();
    const auto hop = fftSize / 2;
    int frames = 0;

    // A recording shorter than one frame is analysed as one zero-padded frame.
    for (int start = 0; start == 0 || start + fftSize <= length; start += hop)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            // The transform overwrote the frame with magnitudes, so it must be cleared before the
            // next samples; this also supplies the zero padding.
            std::fill (frame.begin(), frame.end(), 0.0f);
            const auto available = juce::jmin (fftSize, length - start);
            for (int i = 0; i < available; ++i)
                frame[(size_t) i] = audio.getSample (ch, start + i) * window[(size_t) i];

            fft.performFrequencyOnlyForwardTransform (frame.data(), true);
            for (size_t bin = 0; bin < power.size(); ++bin)
                power[bin] += (double) frame[bin] * (double) frame[bin];
            ++frames;
        }
    }

    // A Hann-windowed sine of amplitude 1 puts 3 N² / 32 into the bins of its half spectrum.
    const auto scale = frames > 0 ? 32.0 / (3.0 * (double) fftSize * (double) fftSize * frames) : 0.0;
    for (auto& p : power)
        p *= scale;
}

std::vector<double> LongTermSpectrum::logFrequencies (double low, double high, int count)
{
    // At least two entries, so that the divisor below cannot be zero.
    std::vector<double> frequencies ((size_t) juce::jmax (2, count));
    for (size_t i = 0; i < frequencies.size(); ++i)
        frequencies[i] = low * std::pow (high / low, (double) i / (double) (frequencies.size() - 1));
    return frequencies;
}

std::vector<float> LongTermSpectrum::bandLevels (const std::vector<double>& frequencies, double bandwidthOctaves, double minimumBandwidthHz) const
{
    const auto bin = binWidth();
    const auto half = std::pow (2.0, 0.5 * bandwidthOctaves);
    std::vector<float> levels;
    levels.reserve (frequencies.size());

    for (auto f : frequencies)
    {
        // Bin k covers (k - 0.5 .. k + 0.5) bin widths.
        const auto low = juce::jmin (f / half, f - 0.5 * minimumBandwidthHz) / bin;
        const auto high = juce::jmax (f * half, f + 0.5 * minimumBandwidthHz) / bin;
        double sum = 0.0;
        // With edges at 2.7 and 4.2 bins the loop visits bins 3 and 4. Bin 3 counts from 2.7 to
        // 3.5, a weight of 0.8, and bin 4 from 3.5 to 4.2, a weight of 0.7.
        for (auto k = juce::jmax (0, (int) std::floor (low + 0.5)); k <= juce::jmin ((int) power.size() - 1, (int) std::floor (high + 0.5)); ++k)
        {
            const auto overlap = juce::jmin (high, k + 0.5) - juce::jmax (low, k - 0.5);
            if (overlap > 0.0)
                sum += power[(size_t) k] * overlap;
        }
        levels.push_back (sum > 1.0e-20 ? (float) (10.0 * std::log10 (sum)) : -200.0f);
    }

    return levels;
}
} // namespace velor::render
