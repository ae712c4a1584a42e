#include "FervoProcessor.h"

#include "FervoFactoryPresets.h"
#include "framework/editor/base/Theme.h"

namespace fervo
{
template <typename ParameterType>
ParameterType& FervoProcessor::parameter (const juce::String& id) const
{
    auto* typed = dynamic_cast<ParameterType*> (parameters.getParameter (id));
    jassert (typed != nullptr);
    return *typed;
}

FervoProcessor::FervoProcessor()
    : velor::VelorProcessor (createParameters(),
                             "Fervo",
                             createFactoryPresets(),
                             { .vendor = "Kestlewood", .keptParameterIds = { "autoGain", "levelMatch" } })
    , output (parameter<juce::AudioParameterFloat> ("output"))
    , autoGain (parameter<juce::AudioParameterBool> ("autoGain"))
    , oversampling (parameter<juce::AudioParameterChoice> ("oversampling"))
    , bands (parameter<juce::AudioParameterInt> ("bands"))
    , bandParameters (lookUpBandParameters())
    , layout (bands, lookUpCrossovers(), bandParameters)
    , bandChannels { BandChannel (bandParameters[0]),
                     BandChannel (bandParameters[1]),
                     BandChannel (bandParameters[2]),
                     BandChannel (bandParameters[3]),
                     BandChannel (bandParameters[4]) }
{
    const auto crossovers = lookUpCrossovers();
    for (int x = 0; x < numCrossovers; ++x)
        crossoversAndSolos[(size_t) x] = crossovers[(size_t) x];
    for (int band = 0; band < maxBands; ++band)
        crossoversAndSolos[(size_t) (numCrossovers + band)] = bandParameters[(size_t) band].solo;

    velor::forcedSkin = { true, velor::Skin::black };
}

std::array<BandParameters, maxBands> FervoProcessor::lookUpBandParameters() const
{
    std::array<BandParameters, maxBands> records;
    for (int band = 0; band < maxBands; ++band)
    {
        auto& record = records[(size_t) band];
        record.drive = &parameter<juce::AudioParameterFloat> (bandParameterId ("drive", band));
        record.style = &parameter<juce::AudioParameterChoice> (bandParameterId ("style", band));
        record.bias = &parameter<juce::AudioParameterFloat> (bandParameterId ("bias", band));
        record.tone = &parameter<juce::AudioParameterFloat> (bandParameterId ("tone", band));
        record.mix = &parameter<juce::AudioParameterFloat> (bandParameterId ("mix", band));
        record.solo = &parameter<juce::AudioParameterBool> (bandParameterId ("solo", band));
        record.bandBypass = &parameter<juce::AudioParameterBool> (bandParameterId ("bandBypass", band));
        record.emphasis = &parameter<juce::AudioParameterFloat> (bandParameterId ("emphasis", band));
        record.sag = &parameter<juce::AudioParameterFloat> (bandParameterId ("sag", band));
    }
    return records;
}

std::array<juce::AudioParameterFloat*, numCrossovers> FervoProcessor::lookUpCrossovers() const
{
    std::array<juce::AudioParameterFloat*, numCrossovers> crossovers {};
    for (int x = 0; x < numCrossovers; ++x)
        crossovers[(size_t) x] = &parameter<juce::AudioParameterFloat> (crossoverId (x));
    return crossovers;
}

const BandParameters& FervoProcessor::getBandParameters (int band) const
{
    return bandParameters[(size_t) juce::jlimit (0, maxBands - 1, band)];
}

Crossovers FervoProcessor::effectiveCrossoversNow() const noexcept
{
    return effectiveCrossovers (layout.getCrossoverValues(), numBandsNow(), engineSampleRate.load());
}

void FervoProcessor::getEffectiveCrossovers (float out[numCrossovers]) const noexcept
{
    const auto crossovers = effectiveCrossoversNow();
    std::copy (crossovers.begin(), crossovers.end(), out);
}

int FervoProcessor::getEngineLatency()
{
    if (! enginePrepared.load())
        return 0;

    return (numBandsNow() >= 2 ? splitterLatency.load() : 0) + oversamplers[0].latency (oversampling.getIndex());
}

int FervoProcessor::appliedLatency() const noexcept
{
    return (singleBandMode ? 0 : splitter.getLatency()) + oversamplers[0].latency (std::max (0, appliedQuality));
}

void FervoProcessor::prepareEngine (double sampleRate, int maximumBlockSize)
{
    engineSampleRate = sampleRate;
    engineMaximumBlockSize = std::max (1, maximumBlockSize);

    for (auto& oversampler : oversamplers)
        oversampler.prepare (2, engineMaximumBlockSize);

    splitter.prepare (sampleRate, 2, effectiveCrossoversNow());
    splitterLatency = splitter.getLatency();

    for (auto& buffer : bandBuffers)
        buffer.setSize (2, engineMaximumBlockSize);

    auto longestOversampling = 0;
    for (int quality = 1; quality <= BandOversampler::numChains; ++quality)
        longestOversampling = std::max (longestOversampling, oversamplers[0].latency (quality));
    auto residualSize = 4096;
    while (residualSize <= engineMaximumBlockSize + longestOversampling + 2)
        residualSize *= 2;
    residual.setSize (2, residualSize);
    residualMask = residualSize - 1;
    clearResidual();

    outputGain.reset ((int) std::floor (0.08 * sampleRate));
    outputGain.setCurrentAndTargetValue (std::pow (10.0f, output.get() / 20.0f));
    transition.prepare (sampleRate);

    appliedQuality = -1;
    singleBandMode = bands.get() < 2;
    enginePrepared = true;
    applyQuality (oversampling.getIndex(), false);
}

void FervoProcessor::resetEngine()
{
    for (auto& oversampler : oversamplers)
        oversampler.clear();
    for (auto& channel : bandChannels)
        channel.reset();

    splitter.reset();
    const auto crossovers = effectiveCrossoversNow();
    if (crossovers != splitter.getApplied())
        splitter.designNow (crossovers);

    clearResidual();
    previousActiveBands = 0;
    justReset = true;
}

void FervoProcessor::clearResidual() noexcept
{
    residual.clear();
    residualWrite = 0;
}

void FervoProcessor::applyQuality (int quality, bool keepBandState)
{
    if (quality == appliedQuality)
        return;

    appliedQuality = quality;
    for (auto& oversampler : oversamplers)
        oversampler.select (quality);
    setEngineLatency (appliedLatency());
    clearResidual();
    previousActiveBands = 0;

    const auto rate = engineSampleRate.load();
    for (auto& channel : bandChannels)
        channel.prepare (rate * (1 << quality), rate, autoGain.get(), keepBandState);

    const auto n = numBandsNow();
    const auto steps = (int) std::floor (0.02 * rate);
    multibandWeight.reset (steps);
    multibandWeight.setCurrentAndTargetValue (n >= 2 ? 1.0f : 0.0f);
    activeBands = n;
    residualGate.reset (steps);
    residualGate.setCurrentAndTargetValue (1.0f);
}

void FervoProcessor::setBandMode (bool singleBand)
{
    if (singleBand == singleBandMode)
        return;

    singleBandMode = singleBand;
    setEngineLatency (appliedLatency());
    clearResidual();
    multibandWeight.setCurrentAndTargetValue (singleBand ? 0.0f : 1.0f);
    activeBands = numBandsNow();
}

void FervoProcessor::processEngine (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    const auto numChannels = std::min (main.getNumChannels(), 2);
    const auto numSamples = main.getNumSamples();
    if (numChannels == 0)
        return;

    for (int start = 0; start < numSamples;)
    {
        auto length = std::min (engineMaximumBlockSize, numSamples - start);
        const auto quality = oversampling.getIndex();
        const auto oneBand = numBandsNow() == 1;

        if (engineFirstBlock)
        {
            applyQuality (quality, false);
            setBandMode (oneBand);
            transition.snap();
        }
        else if (quality != appliedQuality || oneBand != singleBandMode)
        {
            const auto fadeLeft = transition.fadeOutBeforeChange();
            if (fadeLeft > 0)
            {
                // The chunk ends exactly where the fade-out does, so the switch falls in silence.
                length = std::min (length, fadeLeft);
            }
            else if (fadeLeft == 0)
            {
                applyQuality (quality, true);
                setBandMode (oneBand);
                // The new oversampling filters fill before the fade-in.
                transition.silence (2 * oversamplers[0].latency (appliedQuality) + 48);
            }
        }
        else
        {
            transition.cancelFadeOut();
        }

        float* channels[2] { main.getWritePointer (0, start), numChannels > 1 ? main.getWritePointer (1, start) : nullptr };
        processChunk (channels, numChannels, length);
        start += length;
    }
}

void FervoProcessor::processChunk (float* const* channels, int numChannels, int numSamples)
{
    const auto n = numBandsNow();
    const auto first = engineFirstBlock;

    auto anySolo = false;
    for (int band = 0; band < n; ++band)
        anySolo = anySolo || isSoloed (band);

    const auto autoGainOn = autoGain.get();
    for (int band = 0; band < maxBands; ++band)
        bandChannels[(size_t) band].update (autoGainOn, ! anySolo || isSoloed (band), 1 << appliedQuality, first);

    const auto crossovers = effectiveCrossoversNow();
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
        settleCountdown = 8 * splitter.getSizes().hop;
        settled = false;
    }
    else
    {
        settleCountdown = std::max (0, settleCountdown - numSamples);
        settled = true;
    }

    const auto multiband = ! (singleBandMode || (n <= 1 && settled && settleCountdown < 1));
    if (n >= activeBands || (settled && settleCountdown == 0))
        activeBands = n;

    outputGain.setTargetValue (std::pow (10.0f, output.get() / 20.0f));
    multibandWeight.setTargetValue (multiband ? 1.0f : 0.0f);
    residualGate.setTargetValue (! anySolo || isSoloed (n - 1) ? 1.0f : 0.0f);
    if (first)
    {
        outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
        multibandWeight.setCurrentAndTargetValue (multibandWeight.getTargetValue());
        residualGate.setCurrentAndTargetValue (residualGate.getTargetValue());
    }

    splitter.setActive (! singleBandMode || multibandWeight.isSmoothing() || multibandWeight.getCurrentValue() != 0.0f);

    const auto residualStart = residualWrite;
    splitIntoBands (channels, numChannels, numSamples);
    residualWrite = (residualWrite + numSamples) & residualMask;
    processBands (channels, numChannels, numSamples);
    addResidual (channels, numChannels, numSamples, residualStart);
    applyGains (channels, numChannels, numSamples);
}

void FervoProcessor::splitIntoBands (float* const* channels, int numChannels, int numSamples)
{
    BandSplitter::Outputs outputs;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        for (int band = 0; band < BandSplitter::numFiltered; ++band)
            outputs.bands[(size_t) band][(size_t) ch] = bandBuffers[(size_t) band].getWritePointer (ch);
        outputs.dry[(size_t) ch] = bandBuffers[BandSplitter::numFiltered].getWritePointer (ch);
    }
    splitter.process (channels, numChannels, numSamples, outputs);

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
        const auto run = std::min (numSamples - start, residualMask + 1 - ((residualWrite + start) & residualMask));
        for (int ch = 0; ch < numChannels; ++ch)
            assignBands (channels[ch], ch, start, run, weight, gate);
        start += run;
    }
}

void FervoProcessor::assignBands (const float* input, int channel, int start, int length, float weight, float gate) noexcept
{
    float* __restrict band[maxBands];
    for (int b = 0; b < maxBands; ++b)
        band[b] = bandBuffers[(size_t) b].getWritePointer (channel) + start;
    auto* __restrict rest = residual.getWritePointer (channel) + ((residualWrite + start) & residualMask);
    const auto* x = band[BandSplitter::numFiltered];

    if (weight <= 0.0f)
    {
        // The bands are not split: the first takes everything, delayed like the others would be.
        if (singleBandMode)
            std::copy (input + start, input + start + length, band[0]);
        else
            std::copy (x, x + length, band[0]);
        for (int b = 1; b < activeBands; ++b)
            std::fill (band[b], band[b] + length, 0.0f);
        std::fill (rest, rest + length, 0.0f);
        return;
    }

    // The weight moves the first band towards the unsplit signal; what the active bands leave
    // goes past them as the residual.
    for (int i = 0; i < length; ++i)
    {
        const auto y0 = band[0][i], y1 = band[1][i], y2 = band[2][i], y3 = band[3][i], xi = x[i];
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

void FervoProcessor::processBands (float* const* channels, int numChannels, int numSamples)
{
    std::array<juce::dsp::AudioBlock<float>, maxBands> tops;
    for (int band = 0; band < activeBands; ++band)
    {
        auto& oversampler = oversamplers[(size_t) band];
        if (band >= previousActiveBands)
            oversampler.clear();
        juce::dsp::AudioBlock<float> block (bandBuffers[(size_t) band].getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
        tops[(size_t) band] = oversampler.upsample (block);
    }

    for (int band = 0; band < activeBands; ++band)
    {
        auto& top = tops[(size_t) band];
        float* topChannels[2] { top.getChannelPointer (0), numChannels > 1 ? top.getChannelPointer (1) : nullptr };
        bandChannels[(size_t) band].process (topChannels, numChannels, (int) top.getNumSamples());
    }

    // The bands are summed at the processing rate and brought down once.
    for (int band = 1; band < activeBands; ++band)
        tops[0].add (tops[(size_t) band]);
    oversamplers[0].downsample (tops[0], juce::dsp::AudioBlock<float> (channels, (size_t) numChannels, (size_t) numSamples));
    previousActiveBands = activeBands;
}

void FervoProcessor::addResidual (float* const* channels, int numChannels, int numSamples, int start) noexcept
{
    // Delayed like the oversampled bands, so the top band stays aligned with them.
    const auto delay = oversamplers[0].latency (appliedQuality);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* ring = residual.getReadPointer (ch);
        auto* out = channels[ch];
        for (int i = 0; i < numSamples; ++i)
            out[i] += ring[(start + i - delay) & residualMask];
    }
}

void FervoProcessor::applyGains (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (transition.isIdle() && ! outputGain.isSmoothing())
    {
        if (const auto gain = outputGain.getCurrentValue(); gain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (channels[ch], gain, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = transition.next() * outputGain.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
}
} // namespace fervo
