#pragma once

#include "framework/quarn/controls/AnalyzerDisplay.h"

#include <vector>

namespace fervo
{
/** Which harmonic of the spectrum's fundamental the analyser's hover peak is: the fundamental is
    the lowest clear peak of the shown spectrum, and the hover peak counts as harmonic k when it
    lies within 4 % of k times it. Message thread only. */
class HarmonicTag
{
public:
    HarmonicTag();

    /** Finds the fundamental and the hover peak's harmonic number; true when the number or the
        found flag changed. */
    bool analyse (const velor::SpectrumAnalyzer& analyzer);
    /** Forgets the harmonic number (the pointer left the spectrum). */
    void clearNumber() noexcept { number = 0; }

    bool isFound() const noexcept { return found; }
    int getNumber() const noexcept { return number; }
    float getFundamental() const noexcept { return fundamental; }

    /** The lowest-frequency peak within 12 dB of the loudest; 0 when there are none or the loudest
        is below -80 dB. */
    static float fundamentalOf (const std::vector<velor::SpectrumAnalyzer::Peak>& peaks) noexcept;
    /** k when hoverHz is within 0.04 k of k times the fundamental (k from 1 to 32), else 0. */
    static int harmonicNumber (float hoverHz, float fundamentalHz) noexcept;

    static constexpr float searchToleranceOctaves = 0.08f, distinctOctaves = 0.05f;
    static constexpr int searchStart = 4, searchStep = 8, maxHarmonic = 32;

private:
    std::vector<velor::SpectrumAnalyzer::Peak> peaks;
    bool found = false;
    int number = 0;
    float fundamental = 0.0f;
};
} // namespace fervo
