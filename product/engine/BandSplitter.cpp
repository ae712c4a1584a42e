/*
 * Splits audio into filtered bands by partitioned convolution in the frequency domain, beside a
 * dry copy with the same delay. process() collects input until a hop is full, playing the output
 * of the previous frame meanwhile and doing part of the next frame's products; frame() then
 * transforms the hop and completes the bands, and schedule() advances the filter design. Two
 * filter sets alternate: one is applied while the other is designed, then faded in. The choice of
 * sets changes at frame ends, when no products are pending; designNow() changes it mid-hop and so
 * rebuilds them.
 */
#include "BandSplitter.h"

#include <algorithm>
#include <cmath>

namespace fervo
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Adds the complex product h * x to a, bin by bin: (1 + 2i)(3 + 4i) adds -5 to ar and 10 to ai.
// The arrays must not overlap, as __restrict promises.
void multiplyAccumulate (const float* __restrict hr,
                         const float* __restrict hi,
                         const float* __restrict xr,
                         const float* __restrict xi,
                         float* __restrict ar,
                         float* __restrict ai,
                         int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        ar[k] += hr[k] * xr[k] - hi[k] * xi[k];
        ai[k] += hr[k] * xi[k] + hi[k] * xr[k];
    }
}
} // namespace

BandSplitter::Sizes BandSplitter::sizesFor (double sampleRate) noexcept
{
    // A FIR of about 0.17 s resolves the lowest crossover (20 Hz) with Linkwitz-Riley slopes; the hop
    // stays near 10 ms.
    Sizes s;
    // At 48 kHz, 0.17 s is 8160 samples, which rounds up to 8192; the hop is 512, giving 16
    // partitions and a cross-fade of 6 hops. Both lengths are powers of two and the shortest FIR
    // is 1024 against a longest hop of 512, so the division is exact and yields at least two
    // partitions.
    s.firLength = 1 << std::clamp ((int) std::ceil (std::log2 (0.17 * sampleRate)), 10, 16);
    s.hop = 1 << std::clamp ((int) std::round (std::log2 (sampleRate * 512.0 / 48000.0)), 6, 9);
    s.partitions = s.firLength / s.hop;
    s.crossfadeHops = std::max (1, (int) std::round (0.06 * sampleRate / s.hop));
    return s;
}

void BandSplitter::prepare (double sampleRate, int numChannels, const Crossovers& crossovers)
{
    sizes = sizesFor (sampleRate);
    // A real transform of 2 * hop samples has hop + 1 distinct bins.
    bins = sizes.hop + 1;
    numChannelsPrepared = numChannelsInUse = std::clamp (numChannels, 1, 2);

    design.prepare (sampleRate, sizes.firLength, sizes.hop);
    for (auto& set : sets)
        design.prepareSet (set);

    const auto fadeLength = sizes.hop * sizes.crossfadeHops;
    crossfadeWeights.resize ((size_t) fadeLength);
    // A raised cosine from 0 to 1. Sampling at s + 0.5 makes it symmetric, so weights equally far
    // from both ends add up to 1.
    for (int s = 0; s < fadeLength; ++s)
        crossfadeWeights[(size_t) s] = (float) (0.5 - 0.5 * std::cos (pi * (s + 0.5) / fadeLength));

    fft.prepare (2 * sizes.hop);
    scratch.assign ((size_t) (2 * sizes.hop), 0.0f);
    fadingScratch.assign ((size_t) (2 * sizes.hop), 0.0f);

    auto historySize = 1;
    // The ring must be longer than the latency, or the delayed read would hit the sample just
    // written. At 48 kHz the latency is 4608 and the ring 8192; a power of two lets a mask do the
    // wrapping.
    while (historySize <= getLatency())
        historySize *= 2;
    historyMask = historySize - 1;

    const auto spectra = (size_t) (sizes.partitions * bins);
    const auto accumulators = (size_t) (2 * numFiltered * bins);
    for (auto& channel : channels)
    {
        channel.input.assign ((size_t) (2 * sizes.hop), 0.0f);
        channel.delayReal.assign (spectra, 0.0f);
        channel.delayImag.assign (spectra, 0.0f);
        channel.accumulatorReal.assign (accumulators, 0.0f);
        channel.accumulatorImag.assign (accumulators, 0.0f);
        channel.output.assign ((size_t) (numFiltered * sizes.hop), 0.0f);
        channel.history.assign ((size_t) historySize, 0.0f);
    }

    appliedSet = 0;
    // Cleared before reset(), which would otherwise adopt a fade or finished design left from an
    // earlier preparation.
    crossfading = false;
    ready = false;
    active = true;
    reset();
    designNow (crossovers);
    // designNow() leaves requested alone; without this line schedule() would start a design for
    // the previous request.
    requested = crossovers;
}

void BandSplitter::reset() noexcept
{
    for (auto& channel : channels)
    {
        std::fill (channel.input.begin(), channel.input.end(), 0.0f);
        std::fill (channel.delayReal.begin(), channel.delayReal.end(), 0.0f);
        std::fill (channel.delayImag.begin(), channel.delayImag.end(), 0.0f);
        std::fill (channel.output.begin(), channel.output.end(), 0.0f);
        std::fill (channel.history.begin(), channel.history.end(), 0.0f);
    }
    clearAccumulators();

    position = 0;
    partitionsDone = 0;
    newestSpectrum = 0;
    historyWrite = 0;
    frameSkipped = false;

    // This comes before the test of ready, because it changes appliedSet and with it what
    // spareSet() returns.
    if (crossfading)
        finishCrossfade();

    if (ready)
    {
        appliedSet = spareSet();
        applied = designed;
        ready = false;
    }

    design.abandon();
    // A request whose design was dropped differs from designed again, so schedule() will start it
    // anew.
    designed = applied;
}

void BandSplitter::designNow (const Crossovers& frequencies) noexcept
{
    // Ending the fade first frees the outgoing set, which becomes the spare one that the new
    // design overwrites.
    if (crossfading)
        finishCrossfade();

    design.start (frequencies);
    design.finish (sets[(size_t) spareSet()]);
    appliedSet = spareSet();
    applied = designed = frequencies;
    ready = false;

    // Partitions already summed for the coming frame used the old filters.
    clearAccumulators();
    // The products are redone up to the same partition, so the work left for this hop stays the
    // same. The hop being played keeps its old output; the new filters are heard from the next
    // frame on.
    const auto done = partitionsDone;
    partitionsDone = 0;
    if (active)
        accumulateUpTo (done);
}

void BandSplitter::setActive (bool shouldBeActive) noexcept
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    // If no frame ended while inactive, the output and the products so far still hold, and
    // accumulateUpTo() catches up from partitionsDone.
    if (active && frameSkipped)
    {
        recomputeSkippedFrame();
        clearAccumulators();
        partitionsDone = 0;
        accumulateUpTo (position * (sizes.partitions - 1) / sizes.hop);
        frameSkipped = false;
    }
}

BandSplitter::FrameSets BandSplitter::currentSets() const noexcept
{
    // The incoming set is primary, so its products land in the slot that finishFrame() weights
    // upwards.
    if (crossfading)
        return { incomingSet, appliedSet, crossfadeFrame };
    return { appliedSet, -1, 0 };
}

void BandSplitter::clearAccumulators() noexcept
{
    for (auto& channel : channels)
    {
        std::fill (channel.accumulatorReal.begin(), channel.accumulatorReal.end(), 0.0f);
        std::fill (channel.accumulatorImag.begin(), channel.accumulatorImag.end(), 0.0f);
    }
}

void BandSplitter::accumulate (Channel& channel, const FrameSets& frameSets, int partition, int spectrum) noexcept
{
    const auto* xr = channel.delayReal.data() + spectrum * bins;
    const auto* xi = channel.delayImag.data() + spectrum * bins;

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto set = slot == 0 ? frameSets.primary : frameSets.secondary;
        if (set < 0)
            continue;

        const auto& filters = sets[(size_t) set];
        for (int band = 0; band < numFiltered; ++band)
        {
            // Filters are stored band by band, then partition by partition: with 16 partitions and
            // 513 bins, band 2, partition 3 starts at (2 * 16 + 3) * 513 = 17955.
            const auto filter = (size_t) ((band * sizes.partitions + partition) * bins);
            const auto accumulator = (size_t) ((slot * numFiltered + band) * bins);
            multiplyAccumulate (filters.real.data() + filter,
                                filters.imag.data() + filter,
                                xr,
                                xi,
                                channel.accumulatorReal.data() + accumulator,
                                channel.accumulatorImag.data() + accumulator,
                                bins);
        }
    }
}

void BandSplitter::accumulateUpTo (int partition) noexcept
{
    const auto frameSets = currentSets();
    // Partition 0 is left out, as it needs the spectrum of the hop still being collected; frame()
    // adds it.
    for (int p = partitionsDone + 1; p <= partition; ++p)
    {
        // Between frames, partition p meets the spectrum that will be p frames old at the next one.
        const auto spectrum = (newestSpectrum + p - 1) % sizes.partitions;
        for (int ch = 0; ch < numChannelsInUse; ++ch)
            accumulate (channels[(size_t) ch], frameSets, p, spectrum);
    }
    partitionsDone = std::max (partitionsDone, partition);
}

void BandSplitter::process (const float* const* input, int numChannels, int numSamples, const Outputs& outputs) noexcept
{
    numChannelsInUse = std::clamp (numChannels, 1, numChannelsPrepared);
    const auto hop = sizes.hop;
    const auto latency = getLatency();

    for (int done = 0; done < numSamples;)
    {
        // A run never crosses a hop boundary: with a hop of 512, a 700-sample call starting at
        // position 0 is handled as 512 and then 188.
        const auto run = std::min (numSamples - done, hop - position);

        for (int ch = 0; ch < numChannelsInUse; ++ch)
        {
            auto& channel = channels[(size_t) ch];
            const auto* in = input[ch] + done;
            std::copy (in, in + run, channel.input.begin() + hop + position);

            auto* dry = outputs.dry[(size_t) ch] + done;
            auto* history = channel.history.data();
            for (int i = 0; i < run; ++i)
            {
                const auto write = (historyWrite + i) & historyMask;
                history[write] = in[i];
                // The difference may be negative and the mask wraps it: write 100 less 4608 is
                // -4508, which becomes 3684 in a ring of 8192.
                dry[i] = history[(write - latency) & historyMask];
            }

            if (active)
                for (int band = 0; band < numFiltered; ++band)
                {
                    const auto* from = channel.output.data() + band * hop + position;
                    std::copy (from, from + run, outputs.bands[(size_t) band][(size_t) ch] + done);
                }
        }

        historyWrite = (historyWrite + run) & historyMask;
        position += run;
        done += run;

        if (position == hop)
        {
            frame();
            position = 0;
            schedule();
        }
        else if (active)
        {
            // Work keeps pace with the input: halfway through a hop of 512 with 16 partitions, 256
            // * 15 / 512 gives 7 of the 15 early partitions.
            accumulateUpTo (position * (sizes.partitions - 1) / hop);
        }
    }
}

void BandSplitter::frame() noexcept
{
    const auto hop = sizes.hop;
    const auto frameSets = currentSets();

    // The remaining partitions must be added before newestSpectrum moves, since accumulateUpTo()
    // counts from its old value.
    if (active)
        accumulateUpTo (sizes.partitions - 1);

    // The index steps backwards, so the new spectrum replaces the oldest and the one p frames old
    // is always at newestSpectrum + p, modulo the partition count.
    newestSpectrum = (newestSpectrum + sizes.partitions - 1) % sizes.partitions;
    for (int ch = 0; ch < numChannelsInUse; ++ch)
    {
        auto& channel = channels[(size_t) ch];
        const auto offset = (size_t) (newestSpectrum * bins);
        fft.forward (channel.input.data(), channel.delayReal.data() + offset, channel.delayImag.data() + offset);
        // The hop just received becomes the older half of the next transform.
        std::copy (channel.input.begin() + hop, channel.input.end(), channel.input.begin());
    }

    if (active)
    {
        for (int ch = 0; ch < numChannelsInUse; ++ch)
        {
            auto& channel = channels[(size_t) ch];
            accumulate (channel, frameSets, 0, newestSpectrum);
            finishFrame (channel, frameSets);
        }
    }
    else
    {
        frameSkipped = true;
        // Kept because the fade may advance or end below, before setActive() asks for this frame
        // again.
        skippedSets = frameSets;
    }

    partitionsDone = 0;

    if (crossfading && ++crossfadeFrame >= sizes.crossfadeHops)
        finishCrossfade();
}

void BandSplitter::finishFrame (Channel& channel, const FrameSets& frameSets) noexcept
{
    const auto hop = sizes.hop;
    for (int band = 0; band < numFiltered; ++band)
    {
        auto* out = channel.output.data() + band * hop;
        const auto primary = (size_t) (band * bins);
        auto* real = channel.accumulatorReal.data();
        auto* imag = channel.accumulatorImag.data();

        // Overlap-save: the second half of the circular convolution is the new output.
        fft.inverse (real + primary, imag + primary, scratch.data());
        if (frameSets.secondary < 0)
        {
            std::copy (scratch.begin() + hop, scratch.end(), out);
        }
        else
        {
            const auto secondary = (size_t) ((numFiltered + band) * bins);
            fft.inverse (real + secondary, imag + secondary, fadingScratch.data());
            const auto* w = crossfadeWeights.data() + frameSets.crossfadeFrame * hop;
            // Equal to (1 - w) * old + w * new. Each frame of the fade reads its own hop of
            // weights, so the curve runs on smoothly across frames.
            for (int i = 0; i < hop; ++i)
                out[i] = fadingScratch[(size_t) (hop + i)] + w[i] * (scratch[(size_t) (hop + i)] - fadingScratch[(size_t) (hop + i)]);
            std::fill (real + secondary, real + secondary + bins, 0.0f);
            std::fill (imag + secondary, imag + secondary + bins, 0.0f);
        }
        // The accumulators are only ever added to, so they have to be empty before the next hop's
        // products begin.
        std::fill (real + primary, real + primary + bins, 0.0f);
        std::fill (imag + primary, imag + primary + bins, 0.0f);
    }
}

void BandSplitter::recomputeSkippedFrame() noexcept
{
    clearAccumulators();
    for (int ch = 0; ch < numChannelsInUse; ++ch)
    {
        auto& channel = channels[(size_t) ch];
        for (int p = 0; p < sizes.partitions; ++p)
            accumulate (channel, skippedSets, p, (newestSpectrum + p) % sizes.partitions);
        finishFrame (channel, skippedSets);
    }
}

void BandSplitter::schedule() noexcept
{
    if (design.isRunning())
    {
        // A request that changes during a design waits until that design is done, then differs
        // from designed and starts the next one.
        designStep();
    }
    else if (! ready && requested != designed)
    {
        design.start (requested);
        designStep();
    }

    if (ready && ! crossfading)
    {
        incomingSet = spareSet();
        incoming = designed;
        crossfading = true;
        crossfadeFrame = 0;
        // The spare set now belongs to the fade; a later design may start during it but must not
        // write filters yet.
        ready = false;
    }
}

void BandSplitter::designStep() noexcept
{
    // Both sets are in use while a cross-fade runs; the partition transforms wait for its end.
    if (design.nextStepWritesFilters() && crossfading)
        return;

    if (design.step (sets[(size_t) spareSet()]))
    {
        designed = design.getFrequencies();
        ready = true;
    }
}

void BandSplitter::finishCrossfade() noexcept
{
    // The faded-out set becomes the spare one. When reset() or designNow() calls this early, the
    // fade is cut short and the incoming set counts in full.
    appliedSet = incomingSet;
    applied = incoming;
    crossfading = false;
    crossfadeFrame = 0;
}
} // namespace fervo
