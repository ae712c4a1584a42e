#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

namespace velor
{
/** Where a display's traces moved: for each strip of columns, the span of rows in which a trace
    drawn through one set of knot heights differs from one drawn through another, so that only
    those rows are drawn and repainted again. Spans only grow until cleared or trimmed to what a
    paint left. Message thread only; nothing allocates once the size is set. */
class TraceDamage
{
public:
    /** Sizes for a display `width` points wide and `height` high, cut into `numStrips` strips of
        equal width; forgets every change. */
    void setSize (int width, int height, int numStrips);
    /** Marks the rows around every segment between knots that differs between the heights
        `before` and `after` at the knots' x positions `xs` (increasing), reaching `reach` points
        beyond the segments in every direction. */
    void add (const float* xs, const float* before, const float* after, int numKnots, float reach);
    void clear();
    /** Keeps of a strip's change only what lies outside the rows from `top` to `bottom`, as one
        span: what a paint of those rows left to be painted. */
    void keepOutside (int strip, float top, float bottom) noexcept;

    bool isEmpty() const noexcept;
    int getNumStrips() const noexcept { return (int) tops.size(); }
    /** The changed part of a strip, in the display's points; empty when the strip is unchanged. */
    juce::Rectangle<float> getStrip (int strip) const noexcept;
    /** The columns of a strip over the whole height. */
    juce::Rectangle<int> getStripColumns (int strip) const noexcept;
    /** All the changed parts together. */
    juce::Rectangle<float> getBounds() const noexcept;

private:
    void mark (float left, float right, float top, float bottom) noexcept;

    std::vector<float> tops, bottoms;
    int width = 0, height = 0, stripWidth = 1;
};
} // namespace velor
