/*
 * Edits a multiband layout by rewriting host parameters. Bands occupy consecutive slots, so
 * splitting or removing one shifts the settings and crossovers of the bands above it by a slot.
 * Both edits read the layout first, then move settings, then crossovers, and write the new count
 * last inside a gesture opened at the start. The queries work on the raw parameter values, while
 * effectiveCrossovers() separately forces values into a legal ascending set for a sample rate.
 */
#include "BandLayout.h"

#include "framework/processor/Snapshot.h"

namespace fervo
{
namespace
{
// The narrowest spacing of two crossovers (about a third of an octave).
constexpr double spacing = 1.26;
// A band must span two spacings, plus a little, to be split.
constexpr double splittableWidth = 1.5891876;
constexpr float lowestEdge = 40.0f, highestEdge = 20000.0f;

double topCrossover (double sampleRate) noexcept
{
    // At 44100 Hz this gives 19845; at 48000 Hz the 20000 limit wins over 21600.
    return std::min (0.45 * sampleRate, 20000.0);
}

/** One parameter write in its own units as a complete gesture; none when it would not change. */
void write (juce::RangedAudioParameter& parameter, float value)
{
    velor::setWithGesture (parameter, parameter.convertTo0to1 (value));
}

/** Holds the band count's gesture open for a whole edit. */
struct BandCountGesture
{
    explicit BandCountGesture (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.beginChangeGesture();
    }
    ~BandCountGesture() { parameter.endChangeGesture(); }

    void set (int count)
    {
        const auto normalised = parameter.convertTo0to1 ((float) count);
        if (std::abs (normalised - parameter.getValue()) >= velor::snapshotTolerance)
            parameter.setValueNotifyingHost (normalised);
    }

    juce::RangedAudioParameter& parameter;
};
} // namespace

Crossovers effectiveCrossovers (const Crossovers& values, int numBands, double sampleRate) noexcept
{
    const auto fmax = topCrossover (sampleRate);
    const auto n = std::clamp (numBands, 1, maxBands);
    Crossovers result {};
    auto lower = 20.0 / spacing;

    for (int i = 0; i < numCrossovers; ++i)
    {
        if (i < n - 1)
        {
            // The floor follows the crossover just chosen. With three bands at 44100 Hz and both
            // values at 15000, the first is held to 19845 / 1.26^2 = 12500 and the second is
            // raised to 12500 x 1.26 = 15750.
            lower *= spacing;
            const auto x = (double) values[(size_t) i];
            // Each crossover leaves room for the ones above it below the top.
            const auto r = lower > x ? lower : std::min (x, std::max (fmax / std::pow (spacing, n - 1 - i), lower));
            lower = r;
            result[(size_t) i] = (float) r;
        }
        else
        {
            result[(size_t) i] = (float) fmax;
        }
    }
    return result;
}

BandLayout::BandLayout (juce::AudioParameterInt& bandCount,
                        const std::array<juce::AudioParameterFloat*, numCrossovers>& crossoverParameters,
                        const std::array<BandParameters, maxBands>& records)
    : bands (bandCount)
    , crossovers (crossoverParameters)
    , bandParameters (records)
{
}

int BandLayout::getNumBands() const noexcept
{
    return std::clamp (bands.get(), 1, maxBands);
}

Crossovers BandLayout::getCrossoverValues() const noexcept
{
    Crossovers values {};
    for (int i = 0; i < numCrossovers; ++i)
        values[(size_t) i] = crossovers[(size_t) i]->get();
    return values;
}

std::pair<float, float> BandLayout::getBandEdges (int band) const noexcept
{
    const auto values = getCrossoverValues();
    const auto lo = band <= 0 ? lowestEdge : values[(size_t) std::min (band, numCrossovers) - 1];
    // Raw crossovers may be out of order; the upper edge is then lifted to the lower one, giving
    // an empty band that canSplitBand() rejects.
    const auto hi = band < getNumBands() - 1 ? std::max (values[(size_t) band], lo) : std::max (lo, highestEdge);
    return { lo, hi };
}

std::pair<float, float> BandLayout::getCrossoverLimits (int crossover, double sampleRate) const noexcept
{
    const auto i = std::clamp (crossover, 0, numCrossovers - 1);
    const auto n = getNumBands();
    const auto values = getCrossoverValues();
    const auto fmax = topCrossover (sampleRate);

    const auto lo = i == 0 ? 20.0 : spacing * std::min (fmax / std::pow (spacing, n - i), (double) values[(size_t) i - 1]);
    const auto cap = fmax / std::pow (spacing, n - i - 1);
    const auto above = i + 1 < n - 1 ? std::min (fmax / std::pow (spacing, n - i - 2), (double) values[(size_t) i + 1]) / spacing : 20000.0;
    const auto m = std::min (cap, above);
    // Neighbours closer than two spacings leave no room: between 1000 and 1200 Hz, lo is 1260 and
    // m about 952, so the pair is sorted to keep the smaller end first.
    return { (float) std::min (m, lo), (float) std::max (m, lo) };
}

bool BandLayout::canSplitBand (int band) const noexcept
{
    if (bands.get() >= maxBands || band < 0 || band >= getNumBands())
        return false;

    const auto [lo, hi] = getBandEdges (band);
    return hi / std::max (lo, 1.0f) >= splittableWidth;
}

int BandLayout::splitBand (int band, bool selectUpper)
{
    if (! canSplitBand (band))
        return -1;

    BandCountGesture gesture (bands);
    const auto n = getNumBands();
    const auto [lo, hi] = getBandEdges (band);
    const auto middle = std::sqrt ((double) lo * (double) hi);
    // canSplitBand() has ensured a width above 1.26 squared, so the geometric middle already lies
    // a spacing from both edges; 40 to 20000 Hz splits at about 894.
    const auto split = std::max (lo * spacing, std::min (middle, hi / spacing));

    // From the top down, so that each slot is read before the band below overwrites it.
    for (int d = n - 1; d > band; --d)
        copyBandSettings (d, d + 1);
    copyBandSettings (band, band + 1);

    const auto selected = selectUpper ? band + 1 : band;
    // The copy duplicated the solo switch; clearing it on the selected half leaves at most one of
    // the two soloed.
    write (*bandParameters[(size_t) selected].solo, 0.0f);

    // Crossover ids count from 1: the one above band b is crossover index b.
    for (int o = n; o >= band + 2; --o)
        setCrossover (o - 1, crossovers[(size_t) o - 2]->get());
    setCrossover (band, (float) split);

    // Last, so that the added band comes into use with its settings and edges already written.
    gesture.set (n + 1);
    return selected;
}

int BandLayout::splitWidestBand()
{
    auto widest = -1;
    auto widestOctaves = 0.0;
    for (int band = 0; band < getNumBands(); ++band)
    {
        if (! canSplitBand (band))
            continue;

        const auto [lo, hi] = getBandEdges (band);
        const auto octaves = std::log2 (std::max (hi, lo) / lo);
        if (widest < 0 || octaves > widestOctaves)
        {
            widest = band;
            widestOctaves = octaves;
        }
    }

    return widest < 0 ? -1 : splitBand (widest, true);
}

void BandLayout::removeBand (int band)
{
    const auto n = getNumBands();
    if (n < 2 || band < 0 || band >= n)
        return;

    BandCountGesture gesture (bands);
    for (int d = band + 1; d < n; ++d)
        copyBandSettings (d, d - 1);
    write (*bandParameters[(size_t) n - 1].solo, 0.0f);

    // The removed band's upper edge disappears. Removing band 1 of four moves crossover 2 to 1, so
    // the former band 2 now starts at crossover 0; removing the last band moves none, and the band
    // below reaches the top.
    for (int j = band + 1; j <= n - 2; ++j)
        setCrossover (j - 1, crossovers[(size_t) j]->get());

    gesture.set (n - 1);
}

void BandLayout::copyBandSettings (int from, int to)
{
    // Checked against maxBands, not the current count, because splitBand() fills the slot just
    // past the count before raising it.
    if (from < 0 || from >= maxBands || to < 0 || to >= maxBands || from == to)
        return;

    const auto& source = bandParameters[(size_t) from];
    const auto& target = bandParameters[(size_t) to];
    write (*target.drive, source.drive->get());
    write (*target.style, (float) source.style->getIndex());
    write (*target.bias, source.bias->get());
    write (*target.tone, source.tone->get());
    write (*target.mix, source.mix->get());
    write (*target.emphasis, source.emphasis->get());
    write (*target.sag, source.sag->get());
    write (*target.solo, source.solo->get() ? 1.0f : 0.0f);
    write (*target.bandBypass, source.bandBypass->get() ? 1.0f : 0.0f);
}

void BandLayout::setCrossover (int crossover, float hz)
{
    write (*crossovers[(size_t) crossover], hz);
}
} // namespace fervo
