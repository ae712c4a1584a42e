/*
 * Supplies the geometry and plain-text drawing that skin painters share, taking colours from the
 * current theme and everything else from the KnobView.
 */
#include "KnobPainter.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"

namespace velor
{
juce::Point<float> KnobPainter::along (juce::Point<float> centre, float angle, float distance)
{
    // Screen y grows downwards, so the cosine is subtracted: angle 0 lands straight above the
    // centre, half pi to its right.
    return { centre.x + distance * std::sin (angle), centre.y - distance * std::cos (angle) };
}

void KnobPainter::paintPlainText (juce::Graphics& g, const KnobView& view, float labelSize, float valueSize)
{
    const auto& t = theme();

    g.setFont (skinFont (labelSize, 1));
    // Full hover or drag light moves the label halfway to the text colour.
    g.setColour (view.enabled ? t.textDim.interpolatedWith (t.text, juce::jmax (view.hover, view.dragLight) * 0.5f) : t.textFaint);
    drawFittedText (g, labelCase (view.label), view.labelArea.toFloat(), juce::Justification::centred, 1, 0.75f);

    if (! view.textEntryOpen)
    {
        g.setFont (valueFont (valueSize, 2));
        g.setColour (view.enabled ? t.text : t.textFaint);
        drawFittedText (g, view.valueText, view.valueArea.toFloat(), juce::Justification::centred, 1, 0.8f);
    }
}
} // namespace velor
