/*
 * Measures a sine by correlating the windowed stretch with a complex phasor at one frequency, a
 * single-bin Fourier sum. The constructor weights the samples once, so each amplitude query costs
 * one pass. RMS reads the raw samples instead, so the caller's buffer must outlive the object.
 */
#include "ToneAnalysis.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

namespace velor::render
{
std::vector<double> ToneAnalysis::window (int length)
{
    static constexpr double a[] { 0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803, 0.01081174209837, -0.00077658482522, 0.00001388721735 };
    std::vector<double> w ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        auto sum = 0.0;
        for (int k = 0; k < 7; ++k)
            sum += a[k] * std::cos (juce::MathConstants<double>::twoPi * k * i / length);
        w[(size_t) i] = sum;
    }
    return w;
}

ToneAnalysis::ToneAnalysis (const float* samplesToRead, int length, double rate)
    : windowed (window (length))
    , sampleRate (rate)
    , samples (samplesToRead)
{
    for (size_t i = 0; i < windowed.size(); ++i)
    {
        // Sum before the next line overwrites the window value with the weighted sample.
        windowSum += windowed[i];
        windowed[i] *= (double) samples[i];
    }
}

double ToneAnalysis::amplitudeAt (double frequency) const
{
    // A phasor turned by multiplication, renewed every few thousand samples so that its
    // rounding never grows past 1e-12.
    constexpr size_t renewEvery = 4096;
    const auto omega = -juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto step = std::polar (1.0, omega);
    std::complex<double> sum, phasor;

    for (size_t i = 0; i < windowed.size(); ++i)
    {
        if (i % renewEvery == 0)
            phasor = std::polar (1.0, omega * (double) i);
        sum += windowed[i] * phasor;
        phasor *= step;
    }
    // A real sine puts half its amplitude at the positive frequency: 0.5 gives |sum| = 0.25 *
    // windowSum, doubled back to 0.5. An empty stretch yields 0.
    return windowSum > 0.0 ? 2.0 * std::abs (sum) / windowSum : 0.0;
}

double ToneAnalysis::rms() const
{
    auto sum = 0.0;
    for (size_t i = 0; i < windowed.size(); ++i)
        sum += (double) samples[i] * (double) samples[i];
    return windowed.empty() ? 0.0 : std::sqrt (sum / (double) windowed.size());
}
} // namespace velor::render
