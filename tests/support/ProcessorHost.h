#pragma once

#include "support/BlockHost.h"
#include "support/ParameterEdits.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace velor::test
{
/** A processor (a product of the framework) played block by block, with the host's wall clock
    and transport; parameters are edited as the editor would. */
template <typename Processor>
class ProcessorHost : public BlockHost
{
public:
    template <typename... ProcessorArguments>
    ProcessorHost (double sampleRate, int blockSize, ProcessorArguments&&... arguments)
        : BlockHost (sampleRate, blockSize, 0)
        , processor (std::forward<ProcessorArguments> (arguments)...)
    {
        numChannels = processor.getTotalNumOutputChannels();
        processor.millisecondCounter = [this]
        { return clock; };
        processor.setPlayHead (&playHead);
        processBlock = [this] (juce::AudioBuffer<float>& buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        };
    }

    /** Prepares the processor for the rate and block size; blocks carry its output channels. */
    void prepare()
    {
        numChannels = processor.getTotalNumOutputChannels();
        processor.prepareToPlay (rate, size);
    }

    /** Moves a parameter to `value` in its own units: one complete gesture. */
    void set (const juce::String& id, float value) { editParameter (processor.parameters, id, value); }

    /** A parameter's current value in its own units. */
    float valueOf (const juce::String& id) const { return parameterValue (processor.parameters, id); }

    Processor processor;
};
} // namespace velor::test
