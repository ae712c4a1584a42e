#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor
{
/** A window that keeps the render scale of the components inside it still while it is being
    resized live, so that image caches are not rebuilt at every intermediate size. The window
    derives from it and says when a live resize begins and ends; stableRenderScale reads it. Message
    thread only. */
class RenderScaleHolder
{
public:
    virtual ~RenderScaleHolder() = default;

protected:
    /** A live resize is in progress: the captured scale stays as it was. */
    bool liveResize = false;
    /** The render scale captured by stableRenderScale; 0 until first captured. */
    float stableScale = 0.0f;

private:
    friend float stableRenderScale (juce::Graphics&, juce::Component&, float, float);
    friend bool isResizingLive (const juce::Component&);
};

/** The physical pixel scale of `g` clamped to [minScale, maxScale], frozen while the nearest
    RenderScaleHolder among `component` and its parents is being resized live. Message thread
    only. */
float stableRenderScale (juce::Graphics& g, juce::Component& component, float minScale, float maxScale);

/** Whether the nearest RenderScaleHolder among `component` and its parents is being resized live. */
bool isResizingLive (const juce::Component& component);

/** Whether `point` in the component falls on a whole device pixel at `physicalScale`, so that an
    image at the device resolution can be copied there without resampling. A fractional position
    resamples anyway, and then only the one resampling from the full-resolution artwork gives the
    usual pixels. */
bool onWholeDevicePixel (const juce::Component& component, juce::Point<float> point, float physicalScale);
} // namespace velor
