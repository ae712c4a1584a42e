#pragma once

#include "KnobView.h"

namespace velor
{
/** Paints a knob in one skin from a KnobView; the knob picks the painter of the current skin and
    keeps all behaviour to itself. Painters hold no state. Message thread only. */
class KnobPainter
{
public:
    virtual ~KnobPainter() = default;

    /** The dial; the knob wraps it in a transparency layer while disabled. */
    virtual void paintDial (juce::Graphics& g, const KnobView& view) const = 0;
    /** The label and the value text. */
    virtual void paintText (juce::Graphics& g, const KnobView& view) const = 0;
    /** The width of a value field that shows `valueText` whole; 0 where the skin draws the value
        without a field of its own. */
    virtual int valueFieldWidth (const juce::String&) const { return 0; }

protected:
    /** The point `distance` away from `centre` at `angle`, clockwise from straight up. */
    static juce::Point<float> along (juce::Point<float> centre, float angle, float distance);

    /** The label and value as plain text in the skin's fonts, the label in label case. */
    static void paintPlainText (juce::Graphics& g, const KnobView& view, float labelSize, float valueSize);
};
} // namespace velor
