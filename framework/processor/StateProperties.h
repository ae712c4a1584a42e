#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velor
{
/** The processor's own properties of its parameter state tree ("uiScale", "presetName" and the
    product's editor choices), written on the message thread while a host may save or restore the
    whole tree on a thread of its own. The writes, the host's copy and its replacement of the tree
    take one lock; the audio thread never does. */
class StateProperties
{
public:
    explicit StateProperties (juce::AudioProcessorValueTreeState& parameters);

    /** Message thread: sets a property outside the undo history. */
    void set (const juce::Identifier& name, const juce::var& value);

    /** The thread saving the state: the tree with its parameters and properties. */
    juce::ValueTree copy();

    /** The thread restoring the state: replaces the tree, which sets every parameter. */
    void replace (const juce::ValueTree& state);

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (StateProperties)
};
} // namespace velor
