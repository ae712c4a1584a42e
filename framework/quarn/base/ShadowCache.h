#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

namespace quarn
{
/** The process-wide store of rendered drop shadows, shared by every widget: a shadow is rendered
    once per shape, size, sub-pixel origin, colour, radius and offset. Bounded: the whole store is
    emptied before it would grow past 256 entries. Message thread only. */
class ShadowCache : public juce::DeletedAtShutdown
{
public:
    static ShadowCache& get();
    ~ShadowCache() override;

    /** Draws the drop shadow of `path`, rendering it first if this key has not been seen. */
    void draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name);

    size_t size() const noexcept { return images.size(); }
    /** How many shadows were rendered since the process started. */
    int getRenderCount() const noexcept { return renders; }

    static constexpr size_t maximumEntries = 256;

private:
    ShadowCache() = default;

    std::unordered_map<juce::String, juce::Image> images;
    int renders = 0;
};

/** Draws a `juce::DropShadow` of the path through the shared cache. */
void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name);
} // namespace quarn
