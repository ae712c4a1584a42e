#pragma once

#include "product/engine/SaturationStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace fervo
{
/** The plate's small card showing a band's transfer curve: the style's static curve through the
    band's drive and bias, less its resting offset, scaled by the auto gain make-up. Message
    thread only. */
class TransferCard
{
public:
    /** What the curve depends on, in the parameters' own units. */
    struct Inputs
    {
        int style = 0;
        float driveDb = 0.0f;
        float biasPercent = 0.0f;
        float emphasisPercent = 0.0f;
        bool autoGain = false;
        double sampleRate = 44100.0;
    };

    static constexpr int numPoints = 65;
    /** The tallest output the card shows; beyond it the curve runs flat along the card's edge. */
    static constexpr float limit = 1.2f;

    /** The curve's outputs for inputs spread evenly across the card, clamped to +-limit. */
    static std::array<float, numPoints> curve (const Inputs& inputs) noexcept;

    /** Draws the card and its curve with the panel's top left at `panelOrigin`. */
    static void paint (juce::Graphics& g, juce::Point<float> panelOrigin, const Inputs& inputs);

    /** The card's area relative to the panel. */
    static juce::Rectangle<float> area() noexcept { return { 119.0f, 68.0f, 74.0f, 54.0f }; }
};
} // namespace fervo
