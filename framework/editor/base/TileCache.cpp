#include "TileCache.h"

#include "RenderScaleHolder.h"

namespace velor
{
void TileCache::draw (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, const juce::String& key, const std::function<void (juce::Graphics&)>& paint)
{
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (physical <= 0.0f || area.isEmpty() || ! onWholeDevicePixel (component, {}, physical))
    {
        paint (g);
        return;
    }

    // The component's origin is a whole device pixel, so the area's place on the pixel grid is
    // its device position; a change of fraction moves antialiased edges and needs a new drawing.
    const auto device = area * physical;
    const auto pixels = device.getSmallestIntegerContainer();
    if (! image.isValid() || key != shownKey || device != shownArea)
    {
        if (image.getWidth() != pixels.getWidth() || image.getHeight() != pixels.getHeight())
            image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
        else
            image.clear (image.getBounds());
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (physical).translated (-pixels.getPosition().toFloat()));
        paint (imageGraphics);
        shownKey = key;
        shownArea = device;
        ++renders;
    }

    juce::Graphics::ScopedSaveState state (g);
    // The copy lands on whole device pixels: the low quality path copies it without resampling.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::translation (pixels.getPosition().toFloat()).scaled (1.0f / physical));
}
} // namespace velor
