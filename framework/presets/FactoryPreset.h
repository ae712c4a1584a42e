#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace velor
{
/** A preset compiled into the product. It lists only the parameters it sets, in the order they are
    applied, each value in the parameter's own units (dB, %, Hz, a choice index, a count). */
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
    juce::String description;
};
} // namespace velor
