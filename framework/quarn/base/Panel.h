#pragma once

#include "Finish.h"

namespace quarn
{
/** One panel-painting component's cached panel image and what it was rendered for. */
struct PanelCache
{
    juce::Image image;
    /** The image resampled once to the device's pixels, for a display whose scale differs. */
    juce::Image resampled;
    float resampledScale = 0.0f;
    int width = 0, height = 0;
    float scale = 0.0f;
    Finish finish = Finish::Purple;
    int seed = 0;
    /** How often the image was rendered. */
    int renders = 0;
};

/** The closed path of a rectangle with its four corners cut at 45 degrees. */
juce::Path chamferedRect (juce::Rectangle<float> area, float cut);

/** Renders a metal panel of `size` screen pixels at `scale` image pixels per screen pixel, with a
    32-pixel margin on every side for its shadow. The seed selects the grain pattern. */
juce::Image panelImage (juce::Point<int> size, float scale, Finish finish, int seed, juce::Point<float> highlightCentre, float corner);

/** The part of a panel drawn over `area` that its body covers completely, clear of the cut corners
    and the antialiased edge: whatever lies beneath need not be drawn. */
juce::RectangleList<int> panelOpaqueArea (juce::Rectangle<int> area);

/** Draws the kit's anodised metal panel over `area`, from the cache while its size, render scale,
    finish and seed are unchanged. */
void drawPanel (PanelCache& cache, juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area, Finish finish, int seed);
} // namespace quarn
