#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velor::test
{
/** Moves a parameter to `value` in its own units as a control would: one complete gesture.
    Message thread, like the editor. */
inline void editParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float value)
{
    auto* parameter = parameters.getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

/** A parameter's current value in its own units. */
inline float parameterValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    auto* parameter = parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace velor::test
