#pragma once

#include "CrossoverDesign.h"
#include "FervoParameters.h"

#include <utility>

namespace fervo
{
/** The crossovers the engine really uses for the crossover values and band count at a sample rate:
    the first at least 20 Hz, each at least 1.26 times the one below, each low enough to leave room
    for the ones above under min(0.45 x rate, 20 kHz), and every unused one at that top. Any thread. */
Crossovers effectiveCrossovers (const Crossovers& values, int numBands, double sampleRate) noexcept;

/** The band layout as the band display edits it: band edges, crossover drag limits, splitting and
    removing bands. The queries read the parameters; the edits write them, each write one complete
    host-notifying gesture, with the band count's gesture spanning the whole edit so that it
    forms one undo step.

    Message thread only. */
class BandLayout
{
public:
    BandLayout (juce::AudioParameterInt& bands,
                const std::array<juce::AudioParameterFloat*, numCrossovers>& crossovers,
                const std::array<BandParameters, maxBands>& bandParameters);

    /** The band count, 1 .. 5. */
    int getNumBands() const noexcept;
    /** The four crossover parameters' values in Hz. */
    Crossovers getCrossoverValues() const noexcept;

    /** Band 0 .. 4: (lower, upper) edge in Hz, 40 Hz below the first band, 20 kHz above the last. */
    std::pair<float, float> getBandEdges (int band) const noexcept;
    /** Crossover 0 .. 3: the range a drag may move it in without pushing its neighbours. */
    std::pair<float, float> getCrossoverLimits (int crossover, double sampleRate) const noexcept;

    bool canSplitBand (int band) const noexcept;
    /** Splits the band at the geometric middle of its edges, shifting the bands above up; returns
        the band to select (the upper half when selectUpper) or -1 when the band cannot be split. */
    int splitBand (int band, bool selectUpper);
    /** Splits the widest band that can be split (the lowest of equally wide ones); -1 if none. */
    int splitWidestBand();
    /** Merges the band away: the bands above move down and the band count drops by one. */
    void removeBand (int band);
    /** Copies all nine settings of one band to another. */
    void copyBandSettings (int from, int to);

private:
    void setCrossover (int crossover, float hz);

    juce::AudioParameterInt& bands;
    std::array<juce::AudioParameterFloat*, numCrossovers> crossovers;
    const std::array<BandParameters, maxBands>& bandParameters;
};
} // namespace fervo
