#pragma once

#include "framework/processor/RealFft.h"

#include <array>
#include <vector>

namespace fervo
{
/** The four crossover frequencies of the splitter, in Hz, rising. */
using Crossovers = std::array<float, 4>;

/** The frequency-domain filters of the splitter's four lower bands: for each band, its kernel cut
    into partitions of one hop, each transformed (2 x hop points) and stored as bins 0 .. hop,
    real and imaginary parts in separate rows. */
struct CrossoverFilterSet
{
    std::vector<float> real, imag;
};

/** Designs the four linear-phase band filters for a set of crossovers in small steps, so that a
    design can run in the background on the audio thread: Linkwitz-Riley magnitudes, a staged
    inverse FFT to the kernel, cosine end tapers, then the partition transforms.

    prepare() allocates; everything else is audio thread and allocates nothing. */
class CrossoverDesign
{
public:
    /** firLength N and hop B are powers of two, N a multiple of B. */
    void prepare (double sampleRate, int firLength, int hop);

    /** Sizes a filter set for this design. */
    void prepareSet (CrossoverFilterSet& set) const;

    /** Starts a design from its first step. */
    void start (const Crossovers& frequencies) noexcept;

    /** Forgets a design under way. */
    void abandon() noexcept { running = false; }

    /** Runs the next step into target; returns true when that step finished the design. */
    bool step (CrossoverFilterSet& target) noexcept;

    /** Runs every remaining step into target. */
    void finish (CrossoverFilterSet& target) noexcept;

    bool isRunning() const noexcept { return running; }
    /** True when the next step writes into the target set. */
    bool nextStepWritesFilters() const noexcept { return running && counter >= kernelSteps(); }
    const Crossovers& getFrequencies() const noexcept { return frequencies; }

    /** Steps per design: 20 at 48 kHz. */
    int getNumSteps() const noexcept { return kernelSteps() + (numBands * partitions + transformsPerStep - 1) / transformsPerStep; }

    static constexpr int numBands = 4;
    static constexpr int transformsPerStep = 16;

private:
    int kernelSteps() const noexcept { return numBands * stepsPerBand; }
    void computeMagnitudes (int band) noexcept;
    void runStages (int first, int last) noexcept;
    void windowKernel (int band) noexcept;
    void transformPartition (int index, CrossoverFilterSet& target) noexcept;

    double sampleRate = 48000.0;
    int length = 0, log2Length = 0, hop = 0, partitions = 0;
    int stagesPerStep = 1, stepsPerBand = 3;

    std::vector<double> spectrumReal, spectrumImag;
    std::vector<double> twiddleCos, twiddleSin;
    std::vector<int> bitReversed;
    std::vector<float> window;
    std::array<std::vector<float>, numBands> kernels;

    velor::RealFft fft;
    std::vector<float> partitionInput;

    Crossovers frequencies {};
    int counter = 0;
    bool running = false;
};
} // namespace fervo
