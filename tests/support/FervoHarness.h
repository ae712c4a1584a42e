#pragma once

#include "product/engine/FervoProcessor.h"

#include <functional>
#include <vector>

namespace fervo::test
{
/** The saturator with its engine hooks open to tests that drive the engine without the frame. */
class EngineProbe : public FervoProcessor
{
public:
    /** One call of the engine as the frame makes it; firstBlock is the frame's snap flag. */
    void runEngine (juce::AudioBuffer<float>& buffer, bool firstBlock)
    {
        engineFirstBlock = firstBlock;
        processEngine (buffer, nullptr);
        engineFirstBlock = false;
    }

    int engineLatency() { return getEngineLatency(); }
};

/** Drives a saturator block by block as a host does, stereo, with a wall clock that moves with
    the audio, and edits its parameters as the editor would. */
class FervoHarness
{
public:
    FervoHarness (double sampleRate, int blockSize)
        : rate (sampleRate)
        , size (blockSize)
    {
        processor.millisecondCounter = [this]
        { return clock; };
    }

    void prepare() { processor.prepareToPlay (rate, size); }

    /** Moves a parameter to `value` in its own units: one complete gesture. */
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }

    float valueOf (const juce::String& id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** Sets a parameter of every band slot, as "mix" for band 1 and "mix2" .. "mix5" for the rest. */
    void setEveryBand (const juce::String& baseId, float value)
    {
        for (int band = 0; band < maxBands; ++band)
            set (bandParameterId (baseId, band), value);
    }

    /** Processes numSamples samples in blocks, both channels holding `input(sampleIndex)`, and
        returns channel 0. beforeBlock runs before each block with the index of its first sample. */
    std::vector<float> run (int numSamples,
                            const std::function<float (juce::int64)>& input,
                            const std::function<void (juce::int64)>& beforeBlock = {})
    {
        std::vector<float> out;
        out.reserve ((size_t) numSamples);
        juce::AudioBuffer<float> buffer (2, size);
        juce::MidiBuffer midi;

        for (int done = 0; done < numSamples; done += size)
        {
            if (beforeBlock)
                beforeBlock (samplesRun);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, input (samplesRun + i));

            processor.processBlock (buffer, midi);
            const auto keep = std::min (size, numSamples - done);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + keep);
            advance (size);
        }
        return out;
    }

    EngineProbe processor;
    juce::uint32 clock = 1000;
    double rate;
    int size;
    juce::int64 samplesRun = 0;

private:
    void advance (int numSamples)
    {
        samplesRun += numSamples;
        clockRemainder += numSamples * 1000.0 / rate;
        const auto whole = std::floor (clockRemainder);
        clock += (juce::uint32) whole;
        clockRemainder -= whole;
    }

    double clockRemainder = 0.0;
};
} // namespace fervo::test
