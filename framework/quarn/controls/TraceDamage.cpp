/*
 * Tracks which rows of a drawing area changed, as one vertical span per column strip. setSize()
 * lays out the strips and must come before marking; add() turns moved curve segments into boxes
 * for mark(), which widens the spans they touch. keepOutside() trims a span, and the getters hand
 * back what is left until clear() empties everything.
 */
#include "TraceDamage.h"

namespace velor
{
void TraceDamage::setSize (int newWidth, int newHeight, int numStrips)
{
    width = std::max (0, newWidth);
    height = std::max (0, newHeight);
    const auto strips = std::max (1, numStrips);
    // Both divisions round up, so there may be fewer strips than asked for: width 5 with 4 strips
    // gives strips 2 wide and 3 of them, the last covering one column.
    stripWidth = std::max (1, (width + strips - 1) / strips);
    tops.resize ((size_t) ((width + stripWidth - 1) / stripWidth));
    bottoms.resize (tops.size());
    clear();
}

// An empty span has its top at the full height and its bottom at 0, so the first mark's min and
// max replace both.
void TraceDamage::clear()
{
    std::fill (tops.begin(), tops.end(), (float) height);
    std::fill (bottoms.begin(), bottoms.end(), 0.0f);
}

void TraceDamage::mark (float left, float right, float top, float bottom) noexcept
{
    const auto last = (int) tops.size() - 1;
    const auto first = juce::jlimit (0, std::max (0, last), (int) std::floor (left / (float) stripWidth));
    // The lower limit of -1 makes the loop skip ranges that end left of the area, and also the
    // case of no strips.
    const auto end = juce::jlimit (-1, last, (int) std::floor (right / (float) stripWidth));
    top = std::max (0.0f, top);
    bottom = std::min ((float) height, bottom);
    if (bottom <= top)
        return;
    for (auto strip = (size_t) first; (int) strip <= end; ++strip)
    {
        tops[strip] = std::min (tops[strip], top);
        bottoms[strip] = std::max (bottoms[strip], bottom);
    }
}

// Each box spans the old and new positions of a segment, so the old line is erased as well as the
// new one drawn. A single moved knot marks the segments on both sides; xs must not decrease.
void TraceDamage::add (const float* xs, const float* before, const float* after, int numKnots, float reach)
{
    for (int k = 0; k + 1 < numKnots; ++k)
    {
        if (before[k] == after[k] && before[k + 1] == after[k + 1])
            continue;
        const auto top = std::min ({ before[k], before[k + 1], after[k], after[k + 1] });
        const auto bottom = std::max ({ before[k], before[k + 1], after[k], after[k + 1] });
        mark (xs[k] - reach, xs[k + 1] + reach, top - reach, bottom + reach);
    }
}

// A strip holds a single span, so only an end can be cut: 10 to 50 without 30 to 60 leaves 10 to
// 30, but without 20 to 30 it stays whole. A fully covered span becomes empty.
void TraceDamage::keepOutside (int strip, float top, float bottom) noexcept
{
    // A negative index wraps to a huge value, so the size check rejects it too.
    const auto s = (size_t) strip;
    if (s >= tops.size() || bottoms[s] <= tops[s] || bottom <= top)
        return;
    const auto above = tops[s]<top, below = bottoms[s]> bottom;
    if (above && ! below)
        bottoms[s] = std::min (bottoms[s], top);
    else if (below && ! above)
        tops[s] = std::max (tops[s], bottom);
    else if (! above && ! below)
        bottoms[s] = tops[s];
}

bool TraceDamage::isEmpty() const noexcept
{
    for (size_t strip = 0; strip < tops.size(); ++strip)
        if (bottoms[strip] > tops[strip])
            return false;
    return true;
}

juce::Rectangle<int> TraceDamage::getStripColumns (int strip) const noexcept
{
    const auto left = strip * stripWidth;
    return { left, 0, juce::jlimit (0, stripWidth, width - left), height };
}

juce::Rectangle<float> TraceDamage::getStrip (int strip) const noexcept
{
    const auto s = (size_t) strip;
    if (s >= tops.size() || bottoms[s] <= tops[s])
        return {};
    const auto columns = getStripColumns (strip).toFloat();
    return columns.withTop (tops[s]).withBottom (bottoms[s]);
}

juce::Rectangle<float> TraceDamage::getBounds() const noexcept
{
    juce::Rectangle<float> bounds;
    for (int strip = 0; strip < getNumStrips(); ++strip)
        if (const auto part = getStrip (strip); ! part.isEmpty())
            bounds = bounds.isEmpty() ? part : bounds.getUnion (part);
    return bounds;
}
} // namespace velor
