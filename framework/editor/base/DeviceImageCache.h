#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace velor
{
/** Keeps a component's whole paint, its own and its children's, as one image at the display's
    pixel scale, so that a parent repainting every frame copies it instead of drawing it again.
    Repaints of the component or its children mark their areas for drawing again; a repaint of a
    parent does not, so whatever a change of look depends on must repaint the component itself.
    Where the component does not sit on whole device pixels, or the window is being resized live,
    it paints straight through. Install it with Component::setCachedComponentImage. Message thread
    only. */
class DeviceImageCache : public juce::CachedComponentImage
{
public:
    explicit DeviceImageCache (juce::Component& owner);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Limits the image to the part of the component that its paint and its children touch; the
        rest is left clear and costs nothing to copy. */
    void setPaintedArea (juce::Rectangle<int> area);

    /** Parts of the painted area that the paint always covers completely, in the component's
        coordinates: they are copied without blending, which costs a fraction as much. */
    void setOpaqueArea (juce::RectangleList<int> area);

    /** How many times areas of the image have been drawn again; for tests. */
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Component& owner;
    juce::Image image, opaqueImage;
    juce::RectangleList<int> opaqueArea;
    float imageScale = 0.0f;
    juce::Point<int> pixelOrigin;
    std::optional<juce::Rectangle<int>> paintedArea;
    juce::RectangleList<int> stale;
    int renders = 0;
};
} // namespace velor
