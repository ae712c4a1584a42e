/*
 * Designs the band kernels a slice at a time and leaves them in the target set as scaled partition
 * spectra. start() stores the frequencies and rewinds the counter; each step() turns that counter
 * into one piece of work, taking a band through magnitudes, inverse FFT stages and windowing
 * before the next band begins, then transforming the finished kernels in batches. The bands share
 * one pair of spectrum arrays, so the steps can't be reordered or interleaved. prepare() and
 * prepareSet() must have sized the buffers first.
 */
#include "CrossoverDesign.h"

#include <algorithm>
#include <cmath>

namespace fervo
{
namespace
{
constexpr double pi = 3.14159265358979323846;

double lowPass (double f, double crossover) noexcept
{
    // The response is 1 / (1 + r^4), which is 0.5 at the crossover itself. One minus it is r^4 /
    // (1 + r^4), the matching high-pass, so the two sum to one at every frequency.
    const auto r = f / crossover;
    const auto r2 = r * r;
    return 1.0 / (1.0 + r2 * r2);
}
} // namespace

void CrossoverDesign::prepare (double rate, int firLength, int hopSize)
{
    sampleRate = rate;
    length = firLength;
    hop = hopSize;
    partitions = length / hop;
    log2Length = 0;
    while ((1 << log2Length) < length)
        ++log2Length;

    // About 40 000 butterflies per step, so that a step costs about as much as a hop's convolution.
    stagesPerStep = std::max (1, 40000 / (length / 2));
    // The stage count divided by stagesPerStep, rounded up, plus one step for the magnitudes and
    // one for the window. A length of 8192 gives 9 stages per step, so its 13 stages take two
    // steps and a band takes four.
    stepsPerBand = (log2Length + stagesPerStep - 1) / stagesPerStep + 2;

    spectrumReal.assign ((size_t) length, 0.0);
    spectrumImag.assign ((size_t) length, 0.0);

    twiddleCos.resize ((size_t) length / 2);
    twiddleSin.resize ((size_t) length / 2);
    for (int i = 0; i < length / 2; ++i)
    {
        twiddleCos[(size_t) i] = std::cos (2.0 * pi * i / length);
        twiddleSin[(size_t) i] = std::sin (2.0 * pi * i / length);
    }

    // Input stored in bit-reversed slots lets the in-place butterflies finish in natural order.
    // With length 8, index 3 (011) goes to slot 6 (110).
    bitReversed.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        auto r = 0;
        for (int b = 0; b < log2Length; ++b)
            r |= ((i >> b) & 1) << (log2Length - 1 - b);
        bitReversed[(size_t) i] = r;
    }

    window.resize ((size_t) length);
    const auto taper = length / 8;
    for (int t = 0; t < length; ++t)
    {
        // m is the distance to the nearer end, so the window is symmetric and keeps the kernel's
        // linear phase. It rises from 0 at either end to 1 after an eighth of the length.
        const auto m = std::min (t, length - 1 - t);
        window[(size_t) t] = m < taper ? (float) (0.5 - 0.5 * std::cos (pi * m / taper)) : 1.0f;
    }

    for (auto& kernel : kernels)
        kernel.assign ((size_t) length, 0.0f);

    fft.prepare (2 * hop);
    partitionInput.assign ((size_t) (2 * hop), 0.0f);
    running = false;
    counter = 0;
}

void CrossoverDesign::prepareSet (CrossoverFilterSet& set) const
{
    const auto size = (size_t) (numBands * partitions * (hop + 1));
    set.real.assign (size, 0.0f);
    set.imag.assign (size, 0.0f);
}

void CrossoverDesign::start (const Crossovers& newFrequencies) noexcept
{
    frequencies = newFrequencies;
    counter = 0;
    running = true;
}

bool CrossoverDesign::step (CrossoverFilterSet& target) noexcept
{
    if (! running)
        return false;

    const auto c = counter++;
    if (c < kernelSteps())
    {
        // With four steps per band, c = 5 is band 1, h = 1, which runs its first batch of stages.
        // The last batch is cut to log2Length, as it may be shorter than the others.
        const auto band = c / stepsPerBand;
        const auto h = c % stepsPerBand;
        if (h == 0)
            computeMagnitudes (band);
        else if (h < stepsPerBand - 1)
            runStages ((h - 1) * stagesPerStep, std::min (h * stagesPerStep, log2Length));
        else
            windowKernel (band);
    }
    else
    {
        // The target is first written here, once every kernel is ready; a design dropped earlier
        // leaves it untouched.
        const auto first = (c - kernelSteps()) * transformsPerStep;
        for (int index = first; index < std::min (first + transformsPerStep, numBands * partitions); ++index)
            transformPartition (index, target);
    }

    if (counter < getNumSteps())
        return false;

    running = false;
    return true;
}

void CrossoverDesign::finish (CrossoverFilterSet& target) noexcept
{
    while (running)
        step (target);
}

void CrossoverDesign::computeMagnitudes (int band) noexcept
{
    // Band k is the low-pass at its upper crossover times the high-passes at every crossover below;
    // the fifth band is whatever the four leave, so it is never built.
    const auto half = length / 2;
    for (int i = 0; i <= half; ++i)
    {
        const auto f = i * sampleRate / length;
        auto magnitude = lowPass (f, frequencies[(size_t) band]);
        for (int j = 0; j < band; ++j)
            magnitude *= 1.0 - lowPass (f, frequencies[(size_t) j]);

        const auto slot = (size_t) bitReversed[(size_t) i];
        spectrumReal[slot] = magnitude;
        spectrumImag[slot] = 0.0;
        // Mirroring the real spectrum makes the inverse transform real and even. Bins 0 and half
        // are their own mirrors, and i = 0 would index one past the end.
        if (i > 0 && i < half)
        {
            const auto mirror = (size_t) bitReversed[(size_t) (length - i)];
            spectrumReal[mirror] = magnitude;
            spectrumImag[mirror] = 0.0;
        }
    }
}

void CrossoverDesign::runStages (int first, int last) noexcept
{
    auto* re = spectrumReal.data();
    auto* im = spectrumImag.data();

    for (int stage = first; stage < last; ++stage)
    {
        // Stages build on each other, so batches must follow on from stage 0. With length 8, stage
        // 1 has a half span of 2 and a stride of 2, and uses twiddles 0 and 2.
        const auto halfSpan = 1 << stage;
        const auto span = halfSpan * 2;
        const auto stride = length / span;
        for (int start = 0; start < length; start += span)
        {
            for (int j = 0; j < halfSpan; ++j)
            {
                const auto c = twiddleCos[(size_t) (j * stride)];
                const auto s = twiddleSin[(size_t) (j * stride)];
                const auto a = start + j, b = a + halfSpan;
                const auto tr = re[b] * c - im[b] * s;
                const auto ti = re[b] * s + im[b] * c;
                // The b half is written first because it still needs the old value of a.
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

void CrossoverDesign::windowKernel (int band) noexcept
{
    auto& kernel = kernels[(size_t) band];
    // Reading half a length ahead moves the peak from index 0 to length / 2, the filter's delay.
    // The mask wraps the index and needs a power-of-two length.
    const auto mask = length - 1;
    const auto scale = 1.0 / length;
    for (int t = 0; t < length; ++t)
        kernel[(size_t) t] = (float) (spectrumReal[(size_t) ((t + length / 2) & mask)] * scale) * window[(size_t) t];
}

void CrossoverDesign::transformPartition (int index, CrossoverFilterSet& target) noexcept
{
    const auto band = index / partitions;
    const auto partition = index % partitions;
    const auto* taps = kernels[(size_t) band].data() + partition * hop;
    std::copy (taps, taps + hop, partitionInput.begin());
    // The zero half leaves room for the convolution tail, so a hop of input doesn't wrap around.
    std::fill (partitionInput.begin() + hop, partitionInput.end(), 0.0f);

    const auto bins = hop + 1;
    const auto offset = (size_t) index * (size_t) bins;
    auto* real = target.real.data() + offset;
    auto* imag = target.imag.data() + offset;
    fft.forward (partitionInput.data(), real, imag);

    // The inverse transforms of the convolution are left unnormalised; their scale lives here.
    const auto scale = 1.0f / (float) (2 * hop);
    for (int k = 0; k < bins; ++k)
    {
        real[k] *= scale;
        imag[k] *= scale;
    }
}
} // namespace fervo
