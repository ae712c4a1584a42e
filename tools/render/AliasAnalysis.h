#pragma once

namespace velor::render
{
/** The signal-to-alias ratio of a processed sine, measured as the aliasing table of the
    benchmarks measures it: a 7-term Blackman-Harris window over a power-of-two stretch, the bins
    within 10 of DC and of every harmonic below Nyquist count as the signal's own, and all other
    energy up to a limit (20 kHz) counts as aliasing. Here the ratio sets the fundamental's energy
    against the aliasing, and the sine sits exactly on an odd bin chosen so that no harmonic up to
    the 64th folds back near another: every alias line then stands clear of the masks. */
class AliasAnalysis
{
public:
    /** Ratios above this read as this: the floor that single-precision audio sets. */
    static constexpr double floorDb = 130.0;

    /** The transform length for `sampleRate`: about 1.4 s at 48 kHz. */
    static int fftSizeFor (double sampleRate);

    /** The frequency nearest `nominal` on a bin that keeps the folded harmonics apart. */
    static double binFrequency (double nominal, double sampleRate, int fftSize);

    /** The ratio in dB for `fftSize` samples of a sine of `frequency` (a bin frequency) after a
        processor, counting aliasing up to `limitHz`. */
    static double signalToAlias (const float* samples, int fftSize, double frequency, double sampleRate, double limitHz);
};
} // namespace velor::render
