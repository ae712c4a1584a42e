#pragma once

#include "CrossoverDesign.h"

namespace fervo
{
/** Divides up to two channels into five bands that add up to the input itself: a linear-phase
    crossover whose four lower bands are long FIR filters with Linkwitz-Riley magnitudes, run as a
    uniformly partitioned overlap-save convolution, and whose fifth band is the delayed input less
    the four. The partition products are spread evenly over each hop; a crossover change is
    designed in the background, a few steps per hop, and cross-faded in.

    prepare() allocates; everything else is audio thread and allocates nothing. */
class BandSplitter
{
public:
    static constexpr int numFiltered = CrossoverDesign::numBands;

    /** The sizes that follow from a sample rate. */
    struct Sizes
    {
        int firLength = 0, hop = 0, partitions = 0, crossfadeHops = 0;
    };
    static Sizes sizesFor (double sampleRate) noexcept;

    /** Where process() writes: the four filtered bands and the input delayed like them, per channel. */
    struct Outputs
    {
        std::array<std::array<float*, 2>, numFiltered> bands {};
        std::array<float*, 2> dry {};
    };

    /** Sizes everything for the rate and designs the filters for the crossovers, applied at once. */
    void prepare (double sampleRate, int numChannels, const Crossovers& crossovers);

    /** The crossovers the next background design will use. */
    void setRequested (const Crossovers& frequencies) noexcept { requested = frequencies; }

    /** An inactive splitter only keeps its input history and spectra; switched back on, it first
        recomputes the frame it skipped, so its bands are valid at once. */
    void setActive (bool shouldBeActive) noexcept;
    bool isActive() const noexcept { return active; }

    /** Splits numSamples samples of numChannels (at most the prepared count). While inactive only
        the dry outputs are written. */
    void process (const float* const* input, int numChannels, int numSamples, const Outputs& outputs) noexcept;

    /** Clears every buffer and the cross-fade; a finished design is applied at once and one under
        way is dropped. */
    void reset() noexcept;

    /** Designs the filters for the frequencies in full and applies them at once, without a
        cross-fade. Costs a whole design in one call. */
    void designNow (const Crossovers& frequencies) noexcept;

    const Crossovers& getApplied() const noexcept { return applied; }
    bool isDesigning() const noexcept { return design.isRunning(); }
    bool isCrossfading() const noexcept { return crossfading; }

    /** N / 2 + B samples: the delay of every band and of the dry output. */
    int getLatency() const noexcept { return sizes.firLength / 2 + sizes.hop; }
    const Sizes& getSizes() const noexcept { return sizes; }
    int getDesignSteps() const noexcept { return design.getNumSteps(); }

private:
    struct Channel
    {
        std::vector<float> input;
        std::vector<float> delayReal, delayImag;
        /** Per band: the accumulator of the set faded in (or the only set), then of the set faded out. */
        std::vector<float> accumulatorReal, accumulatorImag;
        std::vector<float> output;
        std::vector<float> history;
    };

    /** The sets a frame uses: the one it fades in (or the only one) and the one it fades out
        (-1 without a cross-fade), and where in the cross-fade it is. */
    struct FrameSets
    {
        int primary = 0, secondary = -1, crossfadeFrame = 0;
    };

    FrameSets currentSets() const noexcept;
    int spareSet() const noexcept { return 1 - appliedSet; }
    void accumulateUpTo (int partition) noexcept;
    void accumulate (Channel& channel, const FrameSets& sets, int partition, int spectrum) noexcept;
    void frame() noexcept;
    void finishFrame (Channel& channel, const FrameSets& sets) noexcept;
    void schedule() noexcept;
    void designStep() noexcept;
    void finishCrossfade() noexcept;
    void clearAccumulators() noexcept;
    void recomputeSkippedFrame() noexcept;

    Sizes sizes;
    int bins = 0;
    int numChannelsPrepared = 0, numChannelsInUse = 0;

    CrossoverDesign design;
    std::array<CrossoverFilterSet, 2> sets;
    int appliedSet = 0, incomingSet = 1;
    bool crossfading = false;
    int crossfadeFrame = 0;
    std::vector<float> crossfadeWeights;

    Crossovers requested {}, designed {}, applied {}, incoming {};
    bool ready = false;

    velor::RealFft fft;
    std::vector<float> scratch, fadingScratch;
    std::array<Channel, 2> channels;

    int position = 0;
    int partitionsDone = 0;
    int newestSpectrum = 0;
    int historyWrite = 0, historyMask = 0;
    bool active = true;
    bool frameSkipped = false;
    FrameSets skippedSets;
};
} // namespace fervo
