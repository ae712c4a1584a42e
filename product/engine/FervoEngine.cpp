/*
 * Splits the input into up to five bands, runs the active ones through their own channels at the
 * oversampled rate, sums them, brings the sum down once and adds back the residual, which is what
 * the active bands leave of the split. process() cuts a block into chunks and decides when a new
 * Quality or a change between one and several bands may take effect; processChunk() then moves the
 * ramps and runs the stages in a fixed order. prepare() must come first, since it sizes the band
 * buffers and the residual ring that every chunk uses.
 */
#include "FervoEngine.h"

namespace fervo
{
FervoEngine::FervoEngine (const Parameters& engineParameters)
    : parameters (engineParameters)
    , bands { Band (parameters.band[0]), Band (parameters.band[1]), Band (parameters.band[2]), Band (parameters.band[3]), Band (parameters.band[4]) }
{
}

// Needs sampleRate to be stored already. The result is compared with the splitter's applied
// crossovers to tell whether a new filter design is due.
Crossovers FervoEngine::getEffectiveCrossovers() const noexcept
{
    Crossovers values {};
    for (int x = 0; x < numCrossovers; ++x)
        values[(size_t) x] = parameters.crossovers[(size_t) x]->get();
    return effectiveCrossovers (values, numBandsNow(), sampleRate.load());
}

// The latency the parameters ask for now, which can run ahead of appliedLatency() while a switch
// waits for its fade-out; 0 until prepare() has run.
int FervoEngine::latency() const noexcept
{
    if (! prepared.load())
        return 0;

    return (numBandsNow() >= 2 ? splitterLatency.load() : 0) + oversamplingLatency (parameters.oversampling->getIndex());
}

int FervoEngine::appliedLatency() const noexcept
{
    // appliedQuality is -1 until the first applyQuality(), hence the lower limit of 0.
    return (singleBandMode ? 0 : splitter.getLatency()) + oversamplingLatency (std::max (0, appliedQuality));
}

// Calls back only when the applied latency differs from the last one told. The callback runs on
// the calling thread, which is the one in process() when a setting switches there.
void FervoEngine::reportLatency()
{
    const auto latency = appliedLatency();
    if (latency == reportedLatency)
        return;

    reportedLatency = latency;
    if (onLatencyChange)
        onLatencyChange (latency);
}

void FervoEngine::applySettings (int quality, bool singleBand, bool keepBandState)
{
    // Both change before the latency is told: a Quality and band count switched together must
    // not pass through the latency of one new setting with the other's old one.
    applyQuality (quality, keepBandState);
    setBandMode (singleBand);
    reportLatency();
}

void FervoEngine::prepare (double newSampleRate, int newMaximumBlockSize)
{
    sampleRate = newSampleRate;
    // At least 1, because a chunk length of 0 would keep the loop in process() from ever
    // advancing.
    maximumBlockSize = std::max (1, newMaximumBlockSize);

    for (auto& band : bands)
    {
        band.oversampler.prepare (2, maximumBlockSize);
        band.buffer.setSize (2, maximumBlockSize);
    }

    splitter.prepare (newSampleRate, 2, getEffectiveCrossovers());
    splitterLatency = splitter.getLatency();

    auto longestOversampling = 0;
    for (int quality = 1; quality <= BandOversampler::numChains; ++quality)
        longestOversampling = std::max (longestOversampling, oversamplingLatency (quality));
    // The ring's size is a power of two so that a mask can wrap its indices, and it exceeds one
    // chunk plus the longest delay so that a delayed read never meets a sample just overwritten. A
    // block of 4096 with a latency of 100 gives 8192; a block of 512 stays at 4096.
    auto residualSize = 4096;
    while (residualSize <= maximumBlockSize + longestOversampling + 2)
        residualSize *= 2;
    residual.setSize (2, residualSize);
    residualMask = residualSize - 1;
    clearResidual();

    outputGain.reset ((int) std::floor (0.08 * newSampleRate));
    outputGain.setCurrentAndTargetValue (std::pow (10.0f, parameters.output->get() / 20.0f));
    transition.prepare (newSampleRate);

    // Neither -1 can match a real value, so applySettings() below always selects the oversamplers,
    // prepares the channels and reports the latency.
    appliedQuality = -1;
    reportedLatency = -1;
    singleBandMode = parameters.bands->get() < 2;
    // Set before applySettings(), so that a latency callback that asks latency() gets the real
    // figure and not 0.
    prepared = true;
    applySettings (parameters.oversampling->getIndex(), singleBandMode, false);
}

void FervoEngine::reset()
{
    for (auto& band : bands)
    {
        band.oversampler.clear();
        band.channel.reset();
    }

    splitter.reset();
    const auto crossovers = getEffectiveCrossovers();
    // The splitter may still hold filters for older crossovers after its reset; designing them
    // here in full spares the next block a cross-fade.
    if (crossovers != splitter.getApplied())
        splitter.designNow (crossovers);

    clearResidual();
    previousActiveBands = 0;
    // Lets the next first block design at once again if the crossovers have moved since this call.
    justReset = true;
}

void FervoEngine::clearResidual() noexcept
{
    residual.clear();
    residualWrite = 0;
}

void FervoEngine::applyQuality (int quality, bool keepBandState)
{
    if (quality == appliedQuality)
        return;

    appliedQuality = quality;
    for (auto& band : bands)
        band.oversampler.select (quality);
    clearResidual();
    // With no band counted as previously active, processBands() clears each active band's
    // oversampler before its next use.
    previousActiveBands = 0;

    const auto rate = sampleRate.load();
    // Quality is a power of two: at 48 kHz, quality 2 runs the channels at 192 kHz.
    for (auto& band : bands)
        band.channel.prepare (rate * (1 << quality), rate, parameters.autoGain->get(), keepBandState);

    const auto n = numBandsNow();
    const auto steps = (int) std::floor (0.02 * rate);
    multibandWeight.reset (steps);
    multibandWeight.setCurrentAndTargetValue (n >= 2 ? 1.0f : 0.0f);
    activeBands = n;
    residualGate.reset (steps);
    residualGate.setCurrentAndTargetValue (1.0f);
}

// Entering or leaving single-band mode adds or removes the splitter's delay, so the weight jumps
// instead of ramping; during playback process() calls this only once the fade-out has ended.
void FervoEngine::setBandMode (bool singleBand)
{
    if (singleBand == singleBandMode)
        return;

    singleBandMode = singleBand;
    clearResidual();
    multibandWeight.setCurrentAndTargetValue (singleBand ? 0.0f : 1.0f);
    activeBands = numBandsNow();
}

void FervoEngine::process (juce::AudioBuffer<float>& main, bool firstBlock)
{
    const auto numChannels = std::min (main.getNumChannels(), 2);
    const auto numSamples = main.getNumSamples();
    if (numChannels == 0)
        return;

    for (int start = 0; start < numSamples;)
    {
        // The band buffers hold maximumBlockSize samples, so a longer host block is worked through
        // in several chunks.
        auto length = std::min (maximumBlockSize, numSamples - start);
        const auto quality = parameters.oversampling->getIndex();
        const auto oneBand = numBandsNow() == 1;

        // A first block has nothing to fade from: the settings apply at once and the band state is
        // not kept.
        if (firstBlock)
        {
            applySettings (quality, oneBand, false);
            transition.snap();
        }
        else if (quality != appliedQuality || oneBand != singleBandMode)
        {
            // Above 0 the old settings play on for the rest of the fade, at 0 the switch happens,
            // and a negative result leaves the old settings running for this chunk.
            const auto fadeLeft = transition.fadeOutBeforeChange();
            if (fadeLeft > 0)
            {
                // The chunk ends exactly where the fade-out does, so the switch falls in silence.
                length = std::min (length, fadeLeft);
            }
            else if (fadeLeft == 0)
            {
                // Must precede silence(), whose length is read from the new appliedQuality: an
                // oversampling latency of 60 samples gives 168 samples of silence.
                applySettings (quality, oneBand, true);
                // The new oversampling filters fill before the fade-in.
                transition.silence (2 * oversamplingLatency (appliedQuality) + 48);
            }
        }
        else
        {
            // Parameters that return to the applied values before the switch call the fade-out
            // off, and nothing is rebuilt.
            transition.cancelFadeOut();
        }

        float* channels[2] { main.getWritePointer (0, start), numChannels > 1 ? main.getWritePointer (1, start) : nullptr };
        processChunk (channels, numChannels, length, firstBlock);
        start += length;
    }
}

void FervoEngine::processChunk (float* const* channels, int numChannels, int numSamples, bool first)
{
    const auto n = numBandsNow();

    // Only bands within the current count are asked, so a solo left on a band beyond it does not
    // mute the others.
    auto anySolo = false;
    for (int band = 0; band < n; ++band)
        anySolo = anySolo || isSoloed (band);

    const auto autoGainOn = parameters.autoGain->get();
    // Covers all the bands, not just the first n, because a band on its way out is still
    // processed.
    for (int band = 0; band < maxBands; ++band)
        bands[(size_t) band].channel.update (autoGainOn, ! anySolo || isSoloed (band), 1 << appliedQuality, first);

    const auto crossovers = getEffectiveCrossovers();
    if (first && justReset)
    {
        justReset = false;
        if (crossovers != splitter.getApplied())
            splitter.designNow (crossovers);
    }
    splitter.setRequested (crossovers);

    // A band that goes away keeps running until the filters without it have faded in.
    if (crossovers != splitter.getApplied())
    {
        // Rearmed while the filters lag behind the request, then counted down in samples once they
        // are applied: with a hop of 512 the wait is 4096 samples.
        settleCountdown = 8 * splitter.getSizes().hop;
        settled = false;
    }
    else
    {
        settleCountdown = std::max (0, settleCountdown - numSamples);
        settled = true;
    }

    const auto multiband = ! (singleBandMode || (n <= 1 && settled && settleCountdown < 1));
    // The count grows at once but shrinks only after settling: going from 4 bands to 3 keeps the
    // fourth running until then, while 3 to 4 takes effect in this chunk.
    if (n >= activeBands || (settled && settleCountdown == 0))
        activeBands = n;

    outputGain.setTargetValue (std::pow (10.0f, parameters.output->get() / 20.0f));
    multibandWeight.setTargetValue (multiband ? 1.0f : 0.0f);
    // The residual follows the solo of the topmost band in use, so soloing the first of three
    // bands mutes it.
    residualGate.setTargetValue (! anySolo || isSoloed (n - 1) ? 1.0f : 0.0f);
    if (first)
    {
        outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
        multibandWeight.setCurrentAndTargetValue (multibandWeight.getTargetValue());
        residualGate.setCurrentAndTargetValue (residualGate.getTargetValue());
    }

    splitter.setActive (! singleBandMode || multibandWeight.isSmoothing() || multibandWeight.getCurrentValue() != 0.0f);

    // The ring position is kept from before the split, because addResidual() reads relative to
    // this chunk's first sample. The residual is added after processBands(), whose downsampling
    // overwrites the channels.
    const auto residualStart = residualWrite;
    splitIntoBands (channels, numChannels, numSamples);
    residualWrite = (residualWrite + numSamples) & residualMask;
    processBands (channels, numChannels, numSamples);
    addResidual (channels, numChannels, numSamples, residualStart);
    applyGains (channels, numChannels, numSamples);
}

void FervoEngine::splitIntoBands (float* const* channels, int numChannels, int numSamples)
{
    BandSplitter::Outputs outputs;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int band = 0; band < BandSplitter::numFiltered; ++band)
            outputs.bands[(size_t) band][(size_t) ch] = bands[(size_t) band].buffer.getWritePointer (ch);
        // The delayed input borrows the fifth band's buffer; assignBands() reads it there before
        // writing the fifth band over it.
        outputs.dry[(size_t) ch] = bands[BandSplitter::numFiltered].buffer.getWritePointer (ch);
    }
    splitter.process (channels, numChannels, numSamples, outputs);

    // While either value ramps, both advance once per sample frame, outside the channel loop, so
    // that the channels share the same weights.
    if (multibandWeight.isSmoothing() || residualGate.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto weight = multibandWeight.getNextValue();
            const auto gate = residualGate.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                assignBands (channels[ch], ch, i, 1, weight, gate);
        }
        return;
    }

    // Steady weights: whole runs up to the end of the residual ring at a time.
    const auto weight = multibandWeight.getCurrentValue();
    const auto gate = residualGate.getCurrentValue();
    for (int start = 0; start < numSamples;)
    {
        // A run stops at the ring's end so that assignBands() can write it in one stretch: at
        // position 4000 of 4096, 512 samples become runs of 96 and 416.
        const auto run = std::min (numSamples - start, residualMask + 1 - ((residualWrite + start) & residualMask));
        for (int ch = 0; ch < numChannels; ++ch)
            assignBands (channels[ch], ch, start, run, weight, gate);
        start += run;
    }
}

void FervoEngine::assignBands (const float* input, int channel, int start, int length, float weight, float gate) noexcept
{
    float* __restrict band[maxBands];
    for (int b = 0; b < maxBands; ++b)
        band[b] = bands[(size_t) b].buffer.getWritePointer (channel) + start;
    auto* __restrict rest = residual.getWritePointer (channel) + ((residualWrite + start) & residualMask);
    const auto* x = band[BandSplitter::numFiltered];

    if (weight <= 0.0f)
    {
        // The bands are not split: the first takes everything, delayed like the others would be.
        if (singleBandMode)
            std::copy (input + start, input + start + length, band[0]);
        else
            std::copy (x, x + length, band[0]);
        // Must follow the copy above, since the delayed input lies in the fifth band's buffer and
        // is cleared here when five bands are active.
        for (int b = 1; b < activeBands; ++b)
            std::fill (band[b], band[b] + length, 0.0f);
        // Silence is still written, or addResidual() would later read old samples from the ring.
        std::fill (rest, rest + length, 0.0f);
        return;
    }

    // The weight moves the first band towards the unsplit signal; what the active bands leave
    // goes past them as the residual.
    for (int i = 0; i < length; ++i)
    {
        // All five inputs are read before any is written, because x and the fifth band share
        // memory.
        const auto y0 = band[0][i], y1 = band[1][i], y2 = band[2][i], y3 = band[3][i], xi = x[i];
        // The five values add up to xi at any weight. With weight 0.5, xi = 1 and bands 0.4, 0.2,
        // 0.1, 0.1 they are 0.7, 0.1, 0.05, 0.05 and 0.1.
        const float values[maxBands] { (y0 - xi) * weight + xi, weight * y1, weight * y2, weight * y3, weight * (xi - y0 - y1 - y2 - y3) };
        auto sum = 0.0f;
        for (int b = 0; b < maxBands; ++b)
        {
            if (b < activeBands)
                band[b][i] = values[b];
            else
                sum += values[b];
        }
        rest[i] = sum * gate;
    }
}

void FervoEngine::processBands (float* const* channels, int numChannels, int numSamples)
{
    std::array<juce::dsp::AudioBlock<float>, maxBands> tops;
    for (int band = 0; band < activeBands; ++band)
    {
        auto& oversampler = bands[(size_t) band].oversampler;
        // A band that was not running in the last chunk would otherwise start with stale filter
        // state.
        if (band >= previousActiveBands)
            oversampler.clear();
        juce::dsp::AudioBlock<float> block (bands[(size_t) band].buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
        tops[(size_t) band] = oversampler.upsample (block);
    }

    for (int band = 0; band < activeBands; ++band)
    {
        auto& top = tops[(size_t) band];
        float* topChannels[2] { top.getChannelPointer (0), numChannels > 1 ? top.getChannelPointer (1) : nullptr };
        bands[(size_t) band].channel.process (topChannels, numChannels, (int) top.getNumSamples());
    }

    // The bands are summed at the processing rate and brought down once.
    for (int band = 1; band < activeBands; ++band)
        tops[0].add (tops[(size_t) band]);
    // Only the first band's oversampler brings the sum down, so it carries the downsampling state
    // for all bands and needs at least one active band.
    bands[0].oversampler.downsample (tops[0], juce::dsp::AudioBlock<float> (channels, (size_t) numChannels, (size_t) numSamples));
    previousActiveBands = activeBands;
}

void FervoEngine::addResidual (float* const* channels, int numChannels, int numSamples, int start) noexcept
{
    // Delayed like the oversampled bands, so the top band stays aligned with them.
    const auto delay = oversamplingLatency (appliedQuality);
    // The read index can be negative; the mask wraps it too. With start 10, delay 60 and a ring of
    // 4096, the first read is at -50, which becomes 4046.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* ring = residual.getReadPointer (ch);
        auto* out = channels[ch];
        for (int i = 0; i < numSamples; ++i)
            out[i] += ring[(start + i - delay) & residualMask];
    }
}

void FervoEngine::applyGains (float* const* channels, int numChannels, int numSamples) noexcept
{
    // With both gains at rest one multiply per channel is enough, and none at a gain of exactly 1.
    if (transition.isIdle() && ! outputGain.isSmoothing())
    {
        if (const auto gain = outputGain.getCurrentValue(); gain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (channels[ch], gain, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Both gains advance once per sample frame, so the channels are scaled alike.
        const auto gain = transition.next() * outputGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
}
} // namespace fervo
