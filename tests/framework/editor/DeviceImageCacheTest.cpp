/*
 * Renders the same small scene with the plate behind a DeviceImageCache and with the plate painted
 * directly, and compares the pixels at several scales and positions. The scene is built to show up
 * a copy that mishandles transparency: a line runs behind a translucent plate, which also holds an
 * opaque block with a child lying across its edge. The plate counts its own paints, which tells a
 * copied frame from a repainted one.
 */
#include "support/EditorTestSupport.h"

#include "framework/editor/base/DeviceImageCache.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
// Compositing a cached image rounds once more than painting straight onto the window, which shows
// on antialiased edges of children at fractional device positions.
constexpr int channelTolerance = 2;
// At scale 1 the scene has 120 x 80 = 9600 pixels, so 48 of them may differ.
constexpr double edgePixelShare = 0.005;

struct Lamp : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillEllipse (getLocalBounds().toFloat());
    }

    // Setting the colour invalidates nothing by itself; the test has to call repaint() afterwards.
    juce::Colour colour = juce::Colours::red;
};

struct Plate : juce::Component
{
    explicit Plate (bool cached)
    {
        addAndMakeVisible (lamp);
        if (cached)
        {
            // The component takes ownership of the cache, so this raw pointer is valid only as
            // long as the plate keeps it.
            cache = new DeviceImageCache (*this);
            setCachedComponentImage (cache);
            cache->setOpaqueArea (juce::RectangleList<int> (opaqueBlock));
        }
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        // An image first, at whatever opacity the context starts with, as a cached panel is drawn.
        g.drawImageAt (badge, 62, 34);
        g.setColour (juce::Colours::seagreen.withAlpha (0.8f));
        g.fillRoundedRectangle (20.0f, 10.0f, 60.0f, 30.0f, 6.0f);
        // Copied without blending; the lamp lies partly on it.
        g.setColour (juce::Colours::slategrey);
        g.fillRect (opaqueBlock);
    }

    // From y 15 to 28 the lamp sticks out below the opaque block, which ends at 24.
    void resized() override { lamp.setBounds (30, 15, 13, 13); }

    const juce::Rectangle<int> opaqueBlock { 24, 14, 30, 10 };
    Lamp lamp;
    juce::Image badge = []
    {
        juce::Image image (juce::Image::ARGB, 24, 16, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        return image;
    }();
    DeviceImageCache* cache = nullptr;
    int paints = 0;
};

struct Scene : juce::Component
{
    Scene (bool cached, juce::Point<int> platePosition)
        : plate (cached)
    {
        setSize (120, 80);
        addAndMakeVisible (plate);
        // Sizing the plate is what places the lamp, through resized().
        plate.setBounds (platePosition.x, platePosition.y, 100, 60);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkblue);
        g.setColour (juce::Colours::white);
        g.drawLine (0.0f, 0.0f, 120.0f, 80.0f, 3.0f);
    }

    Plate plate;
};

/** The share of pixels whose channels differ by more than the tolerance. */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    auto differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // The 8-bit channels subtract as int, so a negative difference survives until abs().
            if (juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue())) > channelTolerance)
                ++differing;
        }
    return differing / (double) (a.getWidth() * a.getHeight());
}

TEST (DeviceImageCache, CopiesWhatTheComponentWouldPaintAndRedrawsOnlyWhatItsChildrenInvalidate)
{
    // Scale times position decides the last column: 0.75 x (8, 4) is (6, 3), while 0.75 x (7, 5)
    // is (5.25, 3.75).
    const struct
    {
        float scale;
        juce::Point<int> position;
        bool onWholePixels;
    } cases[] = {
        { 1.0f, { 7, 5 }, true },
        { 2.0f, { 7, 5 }, true },
        { 0.75f, { 8, 4 }, true },
        { 0.75f, { 7, 5 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at " + c.position.toString());
        Scene cached (true, c.position), direct (false, c.position);

        const auto first = render::renderComponent (cached, c.scale);
        const auto again = render::renderComponent (cached, c.scale);
        EXPECT_LE (differingShare (first, render::renderComponent (direct, c.scale)), edgePixelShare);
        EXPECT_EQ (differingShare (again, first), 0.0);
        // Counted before the lamp changes: two frames take one paint on whole pixels and two
        // otherwise.
        EXPECT_EQ (cached.plate.paints, c.onWholePixels ? 1 : 2) << "a frame with nothing invalidated copies the image";

        cached.plate.lamp.colour = direct.plate.lamp.colour = juce::Colours::yellow;
        cached.plate.lamp.repaint();
        const auto lit = render::renderComponent (cached, c.scale);
        EXPECT_LE (differingShare (lit, render::renderComponent (direct, c.scale)), edgePixelShare);
        if (c.onWholePixels)
        {
            // One render for the first frame and one for the lamp; the unchanged frame in between
            // adds none.
            EXPECT_EQ (cached.plate.cache->getRenderCount(), 2);
        }
    }
}
} // namespace
} // namespace velor
