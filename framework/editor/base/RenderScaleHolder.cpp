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
    if (! holder->liveResize || holder->stableScale <= 0.0f)
        holder->stableScale = clamped;
    return juce::jlimit (minScale, maxScale, holder->stableScale);
}
} // namespace velor
