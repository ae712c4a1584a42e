#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velor
{
/** The host state blob: the parameter tree as XML inside JUCE's binary wrapper (a magic number, the
    text length, the UTF-8 text and a zero byte). Any thread the host saves or loads on. */
class PluginState
{
public:
    static constexpr int currentVersion = 1;

    static void write (const juce::ValueTree& state, juce::MemoryBlock& destData);

    /** The tree in a blob, or an invalid tree when the blob is damaged, truncated inside the text,
        not UTF-8, nested too deep or holds a root of any type other than `type`. */
    static juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& type);

    /** Gives every parameter of `processor` that the state has no usable value for (no child with
        its id, or a value that is not a finite number) its default, so that a state from an older
        product version sets what it did not know instead of leaving it as it was; a value out of
        range or between steps becomes the value the parameter takes from it. */
    static void fillMissingParameters (juce::ValueTree& state, juce::AudioProcessor& processor);

    /** Removes every child of the given type from `state` and returns the first of them. */
    static juce::ValueTree takeChild (juce::ValueTree& state, const juce::Identifier& type);
};
} // namespace velor
