/*
 * Draws the dial as layers from back to front around a centre and radius rounded to device pixels,
 * then the label and value in a separate pass. Most sizes follow from the face radius and the
 * value's angle, so the proportions hold as the dial shrinks. The order of the fills matters,
 * because later ones cover the edges of earlier ones. Drawing and width measurement split number
 * and unit the same way, which keeps the measured field in step with the text.
 */
#include "BlackKnobPainter.h"

#include "KnobTravel.h"
#include "framework/quarn/base/Painters.h"
#include "framework/quarn/base/ShadowCache.h"

namespace velor
{
namespace
{
constexpr auto readoutSize = 13.0f;

/** "+16.0 dB" as the number "+16.0" and the unit "dB", drawn in fonts of their own. */
std::pair<juce::String, juce::String> splitUnit (const juce::String& text)
{
    // Only the first space counts, and only when no digit follows it: "1 : 4" stays whole with an
    // empty unit, as does a text without a space.
    const auto space = text.indexOfChar (' ');
    if (space >= 0 && ! text.substring (space + 1).containsAnyOf ("0123456789"))
        return { text.substring (0, space), text.substring (space + 1) };
    return { text, {} };
}
} // namespace

void BlackKnobPainter::paintDial (juce::Graphics& g, const KnobView& view) const
{
    if (view.dialArea.getWidth() <= 0.0f)
        return;

    // Coordinates are rounded in device pixels and scaled back: at a scale of 1.5, 10.3 becomes
    // 15.45, then 15, then 10.0. The floor of 0.5 keeps the divisions by s away from zero.
    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.5f);
    const auto snap = [s] (float v)
    { return std::round (s * v) / s; };
    const auto cx = snap (view.dialArea.getCentreX());
    const auto cy = snap (view.dialArea.getCentreY() - 1.0f);
    // The divisor 1.45 leaves room for the dots around the face. A dial 64 wide at scale 1 gives
    // 22.07, rounded to 22; the large dots then reach 1.37 * 22 + 1.8 = 31.94 from their centre,
    // just inside the half width of 32.
    const auto R = juce::jmax (std::round (s * view.dialArea.getWidth() / 2.0f / 1.45f), 1.0f) / s;
    const auto v = juce::jlimit (0.0f, 1.0f, view.value);
    const auto a = juce::degreesToRadians (KnobTravel::degrees * v + KnobTravel::startDegrees);
    const auto sinA = std::sin (a), cosA = std::cos (a);
    const auto h = juce::jmax (0.16f * R, 3.0f);
    const auto B = 0.36f * R;
    const auto hv = view.hover;

    for (int i = 0; i <= 10; ++i)
    {
        const auto major = i == 0 || i == 5 || i == 10;
        const auto size = major ? 3.6f : 2.2f;
        const auto angle = juce::degreesToRadians ((float) i * (KnobTravel::degrees / 10.0f) + KnobTravel::startDegrees);
        g.setColour (juce::Colour (0xFFEEEEF2).withAlpha (major ? 0.85f : 0.38f));
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (along ({ cx, cy + h / 2.0f }, angle, 1.37f * R)));
    }

    juce::Path castShadow;
    castShadow.addEllipse (juce::Rectangle<float> (2.1f * R, 1.9f * R).withCentre ({ cx + 0.22f * R, cy + 0.42f * R + h }));
    quarn::drawShadow (g, castShadow, juce::Colours::black.withAlpha (0.7f), juce::jmax (2, juce::roundToInt (0.4f * R)), {}, "knob");

    // Three discs, each smaller and darker than the one before, add up to a soft contact shadow
    // just outside the body.
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillEllipse (cx - R - 1.4f, cy - R + h - 0.6f, 2.0f * R + 3.6f, 2.0f * R + 3.6f);
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.fillEllipse (cx - R - 0.6f, cy - R + h - 0.1f, 2.0f * R + 2.0f, 2.0f * R + 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (cx - R, cy - R + h + 0.3f, 2.0f * R + 0.6f, 2.0f * R + 0.6f);

    // The side is a disc lowered by h plus a rectangle joining it to the face's widest line. The
    // face drawn afterwards hides the upper part, leaving a crescent h high at the bottom.
    const auto base = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre ({ cx, cy + h });
    juce::ColourGradient side (juce::Colour (0xFFD8D8DC), cx - R, 0.0f, juce::Colour (0xFF3E3E44), cx + R, 0.0f, false);
    side.addColour (0.3, juce::Colour (0xFFA4A4AA));
    side.addColour (0.75, juce::Colour (0xFF5E5E64));
    g.setGradientFill (side);
    g.fillEllipse (base);
    g.fillRect (cx - R, cy, 2.0f * R, h);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, cy, juce::Colour (10, 10, 14).withAlpha (0.45f), 0.0f, cy + h + R, false));
    g.fillEllipse (base);

    const auto faceBounds = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre ({ cx, cy });
    juce::Path face;
    face.addEllipse (faceBounds);
    {
        const juce::Point<float> centre (cx - 0.35f * R, cy - 0.4f * R);
        juce::ColourGradient gradient (juce::Colour (0xFFFBFBFC), centre, juce::Colour (0xFFC2C2C8), centre.translated (centre.getDistanceFrom ({ cx + 0.7f * R, cy + 0.7f * R }), 0.0f), true);
        gradient.addColour (0.6, juce::Colour (0xFFE4E4E8));
        g.setGradientFill (gradient);
        g.fillPath (face);
    }

    const juce::Point<float> across (cosA, sinA);
    juce::Path bar;
    // The bar is twice as long as the face is wide, so at every angle its ends are cut by the
    // face's edge and never show.
    bar.addRectangle (-B, -2.0f * R, 2.0f * B, 4.0f * R);
    bar.applyTransform (juce::AffineTransform::rotation (a).translated (cx, cy));
    {
        // The clip only narrows inside this scope, first to the face and then to the bar. Whatever
        // shades the face beside the bar must therefore be drawn before the second clip.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (face);
        // Each pass fades from one edge of the bar out to half the radius. A linear gradient holds
        // its end colours beyond both points, so a pass also tints the far side of the face
        // evenly; the opaque sheen covers the middle.
        for (const auto sigma : { 1.0f, -1.0f })
        {
            const juce::Point<float> from (cx + sigma * B * across.x, cy + sigma * B * across.y);
            const juce::Point<float> to (cx + 0.5f * sigma * R * across.x, cy + 0.5f * sigma * R * across.y);
            g.setGradientFill (juce::ColourGradient (juce::Colour (54, 54, 64).withAlpha (0.28f), from, juce::Colour (44, 44, 54).withAlpha (0.0f), to, false));
            g.fillRect (faceBounds);
        }
        g.setColour (juce::Colour (36, 36, 44).withAlpha (0.45f));
        g.fillPath (bar, juce::AffineTransform::translation (1.2f, 2.0f));

        g.reduceClipRegion (bar);
        {
            const juce::Point<float> centre (cx - 0.4f * R, cy - 0.45f * R);
            juce::ColourGradient sheen (juce::Colours::white, centre, juce::Colour (0xFFC6C6CC), centre.translated (centre.getDistanceFrom ({ cx + 0.8f * R, cy + 0.8f * R }), 0.0f), true);
            sheen.addColour (0.45, juce::Colour (0xFFF1F1F4));
            g.setGradientFill (sheen);
            g.fillRect (faceBounds);
        }
        {
            juce::ColourGradient brushed (juce::Colours::transparentWhite, cx - R, cy - R, juce::Colours::transparentWhite, cx + R, cy + R, false);
            brushed.addColour (0.35, juce::Colour (0xFFD9D9DF).withAlpha (0.3f));
            brushed.addColour (0.55, juce::Colours::transparentWhite);
            brushed.addColour (0.8, juce::Colour (0xFFD2D4DA).withAlpha (0.26f));
            g.setGradientFill (brushed);
            g.fillRect (faceBounds);
        }
        {
            const juce::Point<float> centre (cx - 0.3f * R, cy - 0.4f * R);
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.95f), centre, juce::Colours::transparentWhite, centre.translated (0.55f * R, 0.0f), true));
            g.fillRect (faceBounds);
        }
    }

    // Half the length of a chord at distance B from the centre, so the edge lines end on the rim:
    // with R = 22, B is 7.92 and L about 20.5.
    const auto L = std::sqrt (juce::jmax (R * R - B * B, 0.0f));
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    for (const auto sigma : { 1.0f, -1.0f })
    {
        const juce::Point<float> q (cx + sigma * B * cosA, cy + sigma * B * sinA);
        g.drawLine (q.x + L * sinA, q.y - L * cosA, q.x - L * sinA, q.y + L * cosA, 1.0f);
    }

    g.setColour (juce::Colour (40, 40, 48).withAlpha (0.45f + 0.15f * hv));
    g.drawEllipse (cx - R + 0.5f, cy - R + 0.5f, juce::jmax (0.0f, 2.0f * R - 1.0f), juce::jmax (0.0f, 2.0f * R - 1.0f), 1.0f);

    const auto w = juce::jmax (0.11f * R, 2.4f);
    const juce::Point<float> centre (cx, cy);
    juce::Path pointer;
    pointer.startNewSubPath (along (centre, a, 0.14f * R));
    pointer.lineTo (along (centre, a, R - 2.6f));
    g.setColour (juce::Colour (20, 20, 26).withAlpha (0.25f));
    g.strokePath (pointer, juce::PathStrokeType (w + 1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xFF0C0C0E));
    g.strokePath (pointer, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // Moves the highlight sideways to just beyond the pointer's stroke, on its left when it points
    // straight up.
    const auto shift = -across * (0.5f * w + 0.9f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawLine ({ along (centre, a, 0.16f * R) + shift, along (centre, a, R - 3.6f) + shift }, 0.7f);

    if (view.focused)
    {
        // The focus ring uses the unrounded radius and centre, and lies 3.5 outside that radius.
        const auto rPrime = view.dialArea.getWidth() / 2.0f / 1.45f;
        g.setColour (juce::Colour (0xFFEEEEF1).withAlpha (0.7f));
        g.drawEllipse (juce::Rectangle<float> (2.0f * rPrime + 7.0f, 2.0f * rPrime + 7.0f).withCentre ({ view.dialArea.getCentreX(), view.dialArea.getCentreY() - 1.0f }), 1.2f);
    }
}

void BlackKnobPainter::paintText (juce::Graphics& g, const KnobView& view) const
{
    // Knob::paint fades only the dial of a disabled knob, so the text has to dim itself here.
    const auto enabled = view.enabled;
    quarn::drawEngravedLabel (g, view.label, view.labelArea.toFloat().getCentreX(), (float) view.labelArea.getBottom() - 4.0f, 11.5f, enabled ? 0.92f : 0.5f, (float) view.bounds.getWidth() - 10.0f);

    quarn::drawWell (g, view.valueArea.toFloat(), quarn::Finish::Black);
    // The well stays visible behind the open editor. Knob::describe leaves the value text empty in
    // that state, so there is nothing more to draw.
    if (view.textEntryOpen)
        return;

    const auto [number, unit] = splitUnit (view.valueText);
    quarn::drawReadout (g, view.valueArea.toFloat(), number, readoutSize, unit, enabled ? 1.0f : 0.5f, false, juce::Colour (0xFFF4F4F7));
}

// Must use the same split and font size as paintText; otherwise the field Knob lays out from this
// width would not fit the text drawn in it.
int BlackKnobPainter::valueFieldWidth (const juce::String& valueText) const
{
    // The well's rim and a little air on either side of the text.
    const auto [number, unit] = splitUnit (valueText);
    return (int) std::ceil (quarn::readoutWidth (number, readoutSize, unit)) + 8;
}
} // namespace velor
