/*
 * Draws icons, text, focus rings and keys into a juce::Graphics, and tidies label text. The text
 * painters lay out glyphs from the context's current font, position them, snap them to the pixel
 * grid and then draw. Snapping has to be the last move, because a later shift would take the
 * glyphs off the grid again. Coordinates are logical throughout; only the snap converts to
 * physical pixels and back.
 */
#include "Painting.h"

#include "Theme.h"

namespace velor
{
namespace
{
// Lets a painter give up before the cost of laying out glyphs when nothing could show.
bool isVisible (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    return text.isNotEmpty() && ! area.isEmpty() && g.clipRegionIntersects (area.getSmallestIntegerContainer());
}

// Each glyph is rounded on its own, so the error stays within half a physical pixel and does not
// add up along the line. At scale 1.5, x = 10.3 is 15.45 pixels, rounds to 15 and becomes 10.0.
// The 0.25 floor keeps the division away from zero.
void snapToPixels (juce::Graphics& g, juce::GlyphArrangement& glyphs)
{
    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        const auto x = glyph.getLeft();
        const auto y = glyph.getBaselineY();
        glyph.moveBy ((float) std::round (x * s) / s - x, (float) std::round (y * s) / s - y);
    }
}
} // namespace

void drawIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth)
{
    // The shorter side sets the scale: a 48 x 36 area gives 1.5, a 36 x 36 icon with 6 units free
    // at left and right. The transform acts on the path's points before stroking, so strokeWidth
    // is in the units of `area` and does not grow with the icon.
    const auto s = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
    const auto transform = juce::AffineTransform::scale (s).translated (area.getCentreX() - 12.0f * s, area.getCentreY() - 12.0f * s);
    g.setColour (colour);
    g.strokePath (icon, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), transform);
}

juce::Path powerIcon()
{
    juce::Path icon;
    // Angles run clockwise from the top, from 40 to 320 degrees, which leaves an 80 degree gap for
    // the vertical bar.
    icon.addCentredArc (12.0f, 13.0f, 7.5f, 7.5f, 0.0f, 0.6981317f, 5.5850536f, true);
    icon.startNewSubPath (12.0f, 3.5f);
    icon.lineTo (12.0f, 11.5f);
    return icon;
}

void drawFittedText (juce::Graphics& g,
                     const juce::String& text,
                     juce::Rectangle<float> area,
                     juce::Justification justification,
                     int maxLines,
                     float minimumHorizontalScale)
{
    if (! isVisible (g, text, area))
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, maxLines, minimumHorizontalScale);
    snapToPixels (g, glyphs);
    glyphs.draw (g);
}

void drawSingleLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    if (! isVisible (g, text, area))
        return;

    auto font = g.getCurrentFont();
    // Both widths are rounded up, so an overrun within the same whole unit, such as 100.2 in
    // 100.1, does not shrink the text.
    const auto areaWidth = std::ceil (area.getWidth());
    auto textWidth = std::ceil (font.getStringWidthFloat (text));
    if (textWidth > areaWidth)
    {
        if (font.getExtraKerningFactor() > 0.0f)
        {
            font.setExtraKerningFactor (0.0f);
            textWidth = std::ceil (font.getStringWidthFloat (text));
        }
        // Text 130 wide in an area of 100 would need 0.77 but gets 0.8, so it still overhangs by
        // about 4.
        if (textWidth > areaWidth)
            font.setHeight (font.getHeight() * juce::jmax (areaWidth / textWidth, 0.8f));
    }

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
    snapToPixels (g, glyphs);

    // The changed font is set inside a saved state, so the caller's font is back in place
    // afterwards.
    juce::Graphics::ScopedSaveState state (g);
    g.setFont (font);
    glyphs.draw (g);
}

void drawTextLine (juce::Graphics& g, const juce::String& text, int x, int baselineY, juce::Justification justification)
{
    if (text.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (g.getCurrentFont(), text, (float) x, (float) baselineY);
    // testFlags succeeds when either bit is set. Left-aligned text already starts at x and needs
    // no shift.
    if (justification.testFlags (juce::Justification::right | juce::Justification::horizontallyCentred))
    {
        // The -1 takes in all glyphs and `true` counts whitespace, so trailing spaces affect the
        // alignment.
        const auto width = glyphs.getBoundingBox (0, -1, true).getWidth();
        const auto shift = justification.testFlags (juce::Justification::right) ? -width : -width * 0.5f;
        glyphs.moveRangeOfGlyphs (0, -1, shift, 0.0f);
    }
    snapToPixels (g, glyphs);
    glyphs.draw (g);
}

// The 2 unit stroke is centred 3 units out, so it covers 2 to 4 units beyond `area` and needs that
// room inside the clip. The corner grows by the same 3 to stay concentric.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    g.setColour (theme().focusRingColour());
    g.drawRoundedRectangle (area.expanded (3.0f), corner + 3.0f, 2.0f);
}

void drawRaisedKey (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour face, float press)
{
    const auto x = area.getX(), w = area.getWidth(), h = area.getHeight();
    // The face slides down by up to 3 units while the bottom of the side stays fixed at d. For a
    // key 20 high at y = 0, press 0 shows 3 units of side below the face; at press 1 the face
    // spans 3 to 23 and hides the side completely.
    const auto e = area.getY() + 3.0f * press;
    const auto d = area.getBottom() + 3.0f;
    const auto top = juce::jmin (d, e);
    const auto sideHeight = juce::jmax (0.0f, d - e);

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (x, top + 1.0f, w, sideHeight, corner);
    g.setColour (face.darker (0.32f));
    g.fillRoundedRectangle (x, top, w, sideHeight, corner);
    g.setColour (face);
    g.fillRoundedRectangle (x, e, w, h, corner);
    g.setColour (juce::Colours::white.withAlpha (face.getPerceivedBrightness() > 0.6f ? 0.55f : 0.22f));
    // The highlight runs only between the rounded corners, so it does not stick out past their
    // curve.
    g.fillRect (x + corner, e + 1.0f, juce::jmax (0.0f, w - 2.0f * corner), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.13f));
    g.drawRoundedRectangle (x + 0.5f, e + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), corner, 1.0f);
}

juce::String labelCase (const juce::String& text)
{
    static const juce::StringArray units { "dB", "Hz", "kHz", "dBTP", "LUFS", "LU" };

    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();

    for (auto& word : words)
    {
        if (units.contains (word))
            continue;

        // Only letters are judged, so digits and punctuation do not matter: "EQ-1" stays,
        // "THRESHOLD" is too long and becomes "threshold", "Auto" is mixed case and becomes
        // "auto".
        const auto letters = word.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const auto isAcronym = letters.isNotEmpty() && letters.length() <= 4 && letters == letters.toUpperCase();
        if (! isAcronym)
            word = word.toLowerCase();
    }
    return words.joinIntoString (" ");
}
} // namespace velor
