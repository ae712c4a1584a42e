/*
 * Draws drop shadows from images kept under a text key, so the blur runs only for a new key.
 * drawShadow reaches the single shared store through get, which creates it on first use.
 */
#include "ShadowCache.h"

namespace quarn
{
namespace
{
ShadowCache* instance = nullptr;
}

ShadowCache& ShadowCache::get()
{
    if (instance == nullptr)
        instance = new ShadowCache();
    return *instance;
}

ShadowCache::~ShadowCache()
{
    // Cleared so that a later get() builds a new store instead of returning a dangling pointer.
    instance = nullptr;
}

void ShadowCache::draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name)
{
    const auto bounds = path.getBounds();
    // Snaps the fraction to quarters so that nearby positions share an image: 10.3 gives 0.25, and
    // 10.9 gives 1.
    const auto fx = std::round (4.0f * (bounds.getX() - std::floor (bounds.getX()))) / 4.0f;
    const auto fy = std::round (4.0f * (bounds.getY() - std::floor (bounds.getY()))) / 4.0f;
    const auto dx = offset.x, dy = offset.y;
    const auto p = radius + 2;

    // The outline itself is not in the key, only its size, so different shapes with equal bounds
    // need different names.
    const auto key = name + ":" + juce::String (juce::roundToInt (4.0f * bounds.getWidth())) + "x"
                     + juce::String (juce::roundToInt (4.0f * bounds.getHeight())) + ":" + juce::String (fx) + ","
                     + juce::String (fy) + ":" + juce::String (colour.getARGB()) + ":" + juce::String (radius) + ":"
                     + juce::String (dx) + "," + juce::String (dy);

    auto found = images.find (key);
    if (found == images.end())
    {
        // Emptied before the 257th entry, so the store never holds more than 256 shadows.
        if (images.size() >= maximumEntries)
            images.clear();

        const auto width = std::abs (dx) + (int) std::ceil (bounds.getWidth() + 2.0f * (float) p) + 2;
        const auto height = std::abs (dy) + (int) std::ceil (bounds.getHeight() + 2.0f * (float) p) + 2;
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics ig (image);
            auto moved = path;
            // A negative offset moves the path right or down to make room for the shadow;
            // drawImageAt subtracts the same amount. With dx = -3 both shift by 3.
            moved.applyTransform (juce::AffineTransform::translation ((float) p + fx - (float) juce::jmin (dx, 0) - bounds.getX(),
                                                                      (float) p + fy - (float) juce::jmin (dy, 0) - bounds.getY()));
            juce::DropShadow (colour, radius, { dx, dy }).drawForPath (ig, moved);
        }
        ++renders;
        found = images.emplace (key, image).first;
    }

    g.drawImageAt (found->second,
                   (int) std::floor (bounds.getX()) - juce::jmax (0, -dx) - p,
                   (int) std::floor (bounds.getY()) - juce::jmax (0, -dy) - p);
}

void drawShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset, const juce::String& name)
{
    ShadowCache::get().draw (g, path, colour, radius, offset, name);
}
} // namespace quarn
