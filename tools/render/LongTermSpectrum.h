#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace velor::render
{
/** The long-term average spectrum of a recording: the power spectra of Hann-windowed frames that
    overlap by half, averaged over all frames and channels. Frames are about a third of a second
    long, so bins lie about 3 Hz apart and the lowest octave still shows detail. */
class LongTermSpectrum
{
public:
    LongTermSpectrum (const juce::AudioBuffer<float>& audio, double sampleRate);

    /** The level in dB of the power within `bandwidthOctaves` around each frequency, scaled so
        that a full-scale sine reads 0 dB; bins count by how much of their width lies inside the
        band, so narrow bands at low frequencies stay smooth. A band is at least
        `minimumBandwidthHz` wide, so that a line spectrum read in narrow bands shows each line at
        its level rather than the part of it that one narrow band catches. Silence reads -200 dB. */
    std::vector<float> bandLevels (const std::vector<double>& frequencies, double bandwidthOctaves, double minimumBandwidthHz = 0.0) const;

    /** The width of one bin in Hz. */
    double binWidth() const noexcept { return sampleRate / fftSize; }

    /** Frequencies from `low` to `high`, evenly spaced on a logarithmic axis. */
    static std::vector<double> logFrequencies (double low, double high, int count);

private:
    double sampleRate;
    int fftSize = 0;
    /** Mean power per bin, 0 .. fftSize / 2, already scaled for a full-scale sine. */
    std::vector<double> power;
};
} // namespace velor::render
