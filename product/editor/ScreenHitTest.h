#pragma once

#include "ScreenGeometry.h"

namespace fervo
{
/** What lies under the mouse on the band display. */
enum class ScreenTarget
{
    None = 0,
    Crossover = 1,
    Card = 2,
    RemoveBand = 3,
    BandArea = 4,
    SplitLeft = 5,
    SplitRight = 6
};

/** A target and its index: the crossover for Crossover, the band for the others, -1 for None. */
struct ScreenHit
{
    ScreenTarget target = ScreenTarget::None;
    int index = -1;

    bool operator== (const ScreenHit& other) const noexcept { return target == other.target && index == other.index; }
    bool operator!= (const ScreenHit& other) const noexcept { return ! operator== (other); }

    /** A band is hovered (its card, its area, its remove cross or its add buttons). */
    bool isOnBand() const noexcept;
};

/** Finds what lies under a point of the band display, in the order that lets the add buttons
    beside a hovered card win over everything, handles over lines, and the plate's rectangle keep
    its clicks from the bands underneath. Any thread; pure. */
class ScreenHitTest
{
public:
    /** What the display knows besides its geometry when it asks. */
    struct Context
    {
        ScreenHit hover;
        bool dragging = false;
        int selectedBand = 0;
        /** Whether the hovered band can be split: its add buttons exist only then, or, drawn
            disabled, while every band is in use. */
        bool hoveredBandCanSplit = false;
        bool allBandsInUse = false;
        /** The plate floating over the display; empty when none. */
        juce::Rectangle<int> plateArea;
    };

    static ScreenHit targetAt (const ScreenGeometry& geometry, const Context& context, juce::Point<float> point) noexcept;

    /** How far below the cards' top a crossover line starts to answer the mouse. */
    static constexpr float lineTop = 74.0f;
    static constexpr float handleRadius = 13.0f, lineHalfWidth = 5.0f, addButtonGrowth = 2.0f;
};
} // namespace fervo
