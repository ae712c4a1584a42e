#pragma once

#include <vector>

namespace velor::render
{
/** Reads steady sines out of a stretch of a rendered signal, in double precision, through a
    7-term Blackman-Harris window (side lobes below -170 dB). The stretch must hold a whole
    number of cycles of every frequency asked for, at least eight, so that each line lies on a
    bin of its own and no line leaks into another's. */
class ToneAnalysis
{
public:
    ToneAnalysis (const float* samples, int length, double sampleRate);

    /** The peak amplitude of the sine at `frequency`. */
    double amplitudeAt (double frequency) const;

    /** The RMS level of the whole stretch. */
    double rms() const;

    /** The window's value at each of `length` samples; its mean is its coherent gain. */
    static std::vector<double> window (int length);

private:
    std::vector<double> windowed;
    double windowSum = 0.0, sampleRate;
    const float* samples;
};
} // namespace velor::render
