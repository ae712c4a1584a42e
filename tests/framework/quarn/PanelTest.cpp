/*
 * Checks how a textured panel is drawn and cached. The cache cases paint through drawPanel into
 * off-screen images and watch the cache's render counter, its full-resolution image and its
 * resampled copy to see when work is redone. Others compare panel images made from seeds and probe
 * the chamfered outline at single points. The last one renders a panel with wells, labels and
 * lamps on it and compares it with reference pictures.
 */
#include "support/EditorTestSupport.h"
#include "support/ReferencePictures.h"

#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/Panel.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
void paintAt (PanelCache& cache, juce::Component& component, juce::Rectangle<int> area, float scale, Finish finish = Finish::Black, int seed = 11)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (200 * scale), true);
    juce::Graphics g (image);
    // The scale reaches drawPanel only through this transform, which stands in for the display's
    // scale.
    g.addTransform (juce::AffineTransform::scale (scale));
    drawPanel (cache, g, component, area, finish, seed);
}

TEST (Panel, CachedImageIsReusedUntilSizeScaleFinishOrSeedChange)
{
    juce::Component component;
    PanelCache cache;
    paintAt (cache, component, { 40, 40, 200, 100 }, 2.0f);
    // Differs from the first call in position alone, which must not cause a new render.
    paintAt (cache, component, { 60, 50, 200, 100 }, 2.0f);
    EXPECT_EQ (cache.renders, 1);
    // The image reaches 32 units past the panel on each side, so a width of 200 becomes 264 units,
    // or 528 pixels at 2x.
    EXPECT_EQ (cache.image.getWidth(), (200 + 64) * 2);

    // Below 2x the render scale is clamped to 2, so a 1x window reuses the same image.
    paintAt (cache, component, { 40, 40, 200, 100 }, 1.0f);
    EXPECT_EQ (cache.renders, 1);

    // Each entry changes one property of the entry before it, in turn width, scale, finish and
    // seed, so every paint must add exactly one render.
    const struct
    {
        juce::Rectangle<int> area;
        float scale;
        Finish finish;
        int seed;
    } changes[] = {
        { { 40, 40, 201, 100 }, 2.0f, Finish::Black, 11 },
        { { 40, 40, 201, 100 }, 3.0f, Finish::Black, 11 },
        { { 40, 40, 201, 100 }, 3.0f, Finish::Purple, 11 },
        { { 40, 40, 201, 100 }, 3.0f, Finish::Purple, 37 },
    };
    auto renders = cache.renders;
    for (const auto& change : changes)
    {
        paintAt (cache, component, change.area, change.scale, change.finish, change.seed);
        EXPECT_EQ (cache.renders, ++renders);
    }
}

// Tests sizes first, then every third pixel in both directions, so it is a sample and not a full
// comparison.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (Panel, ADisplayBelowTheRenderScaleGetsOneResampledImageWithTheSamePixels)
{
    juce::Component component;
    PanelCache cache;
    const juce::Rectangle<int> area { 40, 40, 200, 100 };
    paintAt (cache, component, area, 1.0f);
    const auto resampled = cache.resampled;
    paintAt (cache, component, area, 1.0f);
    ASSERT_TRUE (resampled.isValid());
    // Comparing juce::Image objects tells whether they share the same pixel data, not whether they
    // look alike, so this proves that no second copy was made.
    EXPECT_EQ (cache.resampled, resampled) << "resampled once, then reused";
    EXPECT_EQ (cache.resampled.getWidth(), 200 + 64);

    juce::Image viaCache (juce::Image::ARGB, 300, 200, true), direct (juce::Image::ARGB, 300, 200, true);
    {
        // The braces end each Graphics before its image is read.
        juce::Graphics g (viaCache);
        drawPanel (cache, g, component, area, Finish::Black, 11);
    }
    {
        juce::Graphics g (direct);
        // Draws the full-resolution image scaled down to 1x. The offset of 8 is the panel's
        // position of 40 less the 32 units of margin.
        g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / cache.scale).translated (8.0f, 8.0f));
    }
    EXPECT_TRUE (samePixels (viaCache, direct));
}

TEST (Panel, GrainIsDeterministicPerSeed)
{
    const auto render = [] (int seed)
    { return panelImage ({ 160, 90 }, 2.0f, Finish::Purple, seed, { 48.0f, 6.4f }, 18.0f); };
    EXPECT_TRUE (samePixels (render (11), render (11)));
    EXPECT_FALSE (samePixels (render (11), render (37)));
}

TEST (Panel, ChamferedRectCutsTheCorners)
{
    const auto path = chamferedRect ({ 0.0f, 0.0f, 100.0f, 50.0f }, 10.0f);
    // With a cut of 10, the corner is removed up to the line x + y = 10, so (1, 1) lies outside
    // and (12, 1) inside.
    EXPECT_FALSE (path.contains (1.0f, 1.0f));
    EXPECT_TRUE (path.contains (12.0f, 1.0f));
    EXPECT_TRUE (path.contains (50.0f, 25.0f));
    EXPECT_FALSE (path.contains (99.0f, 49.0f));
}
/** The plate-sized panel in both finishes, with a readout well and lamps on it, as PNG files. */
TEST (Panel, Pictures)
{
    struct Plate : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // Keeps 32 units free on every side for the margin that the panel image needs.
            drawPanel (cache, g, *this, getLocalBounds().reduced (32), finish, 11);
            drawWell (g, { 80.0f, 90.0f, 58.0f, 19.0f }, finish);
            drawReadout (g, { 80.0f, 90.0f, 58.0f, 19.0f }, "-12.5", 13.0f, "dB", 1.0f, false, juce::Colour (0xFFF4F4F7));
            drawEngravedLabel (g, "Drive", 109.0f, 80.0f, 11.5f, 0.92f, 80.0f);
            drawLampSocket (g, { 200.0f, 99.0f }, 4.0f);
            drawLitLamp (g, { 224.0f, 99.0f }, 4.0f);
        }

        PanelCache cache;
        Finish finish = Finish::Black;
    };

    velor::test::ScopedSkin skin (velor::Skin::black);
    for (const auto& [finish, name] : { std::pair { Finish::Black, "black" }, std::pair { Finish::Purple, "purple" } })
    {
        Plate plate;
        plate.finish = finish;
        // Adds that margin back, so the panel itself measures 605 x 140.
        plate.setSize (605 + 64, 140 + 64);
        const auto file = "panel-" + juce::String (name) + "-200.png";
        EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (plate, 2.0f), file));
    }
}
} // namespace
} // namespace quarn
