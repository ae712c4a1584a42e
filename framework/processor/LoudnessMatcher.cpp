#include "LoudnessMatcher.h"

namespace velor
{
namespace
{
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    // BS.1770 K-weighting, stage 1: a high shelf of about +4 dB above 1.68 kHz.
    Coefficients preFilter (double sampleRate)
    {
        const auto k = std::tan (5284.078578647628 / sampleRate);
        const auto q = 0.7071752369554196;
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto a0 = 1.0 + k / q + k * k;
        return { (vh + vb * k / q + k * k) / a0,
                 2.0 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0,
                 (1.0 - k / q + k * k) / a0 };
    }

    // Stage 2: the RLB high-pass at about 38 Hz.
    Coefficients highPass (double sampleRate)
    {
        const auto k = std::tan (119.8061151453059 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;
        return { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
} // namespace

double LoudnessMatcher::KWeighting::process (int channel, double x) noexcept
{
    for (size_t stage = 0; stage < 2; ++stage)
    {
        const auto& f = stages[stage];
        auto& s = state[(size_t) channel][stage];
        const auto y = f.b0 * x + s[0];
        s[0] = f.b1 * x - f.a1 * y + s[1];
        s[1] = f.b2 * x - f.a2 * y;
        x = y;
    }
    return x;
}

void LoudnessMatcher::prepare (double sampleRate)
{
    const auto pre = preFilter (sampleRate);
    const auto high = highPass (sampleRate);
    for (auto* filter : { &dryFilter, &wetFilter })
    {
        filter->stages[0] = { pre.b0, pre.b1, pre.b2, pre.a1, pre.a2 };
        filter->stages[1] = { high.b0, high.b1, high.b2, high.a1, high.a2 };
    }

    blockLength = juce::jmax (1, (int) std::lround (sampleRate * 0.1));
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (1.5 * sampleRate));
    currentGain = targetGain = 1.0;
    reset();
    publishedGainDb = 0.0f;
}

void LoudnessMatcher::reset() noexcept
{
    dryFilter.clear();
    wetFilter.clear();
    dryBlockEnergy = wetBlockEnergy = 0.0;
    blockCount = 0;
    dryRing = {};
    wetRing = {};
    ringIndex = 0;
    blocksFilled = 0;
}

void LoudnessMatcher::process (const juce::AudioBuffer<float>& dry,
                               juce::AudioBuffer<float>& wet,
                               int numChannels,
                               int numSamples,
                               bool enabled) noexcept
{
    const auto c = juce::jmin (numChannels, 2, dry.getNumChannels(), wet.getNumChannels());

    if (enabled)
    {
        if (! active)
        {
            reset();
            active = true;
        }
    }
    else
    {
        active = false;
        targetGain = 1.0;
        if (std::abs (currentGain - 1.0) < 0.00001)
        {
            currentGain = 1.0;
            publishedGainDb = 0.0f;
            return;
        }
    }

    // The -70 LUFS absolute gate: -0.691 + 10 log10 (mean square) = -70.
    static const auto gate = std::pow (10.0, -6.9309);

    std::array<const float*, 2> dryData {};
    std::array<float*, 2> wetData {};
    for (int ch = 0; ch < c; ++ch)
    {
        dryData[(size_t) ch] = dry.getReadPointer (ch);
        wetData[(size_t) ch] = wet.getWritePointer (ch);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (active)
        {
            for (int ch = 0; ch < c; ++ch)
            {
                const auto d = dryFilter.process (ch, (double) dryData[(size_t) ch][i]);
                const auto w = wetFilter.process (ch, (double) wetData[(size_t) ch][i]);
                dryBlockEnergy += d * d;
                wetBlockEnergy += w * w;
            }

            if (++blockCount == blockLength)
            {
                dryRing[(size_t) ringIndex] = dryBlockEnergy;
                wetRing[(size_t) ringIndex] = wetBlockEnergy;
                dryBlockEnergy = wetBlockEnergy = 0.0;
                blockCount = 0;
                ringIndex = (ringIndex + 1) % windowBlocks;
                blocksFilled = juce::jmin (blocksFilled + 1, windowBlocks);

                if (blocksFilled >= minimumBlocks)
                {
                    double drySum = 0.0, wetSum = 0.0;
                    for (int b = 0; b < blocksFilled; ++b)
                    {
                        drySum += dryRing[(size_t) b];
                        wetSum += wetRing[(size_t) b];
                    }

                    const auto samplesInWindow = (double) blocksFilled * blockLength;
                    if (drySum / samplesInWindow >= gate && wetSum / samplesInWindow >= gate)
                    {
                        const auto d = juce::jlimit (-24.0f, 24.0f, 10.0f * std::log10 ((float) (drySum / wetSum)));
                        targetGain = std::pow (10.0, (double) d / 20.0);
                    }
                }
            }
        }

        currentGain += (targetGain - currentGain) * smoothingCoefficient;

        for (int ch = 0; ch < c; ++ch)
            wetData[(size_t) ch][i] *= (float) currentGain;
    }

    publishedGainDb = (float) (20.0 * std::log10 (currentGain));
}
} // namespace velor
