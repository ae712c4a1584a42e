#include "AliasAnalysis.h"

#include "PreciseFft.h"
#include "ToneAnalysis.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace velor::render
{
namespace
{
constexpr int maskHalfWidth = 10;
constexpr int checkedHarmonics = 64;

/** How far the image of `multiple` times `bin` folds from DC, in bins. */
int foldedDistance (juce::int64 multiple, juce::int64 bin, juce::int64 size)
{
    const auto image = (multiple * bin) % size;
    return (int) juce::jmin (image, size - image);
}
} // namespace

int AliasAnalysis::fftSizeFor (double sampleRate)
{
    return juce::nextPowerOfTwo (juce::jmax (1024, (int) std::lround (sampleRate)));
}

double AliasAnalysis::binFrequency (double nominal, double sampleRate, int fftSize)
{
    const auto binHz = sampleRate / fftSize;
    const auto centre = (juce::int64) std::lround (nominal / binHz) | 1;

    // Harmonic j and the image of harmonic k meet when (k - j) or (k + j) times the bin folds to
    // DC; an odd bin keeps them apart exactly, the search also keeps them out of each other's mask.
    for (juce::int64 offset = 0; offset < fftSize / 8; offset += 2)
        for (const auto bin : { centre + offset, centre - offset })
        {
            if (bin <= maskHalfWidth || bin >= fftSize / 2 - maskHalfWidth)
                continue;
            auto clear = true;
            for (juce::int64 m = 1; m <= 2 * checkedHarmonics && clear; ++m)
                clear = foldedDistance (m, bin, fftSize) > 2 * maskHalfWidth;
            if (clear)
                return (double) bin * binHz;
        }
    return (double) centre * binHz;
}

double AliasAnalysis::signalToAlias (const float* samples, int fftSize, double frequency, double sampleRate, double limitHz)
{
    const auto window = ToneAnalysis::window (fftSize);
    std::vector<std::complex<double>> spectrum ((size_t) fftSize);
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] = window[i] * (double) samples[i];
    PreciseFft (fftSize).forward (spectrum);

    const auto binHz = sampleRate / fftSize;
    const auto half = fftSize / 2;
    std::vector<bool> own ((size_t) half + 1, false);
    for (int k = 0; k * frequency < sampleRate / 2; ++k)
    {
        const auto centre = (int) std::lround (k * frequency / binHz);
        for (int b = juce::jmax (0, centre - maskHalfWidth); b <= juce::jmin (half, centre + maskHalfWidth); ++b)
            own[(size_t) b] = true;
    }

    const auto fundamental = (int) std::lround (frequency / binHz);
    double signal = 0.0, alias = 0.0;
    for (int b = 0; b <= half; ++b)
    {
        const auto energy = std::norm (spectrum[(size_t) b]);
        if (std::abs (b - fundamental) <= maskHalfWidth)
            signal += energy;
        else if (! own[(size_t) b] && b * binHz <= limitHz)
            alias += energy;
    }

    if (signal <= 0.0)
        return 0.0;
    return alias > 0.0 ? juce::jmin (floorDb, 10.0 * std::log10 (signal / alias)) : floorDb;
}
} // namespace velor::render
