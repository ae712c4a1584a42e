#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velor
{
/** What a knob painter draws for one frame: the knob's areas, its displayed value, its lights and
    texts, taken from the knob just before it paints. Painters only read it. */
struct KnobView
{
    /** The knob's local bounds. */
    juce::Rectangle<int> bounds;
    /** The square the dial is drawn in. */
    juce::Rectangle<float> dialArea;
    juce::Rectangle<int> labelArea, valueArea;

    /** The value the dial shows, normalised, and the angle it is drawn at. */
    float value = 0.0f;
    float angle = 0.0f;
    /** Where the value arc starts, normalised: 0, or 0.5 for bipolar values. */
    float arcStart = 0.0f;

    /** The hover and drag lights, each from 0 to 1. */
    float hover = 0.0f;
    float dragLight = 0.0f;

    juce::String label;
    /** The value text, or empty while the text entry is open. */
    juce::String valueText;
    bool textEntryOpen = false;
    bool focused = false;
    bool enabled = true;
};
} // namespace velor
