/*
 * Estimates how loud the style curve makes a signal and maintains the measurements that level it.
 * The static factor comes from a test sine pushed through the curve, while the running correction
 * is measured by accumulate() and tick(); predict() rescales those measurements when a setting
 * changes. prepare() has to come first, since it sets the smoothing coefficients and time limits
 * that tick() uses.
 */
#include "BandLoudness.h"

#include <array>

namespace fervo
{
namespace
{
// The saturated output of a test point x, relative to the curve's output at the operating point
// and seen through the de-emphasis.
double shapedDeviation (const BandLoudness::Setting& setting, double gain, double x)
{
    const auto e = styleOffset (setting.style) + setting.bias;
    const auto m = (double) setting.emphasisGain;
    // Subtracting the output at e removes the resting DC, and dividing by m undoes the emphasis
    // applied ahead of the drive.
    const auto shaped = shapeStatic (setting.style, (float) (x * m * gain + e), setting.driveDb);
    return ((double) shaped - (double) shapeStatic (setting.style, e, setting.driveDb)) / m;
}

double driveGain (SaturationStyle style, float driveDb)
{
    return std::pow (10.0, styleDriveDb (style, driveDb) / 20.0);
}
} // namespace

float staticLoudnessFactor (SaturationStyle style, float driveDb, float bias, float emphasisGain) noexcept
{
    const BandLoudness::Setting setting { style, driveDb, bias, emphasisGain, 1.0f };
    const auto gain = driveGain (style, driveDb);

    double inputSum = 0.0, outputSum = 0.0;
    for (int i = 0; i < 64; ++i)
    {
        const auto h = 0.25 * std::sin (2.0 * curves::pi * i / 64.0);
        const auto t = shapedDeviation (setting, gain, h);
        inputSum += h * h;
        outputSum += t * t;
    }

    if (outputSum < 1e-9)
        return 1.0f;

    // The sine's inputSum is 64 x 0.25^2 / 2 = 2, so an outputSum of 8, twice the level, gives a
    // factor of 0.5.
    return (float) std::clamp (std::sqrt (inputSum / outputSum), 0.05, 4.0);
}

void BandLoudness::prepare (double processingRate, bool keepState) noexcept
{
    const auto coefficient = [processingRate] (double milliseconds)
    { return 1.0 - std::exp (-1.0 / (milliseconds * 0.001 * processingRate)); };

    c30 = coefficient (30.0);
    c50 = coefficient (50.0);
    c400 = coefficient (400.0);
    // Counted in ticks: at 48000 Hz a drop must last 14400 ticks and a jump 2400 before tick()
    // switches to the 50 ms smoothing.
    dropLimit = std::max (1, (int) (0.3 * processingRate));
    jumpLimit = std::max (1, (int) (0.05 * processingRate));
    fastWindowLength = (int) (0.2 * processingRate);

    if (! keepState)
        clear();
}

void BandLoudness::clear() noexcept
{
    inputPower = outputSum = outputSquareSum = 0.0;
    count = 0;
    fastPower = slowPower = 0.0;
    dropTicks = jumpTicks = fastWindow = 0;
    smoothedPower = outputMean = outputMeanSquare = 0.0;
    recomputeCountdown = 1;
    correction = smoothedCorrection = 1.0;
}

double BandLoudness::expectedVariance (const Setting& setting, double power) noexcept
{
    // Standard normal quantiles at p = 0.5 + (2i + 1) / 64: 32 points, +-q, of a Gaussian-like
    // signal. Their RMS is 0.980384, so k scales them to the measured input RMS.
    static constexpr std::array<double, 16> quantiles { 0.039176, 0.11777, 0.197099, 0.27769, 0.36013, 0.445097, 0.53341, 0.626099, 0.724514, 0.830511, 0.946782, 1.077516, 1.229859, 1.417797, 1.67594, 2.153875 };

    const auto k = std::sqrt (power) / 0.980384;
    const auto gain = driveGain (setting.style, setting.driveDb);
    double sum = 0.0, squareSum = 0.0;
    for (auto q : quantiles)
    {
        for (auto x : { q * k, -q * k })
        {
            const auto v = shapedDeviation (setting, gain, x) * setting.staticFactor;
            sum += v;
            squareSum += v * v;
        }
    }

    // The mean is taken out because tick() also compares input power with variance, so DC from an
    // asymmetric curve does not count as loudness.
    const auto mean = sum / 32.0;
    return std::max (squareSum / 32.0 - mean * mean, 0.0);
}

void BandLoudness::predict (const Setting& oldSetting, const Setting& newSetting) noexcept
{
    if (smoothedPower <= 1e-10)
        return;

    const auto before = expectedVariance (oldSetting, smoothedPower);
    const auto after = expectedVariance (newSetting, smoothedPower);
    if (before > 1e-12 && after > 1e-12)
    {
        const auto ratio = std::clamp (after / before, 1.0 / 256.0, 256.0);
        // Scaling the mean by the root keeps the variance in proportion: at ratio 4, a mean square
        // of 0.05 and mean of 0.1 become 0.2 and 0.2, taking the variance from 0.04 to 0.16.
        outputMeanSquare *= ratio;
        outputMean *= std::sqrt (ratio);
        recomputeCountdown = 1;
    }
}
} // namespace fervo
