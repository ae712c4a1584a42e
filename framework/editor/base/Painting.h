#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Painting helpers shared by the framework's and the products' components. The three text
    painters place every glyph on the physical pixel grid, so text stays crisp at any window
    scale. Message thread only. */
namespace velor
{
/** Strokes an icon designed in a 24 x 24 box, scaled to fit `area` and centred in it. */
void drawIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth);

/** The power symbol in a 24 x 24 box, the icon of every bypass. */
juce::Path powerIcon();

/** Up to maxLines lines of text in the current font, squeezed down to minimumHorizontalScale. */
void drawFittedText (juce::Graphics& g,
                     const juce::String& text,
                     juce::Rectangle<float> area,
                     juce::Justification justification,
                     int maxLines,
                     float minimumHorizontalScale);

/** One line in the current font; too wide, it first loses its tracking and then shrinks to no
    less than 80 % of its height. Never truncated. */
void drawSingleLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification);

/** One line starting (left), ending (right) or centred at x, with its baseline at baselineY. */
void drawTextLine (juce::Graphics& g, const juce::String& text, int x, int baselineY, juce::Justification justification);

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** A key with a visible side; press 0 = up, 1 = fully down. */
void drawRaisedKey (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour face, float press);

/** Draws only where `area` meets the clip. While many small areas are being repainted, the
    renderer clips a shape by all of them within the clip's bounds; inside `area` there are few. */
template <typename Draw>
void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, Draw&& draw)
{
    juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (area.getSmallestIntegerContainer()))
        draw();
}

/** The framework's label style: lower case, except short acronyms ("AUTO") and units ("dB"). */
juce::String labelCase (const juce::String& text);
} // namespace velor
