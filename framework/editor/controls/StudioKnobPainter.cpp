/*
 * Draws the studio dial from back to front: shadow, track, glow and value arc, cap, pointer, dot
 * and focus ring. The dial area gives the radius the parts scale with. The view's angle places the
 * pointer, the dot and one end of the arc, so the three agree.
 */
#include "StudioKnobPainter.h"

#include "KnobTravel.h"
#include "framework/editor/base/Theme.h"

namespace velor
{
void StudioKnobPainter::paintDial (juce::Graphics& g, const KnobView& view) const
{
    const auto& t = theme();
    const auto c = view.dialArea.getCentre();
    const auto r = view.dialArea.getWidth() / 2.0f;
    if (r <= 0.0f)
        return;

    // The gradient is fully transparent 0.93 r from its centre, inside the ellipse of radius 1.1
    // r, so the shadow ends without a visible edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), c.x, c.y + 0.12f * r, juce::Colours::transparentBlack, c.x, c.y + 1.05f * r, true));
    g.fillEllipse (juce::Rectangle<float> (2.2f * r, 2.2f * r).withCentre (c.translated (0.0f, 0.1f * r)));

    const auto trackWidth = juce::jmax (2.5f, 0.095f * r);
    const auto arcRadius = 0.86f * r;
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0.0f, KnobTravel::startRadians, KnobTravel::startRadians + KnobTravel::radians, true);
    g.setColour (juce::Colours::white.withAlpha (0.06f + 0.03f * view.hover));
    g.strokePath (track, stroke);

    const auto angle = view.angle;
    const auto originAngle = KnobTravel::angle (view.arcStart);
    // A value at the origin has no arc; the rounded line ends could otherwise leave a spot of
    // light there.
    if (std::abs (angle - originAngle) > 0.001f)
    {
        juce::Path arc;
        // The value can lie on either side of the origin, so the smaller angle goes first: a
        // bipolar value of 0.25 gives an arc from -67.5 degrees to 0.
        arc.addCentredArc (c.x, c.y, arcRadius, arcRadius, 0.0f, juce::jmin (originAngle, angle), juce::jmax (originAngle, angle), true);
        const juce::ColourGradient gradient (t.accent.secondary, c.x - r, c.y + r, t.accent.primary, c.x + r, c.y - r, false);
        const auto glow = (0.1f + 0.1f * view.hover + 0.15f * view.dragLight);
        // The glow is built from wide and faint to narrow and stronger: 3.7 track widths at a
        // third of its opacity, 2.8 at half, 1.9 at the whole.
        for (int n = 3; n >= 1; --n)
        {
            g.setGradientFill (gradient);
            g.setOpacity (glow / (float) n);
            g.strokePath (arc, juce::PathStrokeType ((0.9f * (float) n + 1.0f) * trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        g.setGradientFill (gradient);
        g.setOpacity (1.0f);
        g.strokePath (arc, stroke);
    }

    const auto C = 0.64f * r;
    const auto cap = juce::Rectangle<float> (2.0f * C, 2.0f * C).withCentre (c);
    g.setGradientFill (juce::ColourGradient (t.controlHover.brighter (0.05f + 0.1f * view.hover), 0.0f, cap.getY(), t.bgTop, 0.0f, cap.getBottom(), false));
    g.fillEllipse (cap);
    // The rim light fades out at the height of the centre, so just the upper half of the cap gets
    // a bright edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, cap.getY(), juce::Colours::transparentWhite, 0.0f, c.y, false));
    g.drawEllipse (cap.reduced (0.5f), 1.0f);

    g.setColour (t.text.withAlpha (0.92f));
    g.drawLine ({ along (c, angle, 0.38f * C), along (c, angle, 0.82f * C) }, juce::jmax (2.0f, 0.07f * r));

    const auto dot = along (c, angle, arcRadius);
    g.setColour (t.accent.primary.withAlpha (0.25f + 0.25f * view.dragLight));
    g.fillEllipse (juce::Rectangle<float> (2.48f * trackWidth, 2.48f * trackWidth).withCentre (dot));
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.fillEllipse (juce::Rectangle<float> (1.24f * trackWidth, 1.24f * trackWidth).withCentre (dot));

    if (view.focused)
    {
        g.setColour (t.accent.primary.withAlpha (0.8f));
        g.drawEllipse (cap.expanded (4.0f), 1.5f);
    }
}

void StudioKnobPainter::paintText (juce::Graphics& g, const KnobView& view) const
{
    paintPlainText (g, view, 12.0f, 13.0f);
}
} // namespace velor
