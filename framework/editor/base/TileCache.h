#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velor
{
/** One small drawing kept as an image on the display's pixel grid, drawn again only when what it
    shows (its key) or where it falls between device pixels changes; copying it costs far less than
    laying out its text and paths on every frame. The component painting it must sit on whole
    device pixels (see onWholeDevicePixel); elsewhere it draws straight through. Message thread
    only. */
class TileCache
{
public:
    /** Draws what `paint` draws within `area` of `component`, in the component's coordinates;
        `key` names everything the drawing depends on. */
    void draw (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, const juce::String& key, const std::function<void (juce::Graphics&)>& paint);

    /** How many times the drawing was made; for tests. */
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Image image;
    juce::String shownKey;
    juce::Rectangle<float> shownArea;
    int renders = 0;
};
} // namespace velor
