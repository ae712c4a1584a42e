/*
 * Names the hovered peak as a multiple of the fundamental. analyse samples the spectrum from left
 * to right for distinct peaks, fundamentalOf picks the lowest strong one, and harmonicNumber
 * compares the hovered frequency with it; 0 means no match.
 */
#include "HarmonicTag.h"

namespace fervo
{
namespace
{
constexpr float silentDb = -80.0f, fundamentalRangeDb = 12.0f, harmonicTolerance = 0.04f;
} // namespace

HarmonicTag::HarmonicTag()
{
    // One peak every search step across the widest display the window can show.
    peaks.reserve (1024);
}

bool HarmonicTag::analyse (const velor::SpectrumAnalyzer& analyzer)
{
    peaks.clear();
    for (int x = searchStart; x < analyzer.getWidth(); x += searchStep)
    {
        const auto peak = analyzer.peakNear ((float) x, searchToleranceOctaves);
        if (! peak.found)
            continue;
        // Neighbouring samples often find the same peak, so one too close to the last kept is
        // skipped.
        if (! peaks.empty() && std::abs (std::log2 (peak.frequency / peaks.back().frequency)) <= distinctOctaves)
            continue;
        if (peaks.size() < peaks.capacity())
            peaks.push_back (peak);
    }
    fundamental = fundamentalOf (peaks);

    const auto& hover = analyzer.getHoverPeak();
    const auto nowFound = hover.found && hover.frequency > 0.0f && fundamental > 0.0f;
    const auto nowNumber = nowFound ? harmonicNumber (hover.frequency, fundamental) : 0;
    const auto changed = nowFound != found || nowNumber != number;
    found = nowFound;
    number = nowNumber;
    return changed;
}

float HarmonicTag::fundamentalOf (const std::vector<velor::SpectrumAnalyzer::Peak>& candidates) noexcept
{
    if (candidates.empty())
        return 0.0f;

    auto loudest = candidates.front().level;
    for (const auto& peak : candidates)
        loudest = std::max (loudest, peak.level);
    if (loudest < silentDb)
        return 0.0f;

    auto lowest = 0.0f;
    // With peaks of -40 dB at 50 Hz, -30 at 100 and -20 at 200, the limit is -32, so 100 Hz wins.
    for (const auto& peak : candidates)
        if (peak.level >= loudest - fundamentalRangeDb && (lowest <= 0.0f || peak.frequency < lowest))
            lowest = peak.frequency;
    return lowest;
}

int HarmonicTag::harmonicNumber (float hoverHz, float fundamentalHz) noexcept
{
    if (! (hoverHz > 0.0f && fundamentalHz > 0.0f))
        return 0;
    const auto ratio = hoverHz / fundamentalHz;
    const auto k = juce::roundToInt (ratio);
    // The tolerance grows with k: 310 Hz over 100 Hz is 0.1 off 3, within 0.12, and gives 3; 320
    // Hz gives 0.
    return k >= 1 && k <= maxHarmonic && std::abs (ratio - (float) k) <= harmonicTolerance * (float) k ? k : 0;
}
} // namespace fervo
