/*
 * Draws shadows into off-screen images and watches the shared cache's render count and size to
 * tell reused pictures from new ones. A second test reads pixels back to see where the shadow
 * lands.
 */
#include "framework/quarn/base/ShadowCache.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
juce::Path box (float width)
{
    juce::Path path;
    path.addRectangle (10.0f, 10.0f, width, 20.0f);
    return path;
}

TEST (ShadowCache, SameShapeIsRenderedOnceAndTheStoreIsBounded)
{
    juce::Image canvas (juce::Image::ARGB, 400, 100, true);
    juce::Graphics g (canvas);
    auto& cache = ShadowCache::get();

    // The cache is shared across the process, so renders are counted relative to this starting
    // value.
    const auto before = cache.getRenderCount();
    drawShadow (g, box (30.0f), juce::Colours::black, 6, { 0, 2 }, "test");
    drawShadow (g, box (30.0f), juce::Colours::black, 6, { 0, 2 }, "test");
    EXPECT_EQ (cache.getRenderCount(), before + 1);

    // Moving by whole pixels reuses the image; a quarter-pixel shift is a new one.
    juce::Path moved = box (30.0f);
    moved.applyTransform (juce::AffineTransform::translation (50.0f, 0.0f));
    drawShadow (g, moved, juce::Colours::black, 6, { 0, 2 }, "test");
    EXPECT_EQ (cache.getRenderCount(), before + 1);
    moved.applyTransform (juce::AffineTransform::translation (0.25f, 0.0f));
    drawShadow (g, moved, juce::Colours::black, 6, { 0, 2 }, "test");
    EXPECT_EQ (cache.getRenderCount(), before + 2);

    // Each width derives from the current size, so each pass adds a new shape and the loop can
    // end.
    while (cache.size() < ShadowCache::maximumEntries)
        drawShadow (g, box (1.0f + (float) cache.size()), juce::Colours::black, 3, {}, "fill");
    EXPECT_EQ (cache.size(), ShadowCache::maximumEntries);
    // Adding to a full store empties it first, leaving one entry.
    drawShadow (g, box (1000.0f), juce::Colours::black, 3, {}, "one more");
    EXPECT_EQ (cache.size(), 1u);
}

TEST (ShadowCache, ShadowLiesUnderThePathWithItsOffset)
{
    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (canvas);
    juce::Path path;
    path.addRectangle (40.0f, 40.0f, 20.0f, 20.0f);
    drawShadow (g, path, juce::Colours::black, 4, { 0, 8 }, "offset");
    // The offset moves the shadow's box from 40..60 down to 48..68, so y = 66 is inside it and y =
    // 34 well above.
    EXPECT_GT (canvas.getPixelAt (50, 66).getAlpha(), canvas.getPixelAt (50, 34).getAlpha());
    // The shadow is not cut out beneath the path, which the test itself never fills.
    EXPECT_GT (canvas.getPixelAt (50, 50).getAlpha(), 200);
}
} // namespace
} // namespace quarn
