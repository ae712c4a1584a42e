/*
 * Draws the static picture behind the band display and keeps it in up to three cached stages. The
 * first stage is the artwork at the render scale, the second a copy resampled to physical pixels,
 * and the third a copy with one rectangle tinted. Asking for the resampled stage refreshes the
 * first as needed, while the tinting works on whatever artwork the caller passes in. Each stage
 * remembers what it was made from and is redrawn only when that differs. The returned references
 * point at members, so a later call can change the picture behind them.
 */
#include "ScreenBackground.h"

#include "BandCardText.h"
#include "ScreenGeometry.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Painting.h"

namespace fervo
{
namespace
{
const juce::Colour screenBlack (0xFF050506), gridInk (0xFFEEEEF1), ringInk (0xFFCDCDD4);
constexpr float labelOpacity = 0.55f;

// One point on, five off, so a dot falls every six points along the line.
void drawDotted (juce::Graphics& g, juce::Line<float> line)
{
    const float dashes[] = { 1.0f, 5.0f };
    g.drawDashedLine (line, dashes, 2, 1.0f);
}
} // namespace

// The scale is compared in hundredths, so 1.501 and 1.5 both give 150 and share an image. The plot
// is not compared: it has to follow from the size, since a new plot at an unchanged size and scale
// returns the earlier artwork.
const juce::Image& ScreenBackground::imageFor (juce::Rectangle<int> size, juce::Rectangle<float> plot, float scale)
{
    const Key newKey { size.getWidth(), size.getHeight(), juce::roundToInt (scale * 100.0f), 0 };
    if (newKey != key || ! image.isValid())
    {
        image = render (size, plot, scale);
        key = newKey;
        ++renders;
    }
    return image;
}

const juce::Image& ScreenBackground::resampledFor (juce::Rectangle<int> size, juce::Rectangle<float> plot, float renderScale, float physicalScale)
{
    const auto& source = imageFor (size, plot, renderScale);
    // Copied after imageFor has updated the key, so it carries the current size and render scale
    // and a re-rendered source also renews the resampled copy.
    auto newKey = key;
    newKey.physicalScale = juce::roundToInt (physicalScale * 10000.0f);
    if (newKey != resampledKey || ! resampled.isValid())
    {
        const auto width = std::max (1, juce::roundToInt ((float) size.getWidth() * physicalScale));
        const auto height = std::max (1, juce::roundToInt ((float) size.getHeight() * physicalScale));
        resampled = juce::Image (juce::Image::RGB, width, height, true);
        juce::Graphics g (resampled);
        // The same resampling the display would otherwise do on every paint, done once.
        g.drawImageTransformed (source, juce::AffineTransform::scale (physicalScale / renderScale));
        resampledKey = newKey;
    }
    return resampled;
}

const juce::Image& ScreenBackground::tinted (const juce::Image& artwork, juce::Rectangle<float> area, juce::Colour colour)
{
    if (tintedImage.isValid() && tintedArtwork == artwork.getPixelData() && tintedArea == area && tintedColour == colour)
        return tintedImage;

    // While a crossover is dragged the tint moves every frame: only where the old and the new tint
    // differ does the artwork go back and get tinted again, in the same image.
    juce::RectangleList<int> changed (artwork.getBounds());
    // With the same artwork and colour only the area moved. The interior shared by both areas
    // already has its tint and must be left out, as a translucent colour filled twice would build
    // up. The shared part is shrunk by a pixel because fractional edges cover their pixels only
    // partly. If x 10.5 to 50 grows to 10.5 to 60, columns 12 to 48 stay and 10, 11 and 49 to 59
    // are redrawn.
    if (tintedImage.isValid() && tintedArtwork == artwork.getPixelData() && tintedColour == colour)
    {
        changed = tintedArea.getUnion (area).getSmallestIntegerContainer();
        const auto kept = tintedArea.getIntersection (area);
        changed.subtract (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (kept.getX()) + 1,
                                                                    (int) std::ceil (kept.getY()) + 1,
                                                                    (int) std::floor (kept.getRight()) - 1,
                                                                    (int) std::floor (kept.getBottom()) - 1));
    }
    else if (! tintedImage.isValid() || tintedImage.getBounds() != artwork.getBounds() || tintedImage.getFormat() != artwork.getFormat())
    {
        // The new image needs no clearing, because the changed region is still the full artwork
        // here and the copy below covers it.
        tintedImage = juce::Image (artwork.getFormat(), artwork.getWidth(), artwork.getHeight(), false);
    }

    tintedArtwork = artwork.getPixelData();
    tintedArea = area;
    tintedColour = colour;
    // The image is redrawn in place, so its pixel data can stay the same object; the counter is
    // what reveals new content.
    ++tintRevision;

    juce::Graphics g (tintedImage);
    g.reduceClipRegion (changed);
    g.drawImageAt (artwork, 0, 0);
    if (! area.isEmpty())
    {
        g.setColour (colour);
        g.fillRect (area);
    }
    return tintedImage;
}

juce::Image ScreenBackground::render (juce::Rectangle<int> size, juce::Rectangle<float> plot, float scale)
{
    // At least one pixel each way, so that an empty size still yields a valid image that can be
    // cached.
    const auto width = std::max (1, juce::roundToInt ((float) size.getWidth() * scale));
    const auto height = std::max (1, juce::roundToInt ((float) size.getHeight() * scale));
    // Opaque artwork: without an alpha channel a frame copies it instead of blending it.
    juce::Image result (juce::Image::RGB, width, height, true);
    juce::Graphics g (result);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto bounds = size.withZeroOrigin().toFloat();
    paintBackdrop (g, bounds);
    paintFrequencyGrid (g, bounds, plot);
    // Must follow the frequency grid: it sets no font itself and draws its labels in the one left
    // set there.
    paintLevelGrid (g, bounds, plot);
    return result;
}

void ScreenBackground::paintBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (screenBlack);
    g.fillRect (bounds);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (bounds.getSmallestIntegerContainer());
        const auto centre = juce::Point<float> (bounds.getX() - 0.25f * bounds.getWidth(), bounds.getY() + 1.9f * bounds.getHeight());
        const auto turn = juce::AffineTransform::rotation (-0.12f).translated (centre);
        auto size = 300.0f;
        // The ring number drives opacity, stroke width and spacing, so the pattern looks irregular
        // yet is identical on every render. Ring 0 has size 300 and stroke 3, ring 1 size 309 and
        // stroke 9, ring 2 size 332. Each step adds at least 9, which ends the loop.
        for (int e = 0; size < 2200.0f; ++e)
        {
            juce::Path ring;
            ring.addEllipse (-1.5f * size, -size, 3.0f * size, 2.0f * size);
            g.setColour (ringInk.withAlpha (std::abs (std::sin (1.7f * (float) e)) * 0.014f + 0.008f));
            g.strokePath (ring, juce::PathStrokeType ((float) ((13 * e) % 7) + 3.0f), turn);
            size += (float) ((37 * e) % 23) + 9.0f;
        }
    }

    // Darkest at the centre and clear at the distance of the top left corner, so the rings fade
    // towards the middle.
    g.setGradientFill (juce::ColourGradient (screenBlack.withAlpha (0.7f),
                                             { bounds.getCentreX(), bounds.getY() + 0.45f * bounds.getHeight() },
                                             screenBlack.withAlpha (0.0f),
                                             bounds.getTopLeft(),
                                             true));
    g.fillRect (bounds);
}

void ScreenBackground::paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> plot)
{
    static constexpr float frequencies[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    static const char* const labels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };

    ScreenGeometry axis;
    axis.plot = plot;
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    g.setFont (velor::skinFont (12.0f, 2));

    for (size_t i = 0; i < std::size (frequencies); ++i)
    {
        const auto f = frequencies[i];
        const auto lineX = (float) juce::roundToInt (axis.xForFrequency (f)) + 0.5f;
        if (f > ScreenGeometry::minHz && f < ScreenGeometry::maxHz)
        {
            g.setColour (gridInk.withAlpha (0.08f));
            drawDotted (g, { lineX, plot.getY() + 4.0f, lineX, plot.getBottom() });
        }

        // The box is centred on its line but kept inside the display: at width 800 its left edge
        // stops at 738. The inner maximum keeps the upper limit from falling below the lower one
        // on a tiny display.
        const auto box = juce::Rectangle<float> (juce::jlimit (2.0f, std::max (0.0f, w - 64.0f) + 2.0f, lineX - 30.0f),
                                                 juce::jlimit (0.0f, std::max (0.0f, h - 16.0f), plot.getBottom() + 4.0f),
                                                 std::min (w - 4.0f, 60.0f),
                                                 std::min (h, 16.0f));
        const auto justification = f <= ScreenGeometry::minHz   ? juce::Justification::centredLeft
                                   : f >= ScreenGeometry::maxHz ? juce::Justification::centredRight
                                                                : juce::Justification::centred;
        g.setColour (gridInk.withAlpha (labelOpacity));
        velor::drawSingleLine (g, labels[i], box, justification);
    }
}

void ScreenBackground::paintLevelGrid (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<float> plot)
{
    for (const auto level : { -24, -48, -72 })
    {
        // Maps the level linearly onto the plot height, then centres the line on a whole point.
        // With a plot 430 high starting at 0, -24 lies 27 of 86 dB down, giving 135.5.
        const auto y = (float) juce::roundToInt ((topDb - (float) level) * plot.getHeight() / (topDb - floorDb) + plot.getY()) + 0.5f;
        g.setColour (gridInk.withAlpha (0.06f));
        drawDotted (g, { 34.0f, y, bounds.getRight(), y });
        g.setColour (gridInk.withAlpha (labelOpacity));
        velor::drawSingleLine (g, BandCardText::withMinusSign (juce::String (level)), { 6.0f, y - 8.0f, 40.0f, 16.0f }, juce::Justification::centredLeft);
    }
}
} // namespace fervo
