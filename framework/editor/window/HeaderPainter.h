#pragma once

#include "ProductBrand.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor
{
/** Paints the header bar's face in the current skin: background, rules, the brand (icon or the
    maker's logo, wordmark and category name) and the box behind the preset navigator. The
    controls paint themselves on top. Message thread only. */
class HeaderPainter
{
public:
    /** Where the header's parts lie, in the header's own coordinates. */
    struct Layout
    {
        juce::Rectangle<int> bounds, brandArea, presetBox, previousButton, saveButton, undoButton;
    };

    explicit HeaderPainter (const juce::String& title);

    void paint (juce::Graphics& g, const Layout& layout);

    const ProductBrand& getBrand() const noexcept { return brand; }

private:
    void paintInstrument (juce::Graphics& g, const Layout& layout);
    void paintStudio (juce::Graphics& g, const Layout& layout);
    void paintBlack (juce::Graphics& g, const Layout& layout);

    ProductBrand brand;
    /** The maker's logo, loaded on the first paint in the black skin. */
    juce::Image logoImage;
};
} // namespace velor
