#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor::test
{
/** Collects the areas a component asks to have repainted, in its own coordinates, as its window
    does between two paints, and paints just those into a picture of the component the way the
    window does: cleared, then painted within them. Install it with
    Component::setCachedComponentImage; the component then owns it. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& owner)
        : component (owner)
    {
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        asked.add (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area.getIntersection (component.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

    /** Paints what was asked for since the last call into `picture`, which shows the component at
        `scale`, and forgets it. */
    void paintAsked (juce::Image& picture, float scale)
    {
        if (! asked.isEmpty())
        {
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (asked);
            g.getInternalContext().setFill (juce::Colours::transparentBlack);
            g.getInternalContext().fillRect (component.getLocalBounds(), true);
            g.setColour (juce::Colours::black);
            component.paintEntireComponent (g, false);
        }
        asked.clear();
    }

    const juce::RectangleList<int>& getAsked() const noexcept { return asked; }

private:
    juce::Component& component;
    juce::RectangleList<int> asked;
};

/** How many pixels of two pictures of the same size differ at all. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    auto count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace velor::test
