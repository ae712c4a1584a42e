#include "DeviceImageCache.h"

#include "RenderScaleHolder.h"

namespace velor
{
DeviceImageCache::DeviceImageCache (juce::Component& o)
    : owner (o)
{
}

void DeviceImageCache::paint (juce::Graphics& g)
{
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (physical <= 0.0f || isResizingLive (owner) || ! onWholeDevicePixel (owner, {}, physical) || owner.getAlpha() < 1.0f)
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto area = paintedArea.has_value() ? paintedArea->getIntersection (owner.getLocalBounds()) : owner.getLocalBounds();
    if (area.isEmpty())
        return;
    // The component's origin sits on a whole device pixel, so any whole-pixel rectangle can be copied.
    const auto pixels = (area.toFloat() * physical).getSmallestIntegerContainer();
    if (image.isNull() || image.getBounds() != pixels.withZeroOrigin() || pixelOrigin != pixels.getPosition()
        || std::abs (imageScale - physical) > 1.0e-4f)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true, juce::SoftwareImageType());
        imageScale = physical;
        pixelOrigin = pixels.getPosition();
        stale.clear();
        stale.add (area);
    }

    const auto toImage = juce::AffineTransform::scale (physical).translated (-pixelOrigin.toFloat());
    if (! stale.isEmpty())
    {
        // Whole device pixels around the stale areas, so that edges are drawn once, not blended twice.
        juce::RectangleList<int> redraw;
        for (const auto& staleArea : stale)
            redraw.add (staleArea.toFloat().transformedBy (toImage).getSmallestIntegerContainer());
        stale.clear();

        juce::Graphics imageGraphics (image);
        imageGraphics.reduceClipRegion (redraw);
        imageGraphics.getInternalContext().setFill (juce::Colours::transparentBlack);
        imageGraphics.getInternalContext().fillRect (image.getBounds(), true);
        // Images are drawn at the opacity of the current colour: leave it opaque, as a fresh context.
        imageGraphics.getInternalContext().setFill (juce::Colours::black);
        imageGraphics.addTransform (toImage);
        owner.paintEntireComponent (imageGraphics, true);
        ++renders;
        if (! opaqueArea.isEmpty())
            opaqueImage = image.convertedToFormat (juce::Image::RGB);
    }

    juce::Graphics::ScopedSaveState state (g);
    // Device pixels from here on; the copies land on whole pixels, where the low quality path
    // copies without resampling.
    g.addTransform (juce::AffineTransform::scale (1.0f / physical));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    if (opaqueImage.isValid() && ! opaqueArea.isEmpty())
    {
        // What the paint covers completely is copied from an image without alpha, which needs no blending.
        juce::RectangleList<int> opaquePixels;
        for (const auto& opaque : opaqueArea)
        {
            const auto device = opaque.toFloat() * physical;
            const auto inner = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (device.getX()), (int) std::ceil (device.getY()), (int) std::floor (device.getRight()), (int) std::floor (device.getBottom()));
            if (! inner.isEmpty())
                opaquePixels.add (inner.getIntersection ({ pixelOrigin.x, pixelOrigin.y, image.getWidth(), image.getHeight() }));
        }
        {
            juce::Graphics::ScopedSaveState opaqueState (g);
            g.reduceClipRegion (opaquePixels);
            g.drawImageAt (opaqueImage, pixelOrigin.x, pixelOrigin.y);
        }
        for (const auto& copied : opaquePixels)
            g.excludeClipRegion (copied);
    }
    g.drawImageAt (image, pixelOrigin.x, pixelOrigin.y);
}

void DeviceImageCache::setOpaqueArea (juce::RectangleList<int> area)
{
    opaqueArea = std::move (area);
    invalidateAll();
}

void DeviceImageCache::setPaintedArea (juce::Rectangle<int> area)
{
    if (paintedArea != area)
    {
        paintedArea = area;
        invalidateAll();
    }
}

bool DeviceImageCache::invalidateAll()
{
    stale.clear();
    stale.add (owner.getLocalBounds());
    return true;
}

bool DeviceImageCache::invalidate (const juce::Rectangle<int>& area)
{
    stale.add (area.getIntersection (owner.getLocalBounds()));
    return true;
}

void DeviceImageCache::releaseResources()
{
    image = {};
    opaqueImage = {};
    stale.clear();
}
} // namespace velor
