#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velor
{
/** What the header shows of a product: its category name and its icon, a path designed in a
    24 x 24 box. */
struct ProductBrand
{
    juce::String category;
    juce::Path icon;
};

/** The maker's product with this short name. A name the maker does not know keeps its own name
    as the category and gets the framework glyph. Any thread. */
ProductBrand productBrand (const juce::String& shortName);

/** The framework's glyph: an anvil with a spark, in a 24 x 24 box. */
juce::Path frameworkGlyph();
} // namespace velor
