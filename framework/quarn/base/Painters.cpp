/*
 * Draws the kit's recurring parts as vectors: wells, lamps, engraved labels, a metal gradient and
 * numeric readouts. Shapes are layered from back to front, so the order of the calls decides what
 * is visible. Text is first measured, then tightened and finally shrunk down to a fixed limit when
 * space is short. Nothing is kept between calls; sizes and colours come from the arguments, the
 * finish palette and the current theme.
 */
#include "Painters.h"

#include "ShadowCache.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"

namespace quarn
{
namespace
{
float physicalScale (juce::Graphics& g)
{
    // The floor keeps the result above zero, since drawEngravedLabel divides by it.
    return juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
}

// Leaves a ring around the glass that is drawn next: for r = 5 the shadow is 14 wide, the metal 13
// and the glass 10, so 1.5 of metal shows all round.
void drawBezel (juce::Graphics& g, juce::Point<float> centre, float r)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (juce::Rectangle<float> (2.8f * r, 2.8f * r).withCentre (centre.translated (0.0f, 1.0f)));
    g.setColour (juce::Colour (0xFFB9B9BE));
    g.fillEllipse (juce::Rectangle<float> (2.6f * r, 2.6f * r).withCentre (centre));
}

void fillGlass (juce::Graphics& g, juce::Point<float> centre, float r, juce::Colour light, juce::Colour middle, juce::Colour dark)
{
    // A radial gradient whose light centre sits one unit up and left of the middle, which makes
    // the lamp look lit from the top left.
    juce::ColourGradient glass (light, centre.translated (-1.0f, -1.0f), dark, centre.translated (r, r), true);
    glass.addColour (0.4, middle);
    g.setGradientFill (glass);
    g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
}
} // namespace

// Paints slightly beyond the given area, by one unit around it and a little more below, so the
// caller must leave that margin free.
void drawWell (juce::Graphics& g, juce::Rectangle<float> area, Finish finish)
{
    const auto& P = finishPalette (finish);
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (x - 1.0f, y - 1.0f, juce::jmax (0.0f, w + 2.0f), juce::jmax (0.0f, h + 2.0f), 3.5f);

    juce::Path glass;
    glass.addRoundedRectangle (area, 2.5f);
    g.setGradientFill (juce::ColourGradient (P[12], 0.0f, y, P[13], 0.0f, y + h, false));
    g.fillPath (glass);

    {
        // Confines the inner shadow and the sheen to the rounded glass; the sheen is a plain
        // rectangle and would otherwise show at the corners.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (glass);
        juce::Path frame;
        frame.addRectangle (x - 8.0f, y - 8.0f, w + 16.0f, h + 16.0f);
        frame.addRoundedRectangle (x - 1.0f, y - 1.0f, w + 2.0f, h + 2.0f, 3.0f);
        // With even-odd filling the inner rounded rectangle becomes a hole. The path is then a
        // frame around the glass, and its shadow falls inwards, which makes the well look sunken.
        frame.setUsingNonZeroWinding (false);
        drawShadow (g, frame, juce::Colours::black.withAlpha (0.9f), 6, { 0, 2 }, "glass");
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), x, y, juce::Colours::transparentWhite, x + 0.4f * w, y + 0.4f * h, false));
        g.fillRect (area);
    }

    // A light line just under the lower edge, 3 units short at both ends to clear the rounded
    // corners.
    g.setColour (P[3].withAlpha (0.22f));
    g.drawLine (x + 3.0f, y + h + 1.2f, x + w - 3.0f, y + h + 1.2f, 0.8f);
}

void drawLampSocket (juce::Graphics& g, juce::Point<float> centre, float r)
{
    drawBezel (g, centre, r);
    fillGlass (g, centre, r, juce::Colour (0xFF58585E), juce::Colour (0xFF2C2C30), juce::Colour (0xFF141416));
}

void drawLitLamp (juce::Graphics& g, juce::Point<float> centre, float r)
{
    const juce::Colour red (0xFFFF3B30);
    drawBezel (g, centre, r);
    // The glow reaches zero at 3.5 r, exactly the edge of the circle filled below, so no rim
    // shows. It fades to transparent red rather than transparent black, which keeps the hue.
    g.setGradientFill (juce::ColourGradient (red.withAlpha (0.5f), centre, red.withAlpha (0.0f), centre.translated (3.5f * r, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (7.0f * r, 7.0f * r).withCentre (centre));
    // Drawn last so that the glow covers the bezel but not the glass.
    fillGlass (g, centre, r, red.brighter (0.6f), red, red.darker (0.4f));
}

// Fits the text in stages: normal spacing, then tighter spacing, then a smaller height. A maxWidth
// of 0 or less turns fitting off.
void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size, float opacity, float maxWidth)
{
    const auto upper = text.toUpperCase();
    auto font = velor::skinFont (size, 3);
    font.setExtraKerningFactor (0.08f);
    auto width = font.getStringWidthFloat (upper);
    if (maxWidth > 0.0f && width > maxWidth)
    {
        font.setExtraKerningFactor (0.03f);
        width = font.getStringWidthFloat (upper);
        if (width > maxWidth)
        {
            // Shrinks to 80 percent at most. A width of 100 in a space of 90 gives 0.9, but a
            // space of 60 gives 0.8 and the text still overhangs.
            font.setHeight (font.getHeight() * juce::jmax (0.8f, maxWidth / width));
            width = font.getStringWidthFloat (upper);
        }
    }

    // Uses the width measured after the last font change; an earlier one would put the label off
    // centre.
    const auto left = juce::roundToInt (centreX - width / 2.0f);
    const auto baseline = juce::roundToInt (baselineY);
    g.setFont (font);
    {
        // The engraving's shadow sits 0.8 pixels lower, rounded to whole physical pixels.
        const auto s = physicalScale (g);
        // Limits the shift to the shadow, so the bright text below lands on the unshifted
        // baseline.
        juce::Graphics::ScopedSaveState state (g);
        // At scale 2, 0.8 becomes 1.6 physical pixels, rounds to 2 and gives a shift of 1.0; at
        // scale 1.5 it gives about 0.67. Whole pixels keep the shadow as sharp as the text.
        g.addTransform (juce::AffineTransform::translation (0.0f, std::round (0.8f * s) / s));
        g.setColour (juce::Colours::black.withAlpha (0.35f * opacity));
        velor::drawTextLine (g, upper, left, baseline, juce::Justification::left);
    }
    g.setColour (juce::Colour (0xFFF2F2F5).withAlpha (opacity));
    velor::drawTextLine (g, upper, left, baseline, juce::Justification::left);
}

// Runs diagonally across the area and starts and ends on the same tone. Opacity scales the stops
// themselves, so the caller need not set it on the graphics context.
juce::ColourGradient metalGradient (juce::Rectangle<float> area, float opacity)
{
    const auto stop = [opacity] (juce::uint32 argb)
    { return juce::Colour (argb).withMultipliedAlpha (opacity); };
    juce::ColourGradient gradient (stop (0xFFF7F7F9), area.getTopLeft(), stop (0xFFF7F7F9), area.getBottomRight(), false);
    gradient.addColour (0.2, stop (0xFFDCDDE2));
    gradient.addColour (0.38, stop (0xFFF4F4F6));
    gradient.addColour (0.56, stop (0xFFD4D5DA));
    gradient.addColour (0.74, stop (0xFFF5F5F7));
    gradient.addColour (0.9, stop (0xFFDEDFE4));
    return gradient;
}

juce::Font digitFont (float size, int weight)
{
    // The theme is looked up on each call, so a change of skin takes effect at the next paint.
    if (velor::theme().skin == velor::Skin::black)
        return velor::blackFont (size, weight);
    // The other skins use a font 8 percent larger: size 20 becomes 21.6.
    return velor::uiFont (1.08f * size, weight, true);
}

namespace
{
constexpr auto unitGap = 3.0f;

// Shared by readoutWidth and drawReadout so that measuring and drawing agree; the gap counts only
// when there is a unit.
float readoutFontsWidth (const juce::Font& numberFont, const juce::Font& unitFont, const juce::String& text, const juce::String& unit)
{
    return numberFont.getStringWidthFloat (text) + (unit.isEmpty() ? 0.0f : unitGap + unitFont.getStringWidthFloat (unit));
}
} // namespace

// Gives the natural width with the same fonts drawReadout starts from: an area at least this wide
// shows the text without shrinking.
float readoutWidth (const juce::String& text, float size, const juce::String& unit)
{
    return readoutFontsWidth (digitFont (size, 3), velor::skinFont (0.72f * size, 2), text, unit);
}

void drawReadout (juce::Graphics& g,
                  juce::Rectangle<float> area,
                  const juce::String& text,
                  float size,
                  const juce::String& unit,
                  float opacity,
                  bool leftAligned,
                  juce::Colour colour)
{
    auto numberFont = digitFont (size, 3);
    auto unitFont = velor::skinFont (0.72f * size, 2);
    // Captures the fonts by reference, so each call measures them as they are at that moment.
    const auto needed = [&]
    { return readoutFontsWidth (numberFont, unitFont, text, unit); };

    if (needed() > area.getWidth())
    {
        numberFont.setExtraKerningFactor (0.0f);
        unitFont.setExtraKerningFactor (0.0f);
        const auto width = needed();
        if (width > area.getWidth())
        {
            // Number and unit shrink by the same factor, with a floor of 0.78. A width of 120 in
            // an area of 100 gives about 0.83; in an area of 80 the floor applies and the text
            // overhangs.
            const auto factor = juce::jmax (0.78f, area.getWidth() / width);
            numberFont.setHeight (numberFont.getHeight() * factor);
            unitFont.setHeight (unitFont.getHeight() * factor);
        }
    }

    const auto numberWidth = numberFont.getStringWidthFloat (text);
    const auto total = needed();
    // When centred text is still too wide, the offset turns negative and the overhang is split
    // evenly between both sides.
    const auto x = leftAligned ? area.getX() : area.getX() + (area.getWidth() - total) / 2.0f;
    // Centres the font's full height on the area: with ascent 15 and descent 5 the baseline lies 5
    // below the middle.
    const auto baseline = area.getCentreY() + (numberFont.getAscent() - numberFont.getDescent()) / 2.0f;

    g.setFont (numberFont);
    // Multiplies the alpha the caller's colour already has, whereas the unit's fixed grey takes
    // the opacity directly.
    g.setColour (colour.withMultipliedAlpha (opacity));
    velor::drawTextLine (g, text, juce::roundToInt (x), juce::roundToInt (baseline), juce::Justification::left);

    if (unit.isNotEmpty())
    {
        g.setFont (unitFont);
        g.setColour (juce::Colour (0xFFC4C4CC).withAlpha (opacity));
        // Starts after the number's fitted width and shares its baseline, so the smaller unit
        // lines up with the foot of the digits.
        velor::drawTextLine (g, unit, juce::roundToInt (x + numberWidth + unitGap), juce::roundToInt (baseline), juce::Justification::left);
    }
}
} // namespace quarn
