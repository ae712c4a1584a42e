/*
 * Draws the dial as eleven scale dots around a shaded round cap with a pointer and an optional
 * focus ring. It keeps no state: position, hover and drag light arrive in the KnobView, and
 * colours come from the theme. The layers are painted back to front, so their order matters.
 */
#include "InstrumentKnobPainter.h"

#include "KnobTravel.h"
#include "framework/editor/base/Theme.h"

namespace velor
{
void InstrumentKnobPainter::paintDial (juce::Graphics& g, const KnobView& view) const
{
    const auto& t = theme();
    const auto c = view.dialArea.getCentre();
    const auto r = view.dialArea.getWidth() / 2.0f;
    if (r <= 0.0f)
        return;

    // Sorting the ends lets the arc run to either side of its start: arcStart 0.5 with value 0.3
    // lights 0.3 to 0.5.
    const auto arcLow = juce::jmin (view.arcStart, view.value), arcHigh = juce::jmax (view.arcStart, view.value);
    const auto lit = juce::jmax (view.hover, view.dragLight);
    for (int i = 0; i <= 10; ++i)
    {
        const auto p = (float) i * 0.1f;
        const auto major = i == 0 || i == 5 || i == 10;
        const auto size = major ? juce::jmax (3.4f, 0.068f * r) : juce::jmax (2.6f, 0.05f * r);
        // Distance from the dot to the arc, zero inside it. Brightness fades over 0.05 of travel:
        // with an arc from 0 to 0.47, the dot at 0.5 is 0.03 outside and gets closeness 0.4, while
        // the dot at 0.4 gets 1.
        const auto outside = juce::jmax (0.0f, arcLow - p, p - arcHigh);
        const auto closeness = juce::jlimit (0.0f, 1.0f, 1.0f - outside / 0.05f);
        const auto colour = t.textGhost.interpolatedWith (t.textDim, 0.18f + 0.22f * lit).interpolatedWith (t.text, closeness);
        g.setColour (colour);
        // The centre is pulled in by half the dot size plus 0.5 px, so large and small dots share
        // one outer edge within the dial.
        g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (along (c, KnobTravel::angle (p), r - size / 2.0f - 0.5f)));
    }

    const auto R = 0.75f * r;
    const auto body = t.text.brighter (0.03f).interpolatedWith (t.textDim, 0.08f * view.hover);
    // Shadow offset: hovering lifts the cap and dragging presses it down. With r = 35, R is 26.25
    // and the base is 1.575; full hover gives about 2.05, hover and drag together about 1.34.
    const auto o = (0.3f * view.hover + 1.0f - 0.45f * view.dragLight) * juce::jmax (1.5f, 0.06f * R);
    const auto circle = juce::Rectangle<float> (2.0f * R, 2.0f * R).withCentre (c);

    g.setColour (juce::Colours::black.withAlpha (0.07f));
    g.fillEllipse (c.x - R - 1.5f, c.y - R - 1.5f + 1.8f * o, 2.0f * R + 3.0f, 2.0f * R + 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.17f));
    g.fillEllipse (circle.translated (0.0f, o));
    g.setGradientFill (juce::ColourGradient (body.interpolatedWith (juce::Colours::white, 0.07f), 0.0f, circle.getY(), body.darker (0.08f), 0.0f, circle.getBottom(), false));
    g.fillEllipse (circle);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, circle.getY(), juce::Colours::transparentWhite, 0.0f, c.y, false));
    g.drawEllipse (circle.reduced (0.75f), 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, c.y, juce::Colours::black.withAlpha (0.22f), 0.0f, circle.getBottom(), false));
    g.drawEllipse (circle.reduced (0.5f), 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawEllipse (circle.reduced (0.15f * R), 1.0f);

    const auto pointerWidth = juce::jmax (2.5f, 0.095f * R);
    g.setColour (t.panelRaised);
    juce::Path pointer;
    pointer.startNewSubPath (along (c, view.angle, 0.3f * R));
    // The line stops short of the rim because the rounded end adds half the pointer width.
    pointer.lineTo (along (c, view.angle, R - 0.85f * pointerWidth));
    g.strokePath (pointer, juce::PathStrokeType (pointerWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (view.focused)
    {
        g.setColour (t.text);
        g.drawEllipse (circle.expanded (4.5f), 2.0f);
    }
}

void InstrumentKnobPainter::paintText (juce::Graphics& g, const KnobView& view) const
{
    paintPlainText (g, view, 12.5f, 13.5f);
}
} // namespace velor
