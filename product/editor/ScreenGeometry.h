#pragma once

#include "BandCardLayout.h"

namespace fervo
{
/** Where everything of the band display lies for one band layout: the frequency axis across the
    plot, the crossover lines and handles, the bands' spans, their cards and the buttons beside
    them. Any thread; pure. */
struct ScreenGeometry
{
    static constexpr float minHz = 20.0f, maxHz = 20000.0f;
    static constexpr float handleHeight = 0.56f;
    static constexpr float addButtonSize = 20.0f, addButtonOffset = 13.0f, removeBoxSize = 21.0f;

    /** The layout of `numBands` bands (clamped to 1 .. 5) split at the crossovers the engine uses. */
    static ScreenGeometry compute (juce::Rectangle<float> plot, int numBands, const float effectiveCrossovers[numCrossovers]) noexcept;

    float xForFrequency (float hz) const noexcept;
    /** The centre of crossover i's handle. */
    juce::Point<float> handle (int crossover) const noexcept;
    /** The circle of a band's add button, left or right of its card. */
    juce::Rectangle<float> addButton (int band, bool right) const noexcept;
    /** Where the selected card's remove cross answers clicks. */
    juce::Rectangle<float> removeBox (int band) const noexcept;
    /** The band's span, its right end kept clear of the add key: where its marker may point. */
    float markerX (int band) const noexcept;

    juce::Rectangle<float> plot;
    int numBands = 1;
    std::array<float, numCrossovers> crossoverHz {};
    std::array<float, numCrossovers> crossoverX {};
    BandSpans spans {};
    BandCards cards {};
};
} // namespace fervo
