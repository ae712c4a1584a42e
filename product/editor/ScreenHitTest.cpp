/*
 * Finds the one target under a point by trying candidates in a fixed order and returning at the
 * first match, so overlapping shapes are settled by rank and not by distance. Add buttons come
 * first, then handles, lines, cards and last the bare band spans. No state is kept: the previous
 * hit comes in through the context and decides whether add buttons are tried at all.
 */
#include "ScreenHitTest.h"

namespace fervo
{
bool ScreenHit::isOnBand() const noexcept
{
    return target == ScreenTarget::Card || target == ScreenTarget::RemoveBand || target == ScreenTarget::BandArea
           || target == ScreenTarget::SplitLeft || target == ScreenTarget::SplitRight;
}

ScreenHit ScreenHitTest::targetAt (const ScreenGeometry& geometry, const Context& context, juce::Point<float> point) noexcept
{
    const auto n = geometry.numBands;

    // The index is checked against the present layout: with three bands, a hover still at index 3
    // is passed over.
    if (! context.dragging && context.hover.isOnBand() && context.hover.index >= 0 && context.hover.index < n
        && (context.hoveredBandCanSplit || context.allBandsInUse))
    {
        const auto band = context.hover.index;
        if (geometry.addButton (band, false).expanded (addButtonGrowth).contains (point))
            return { ScreenTarget::SplitLeft, band };
        if (geometry.addButton (band, true).expanded (addButtonGrowth).contains (point))
            return { ScreenTarget::SplitRight, band };
    }

    for (int i = 0; i < n - 1; ++i)
        if (point.getDistanceFrom (geometry.handle (i)) < handleRadius)
            return { ScreenTarget::Crossover, i };

    // Without a plate the lines answer down to the plot's bottom, where they are drawn.
    const auto lineBottom = context.plateArea.isEmpty() ? geometry.plot.getBottom() : (float) context.plateArea.getY();
    for (int i = 0; i < n - 1; ++i)
        if (std::abs (point.x - geometry.crossoverX[(size_t) i]) < lineHalfWidth && point.y > lineTop && point.y < lineBottom)
            return { ScreenTarget::Crossover, i };

    for (int i = 0; i < n; ++i)
    {
        // Tried before the card, so the cross wins where they overlap; a sole band has none.
        if (n > 1 && i == context.selectedBand && geometry.removeBox (i).contains (point))
            return { ScreenTarget::RemoveBand, i };
        if (geometry.cards[(size_t) i].contains (point))
            return { ScreenTarget::Card, i };
    }

    if (geometry.plot.contains (point))
    {
        if (context.plateArea.toFloat().contains (point))
            return {};
        for (int i = 0; i < n; ++i)
        {
            const auto& span = geometry.spans[(size_t) i];
            // Both ends count, so an edge shared by two spans goes to the lower band.
            if (point.x >= span.left && point.x <= span.right)
                return { ScreenTarget::BandArea, i };
        }
    }
    return {};
}
} // namespace fervo
