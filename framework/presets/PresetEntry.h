#pragma once

#include <juce_core/juce_core.h>

namespace velor
{
/** One preset of the library: a compiled-in factory preset or a user preset file. */
struct PresetEntry
{
    juce::String name;
    juce::String category;
    bool isFactory = false;
    /** Position in the factory list; -1 for user presets. */
    int factoryIndex = -1;
    /** The user preset's file; empty for factory presets. */
    juce::File file;
    juce::String description;
};
} // namespace velor
