#pragma once

#include "KnobPainter.h"

namespace velor
{
/** The black skin's knob: a short brushed-metal cylinder with a grip bar across its face over a
    cached drop shadow, an engraved label and a glass readout well. Message thread only. */
class BlackKnobPainter : public KnobPainter
{
public:
    void paintDial (juce::Graphics& g, const KnobView& view) const override;
    void paintText (juce::Graphics& g, const KnobView& view) const override;
    int valueFieldWidth (const juce::String& valueText) const override;
};
} // namespace velor
