/*
 * Answers how large and where a component lands on the physical pixels. The first two functions
 * look for a holder in the component itself, then among its parents, and work without one.
 */
#include "RenderScaleHolder.h"

namespace velor
{
float stableRenderScale (juce::Graphics& g, juce::Component& component, float minScale, float maxScale)
{
    const auto clamped = juce::jlimit (minScale, maxScale, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto* holder = dynamic_cast<RenderScaleHolder*> (&component);
    if (holder == nullptr)
        holder = component.findParentComponentOfClass<RenderScaleHolder>();
    if (holder == nullptr)
        return clamped;
    // Outside a live resize each call refreshes the shared scale; during one, only a scale not yet
    // captured is filled in.
    if (! holder->liveResize || holder->stableScale <= 0.0f)
        holder->stableScale = clamped;
    // Clamped again because another component may have stored the scale under different limits.
    return juce::jlimit (minScale, maxScale, holder->stableScale);
}

bool isResizingLive (const juce::Component& component)
{
    const auto* holder = dynamic_cast<const RenderScaleHolder*> (&component);
    if (holder == nullptr)
        holder = component.findParentComponentOfClass<RenderScaleHolder>();
    return holder != nullptr && holder->liveResize;
}

bool onWholeDevicePixel (const juce::Component& component, juce::Point<float> point, float physicalScale)
{
    const auto* top = component.getTopLevelComponent();
    // With physicalScale 3, component factor 1.5 and window factor 1, one window unit is 2 device
    // pixels, so 10.25 lands on 20.5 and is not whole.
    const auto topToDevice = physicalScale / juce::Component::getApproximateScaleFactorForComponent (&component)
                             * juce::Component::getApproximateScaleFactorForComponent (top);
    const auto position = top->getLocalPoint (&component, point) * topToDevice;
    const auto whole = [] (float v)
    { return std::abs (v - std::round (v)) < 1.0f / 16.0f; };
    return whole (position.x) && whole (position.y);
}
} // namespace velor
