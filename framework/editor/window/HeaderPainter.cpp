/*
 * Draws the header strip's face for the current theme: a raised, lower-case look for the
 * instrument skin, a gradient with an icon tile for studio, and a logo with a tilted metal
 * wordmark for black. Positions arrive with each paint call as a Layout, so the painter keeps no
 * geometry between paints. What it does keep is the brand worked out from the title at
 * construction and the logo image. The skin routines carve the brand area up from the left, and
 * later pieces get whatever width is left over.
 */
#include "HeaderPainter.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/Painters.h"

#include <VelorResources.h>

namespace velor
{
namespace
{
/** The wordmark leans back by three degrees. */
constexpr float wordmarkTilt = -3.0f * juce::MathConstants<float>::pi / 180.0f;

/** The baseline that centres a line of `font` vertically on centreY. */
int centredBaseline (const juce::Font& font, float centreY)
{
    // Text reaches the ascent above its baseline and the descent below it, so its middle lies half
    // their difference above the baseline. With ascent 20, descent 6 and centreY 30 the baseline
    // is 37, and the line spans 17 to 43.
    return juce::roundToInt (centreY + (font.getAscent() - font.getDescent()) / 2.0f);
}
} // namespace

HeaderPainter::HeaderPainter (const juce::String& title)
    : brand (productBrand (title))
{
}

void HeaderPainter::paint (juce::Graphics& g, const Layout& layout)
{
    // The skin is read afresh on each paint, so a skin change needs a repaint here and no other
    // update. A value without its own case is painted as studio.
    switch (theme().skin)
    {
        case Skin::instrument:
            paintInstrument (g, layout);
            break;
        case Skin::black:
            paintBlack (g, layout);
            break;
        case Skin::studio:
        default:
            paintStudio (g, layout);
            break;
    }
}

void HeaderPainter::paintInstrument (juce::Graphics& g, const Layout& layout)
{
    const auto& t = theme();
    const auto bounds = layout.bounds.toFloat();
    const auto brandArea = layout.brandArea.toFloat();

    // The 24-pixel icon is centred vertically, then moved to the column's left edge so that it
    // lines up with the brand area. In a full 26-pixel column the category text starts 36 pixels
    // from that edge.
    const auto iconColumn = brandArea.withWidth (juce::jmin (brandArea.getWidth(), 26.0f));
    drawIcon (g, brand.icon, iconColumn.withSizeKeepingCentre (juce::jmin (24.0f, iconColumn.getWidth()), 24.0f).withX (iconColumn.getX()), t.text, 2.1f);

    const auto textX = iconColumn.getRight() + 10.0f;
    // The category may run up to 16 pixels before the previous button, whatever the brand area's
    // own width is.
    const auto room = (float) layout.previousButton.getX() - 16.0f - textX;
    const auto category = brand.category.toLowerCase();
    auto size = 26.0f;
    auto font = displayFont (size, 800);
    // Shrinks the category a point at a time until it fits. Size 18 can still step down to 17,
    // where the loop ends whatever the text's width.
    while (size > 17.0f && font.getStringWidthFloat (category) > room)
        font = displayFont (--size, 800);
    g.setColour (t.text);
    g.setFont (font);
    drawTextLine (g, category, juce::roundToInt (textX), centredBaseline (font, brandArea.getCentreY()), juce::Justification::left);

    const auto saveRight = (float) layout.saveButton.getRight();
    // The 26 pixels are a gap of 14 after the save button and one of 12 before undo. The signature
    // is left out whole when it doesn't fit between them.
    const auto signatureRoom = (float) layout.undoButton.getX() - saveRight - 26.0f;
    const auto signatureFont = skinFont (11.5f, 1);
    if (std::ceil (signatureFont.getStringWidthFloat ("velor audio")) <= signatureRoom)
    {
        g.setColour (t.textDim);
        g.setFont (signatureFont);
        drawSingleLine (g, "velor audio", { saveRight + 14.0f, 0.0f, signatureRoom, bounds.getHeight() }, juce::Justification::centredRight);
    }

    g.setColour (t.text);
    // The rule is 1.5 pixels thick and starts 3.5 above the bottom edge, which leaves 2 pixels
    // below it.
    g.fillRect (bounds.getX(), bounds.getBottom() - 3.5f, bounds.getWidth(), 1.5f);

    const auto box = layout.presetBox.toFloat();
    drawRaisedKey (g, box.withHeight (juce::jmax (0.0f, box.getHeight() - 3.0f)), 4.0f, t.control, 0.0f);
}

void HeaderPainter::paintStudio (juce::Graphics& g, const Layout& layout)
{
    const auto& t = theme();
    const auto bounds = layout.bounds.toFloat();
    const auto brandArea = layout.brandArea.toFloat();

    g.setGradientFill (juce::ColourGradient (t.bgAlt.withAlpha (0.9f), 0.0f, bounds.getY(), t.bgTop.withAlpha (0.9f), 0.0f, bounds.getBottom(), false));
    g.fillRect (bounds);
    g.setColour (t.line);
    g.fillRect (bounds.getX(), bounds.getBottom() - 1.0f, bounds.getWidth(), 1.0f);

    auto rest = brandArea;
    const auto tileColumn = rest.removeFromLeft (juce::jmin (rest.getWidth(), 34.0f));
    // The tile is 32 pixels square, centred on the brand area's middle. Its 20-pixel icon sits 6
    // pixels in from each side.
    const auto tile = juce::Rectangle<float> (tileColumn.getX(), brandArea.getCentreY() - 16.0f, juce::jmin (32.0f, tileColumn.getWidth()), 32.0f);
    g.setGradientFill (juce::ColourGradient (t.accent.primary.withAlpha (0.2f), tile.getTopLeft(), t.accent.secondary.withAlpha (0.2f), tile.getBottomRight(), false));
    g.fillRoundedRectangle (tile, 8.0f);
    drawIcon (g, brand.icon, { tile.getX() + 6.0f, tile.getY() + 6.0f, 20.0f, 20.0f }, t.accent.primary, 2.0f);

    rest.removeFromLeft (juce::jmin (rest.getWidth(), 10.0f));
    // The small maker's line takes the top 40 percent and the category the rest: a 40-pixel area
    // splits into 16 and 24.
    auto topLine = rest.removeFromTop (0.4f * rest.getHeight());
    drawIcon (g, frameworkGlyph(), topLine.removeFromLeft (juce::jmin (topLine.getWidth(), 12.0f)).withSizeKeepingCentre (12.0f, 12.0f), t.textFaint, 1.8f);
    topLine.removeFromLeft (juce::jmin (topLine.getWidth(), 4.0f));
    g.setColour (t.textFaint);
    g.setFont (captionFont (9.5f));
    drawSingleLine (g, "VELOR AUDIO", topLine, juce::Justification::centredLeft);
    g.setColour (t.text);
    g.setFont (skinFont (17.0f, 3));
    drawSingleLine (g, brand.category, rest, juce::Justification::topLeft);

    const auto box = layout.presetBox.toFloat();
    g.setColour (t.bg.withAlpha (0.55f));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (t.line);
    g.drawRoundedRectangle (box.reduced (0.5f), 8.0f, 1.0f);
}

void HeaderPainter::paintBlack (juce::Graphics& g, const Layout& layout)
{
    const auto& t = theme();
    const auto bounds = layout.bounds.toFloat();
    const auto brandArea = layout.brandArea.toFloat();

    g.setColour (juce::Colour (0xFF050506));
    g.fillRect (bounds);
    g.setColour (t.line);
    g.fillRect (bounds.getX(), bounds.getBottom() - 1.0f, bounds.getWidth(), 1.0f);

    auto rest = brandArea;
    const auto logoColumn = rest.removeFromLeft (juce::jmin (rest.getWidth(), 46.0f));
    // The member keeps the decoded logo for later paints. If decoding fails, the logo is skipped,
    // but its column stays reserved and the wordmark keeps its place.
    if (logoImage.isNull())
        logoImage = juce::ImageCache::getFromMemory (velor_resources::kestlewoodb_png, velor_resources::kestlewoodb_pngSize);
    if (logoImage.isValid())
    {
        // The logo keeps 4 pixels clear above and below and stops growing at 42, so a brand area
        // 44 high gives a logo 36 high. Its width follows from the image's proportions.
        const auto height = juce::jmax (0.0f, juce::jmin (42.0f, brandArea.getHeight() - 8.0f));
        const auto width = height * (float) logoImage.getWidth() / (float) logoImage.getHeight();
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Images are drawn with the current fill's opacity, so a translucent rule colour set above
        // would otherwise fade the logo.
        g.setOpacity (1.0f);
        g.drawImage (logoImage, juce::Rectangle<float> (width, height).withCentre (logoColumn.getCentre()));
    }

    rest.removeFromLeft (juce::jmin (rest.getWidth(), 8.0f));
    const auto wordmarkFont = brandFont (31.0f, true);
    const auto wordmarkBox = rest.removeFromLeft (juce::jmin (rest.getWidth(), wordmarkFont.getStringWidthFloat ("Orvane") + 8.0f));
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (wordmarkFont, "Orvane", wordmarkBox.getX() + 4.0f, brandArea.getCentreY() + 0.36f * wordmarkFont.getHeight());
    juce::Path wordmark;
    glyphs.createPath (wordmark);
    // The text is turned into a path so that it can be rotated and filled with a gradient. The
    // negative angle lifts the right-hand end. The gradient takes its bounds after the rotation,
    // so it spans the tilted shape.
    wordmark.applyTransform (juce::AffineTransform::rotation (wordmarkTilt, wordmarkBox.getCentreX(), wordmarkBox.getCentreY()));
    g.setGradientFill (quarn::metalGradient (wordmark.getBounds(), 1.0f));
    g.fillPath (wordmark);

    rest.removeFromLeft (juce::jmin (rest.getWidth(), 10.0f));
    // The category sits at the bottom of the upper part and the line below it at the top of the
    // lower part, so the two stay close together at the split whatever the height.
    auto upper = rest.removeFromTop (0.52f * rest.getHeight());
    g.setColour (t.text);
    g.setFont (skinFont (14.0f, 3));
    drawSingleLine (g, brand.category, upper, juce::Justification::bottomLeft);
    g.setColour (t.textFaint);
    g.setFont (skinFont (11.0f, 2));
    drawSingleLine (g, "Kestlewood", rest, juce::Justification::topLeft);

    g.setColour (t.line);
    g.drawRoundedRectangle (layout.presetBox.toFloat().reduced (0.5f), 4.0f, 1.0f);
}
} // namespace velor
