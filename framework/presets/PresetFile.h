#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace velor
{
/** The preset file format: the XML form of a "SNAPSHOT" tree (see Snapshot.h) whose root carries
    "plugin", "formatVersion", an optional "description" and "savedBy". Message thread only. */
class PresetFile
{
public:
    static constexpr const char* extension = ".velorpreset";
    static constexpr int formatVersion = 1;

    /** A preset name as a legal file name: trimmed, then JUCE's rule (the characters
        " # @ , ; : < > * ^ | ? \ / removed, at most 128 characters), then trimmed again. Empty
        when nothing storable is left. */
    static juce::String legalName (const juce::String& name);

    /** The preset file of a legal name directly inside `folder`, or File() when the name is empty
        or would name anything else. */
    static juce::File inFolder (const juce::File& folder, const juce::String& legalPresetName);

    /** The current settings with the file attributes on the root; no description when empty. */
    static juce::ValueTree create (juce::AudioProcessorValueTreeState& parameters,
                                   const juce::String& pluginName,
                                   const juce::String& description);

    /** The tree in a preset file, or an invalid tree when the file is missing, unreadable, larger
        than any preset or not XML. The root's type and attributes are not examined. */
    static juce::ValueTree read (const juce::File& file);

    /** Writes the tree, replacing the file only once the new text is complete. */
    static bool write (const juce::File& file, const juce::ValueTree& tree);
};
} // namespace velor
