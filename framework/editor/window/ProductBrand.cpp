/*
 * Finds the category and icon for a product's short name in a fixed table, with the name itself
 * and a generic glyph as the fallback. Each call builds new paths, so callers share no state.
 */
#include "ProductBrand.h"

namespace velor
{
namespace
{
// Two closed outlines, the flame and a smaller one inside it, both starting at the bottom point
// (12, 21.5).
juce::Path flameIcon()
{
    juce::Path icon;
    icon.startNewSubPath (12.0f, 21.5f);
    icon.cubicTo (7.5f, 21.5f, 5.0f, 18.3f, 5.0f, 14.8f);
    icon.cubicTo (5.0f, 10.5f, 8.6f, 8.6f, 9.3f, 3.8f);
    icon.cubicTo (11.6f, 5.6f, 12.7f, 8.3f, 12.2f, 10.6f);
    icon.cubicTo (13.6f, 9.8f, 14.4f, 8.4f, 14.5f, 6.8f);
    icon.cubicTo (17.2f, 9.0f, 19.0f, 12.0f, 19.0f, 14.8f);
    icon.cubicTo (19.0f, 18.3f, 16.5f, 21.5f, 12.0f, 21.5f);
    icon.closeSubPath();
    icon.startNewSubPath (12.0f, 21.5f);
    icon.cubicTo (10.2f, 21.5f, 9.2f, 20.1f, 9.2f, 18.6f);
    icon.cubicTo (9.2f, 16.6f, 11.0f, 15.6f, 11.5f, 13.6f);
    icon.cubicTo (13.4f, 15.0f, 14.8f, 16.6f, 14.8f, 18.6f);
    icon.cubicTo (14.8f, 20.1f, 13.8f, 21.5f, 12.0f, 21.5f);
    icon.closeSubPath();
    return icon;
}

// The icon is a function, not a path, because a juce::Path cannot be stored in a constexpr table.
struct KnownProduct
{
    const char* shortName;
    const char* category;
    juce::Path (*icon)();
};

constexpr KnownProduct knownProducts[] = {
    { "Fervo", "Saturator", flameIcon },
};
} // namespace

juce::Path frameworkGlyph()
{
    juce::Path glyph;
    glyph.startNewSubPath (6.0f, 7.0f);
    for (const auto point : { juce::Point<float> (20.5f, 7.0f), { 20.5f, 10.0f }, { 16.0f, 11.5f }, { 15.0f, 15.0f }, { 18.0f, 17.0f }, { 18.0f, 19.0f }, { 6.5f, 19.0f }, { 6.5f, 17.0f }, { 9.5f, 15.0f }, { 8.5f, 11.5f } })
        glyph.lineTo (point);
    glyph.quadraticTo (4.0f, 11.0f, 2.0f, 8.2f);
    glyph.quadraticTo (3.5f, 7.0f, 6.0f, 7.0f);
    glyph.closeSubPath();
    // The spark is two open strokes crossing at (20, 2.8), so it has no area to fill.
    glyph.startNewSubPath (20.0f, 1.2f);
    glyph.lineTo (20.0f, 4.4f);
    glyph.startNewSubPath (18.4f, 2.8f);
    glyph.lineTo (21.6f, 2.8f);
    return glyph;
}

ProductBrand productBrand (const juce::String& shortName)
{
    ProductBrand brand { shortName, frameworkGlyph() };
    for (const auto& known : knownProducts)
    {
        // The category needs the exact case: "Fervo" gives "Saturator", while "fervo" stays
        // "fervo".
        if (shortName == known.shortName)
            brand.category = known.category;
        // The icon goes by the name in lower case, so a window titled "fervo" still shows the flame.
        if (shortName.toLowerCase() == juce::String (known.shortName).toLowerCase())
            brand.icon = known.icon();
    }
    return brand;
}
} // namespace velor
