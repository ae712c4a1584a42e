#pragma once

#include "KnobPainter.h"

namespace velor
{
/** The instrument skin's knob: a dark cap on the light plate inside a ring of scale dots that
    light up along the value arc. Message thread only. */
class InstrumentKnobPainter : public KnobPainter
{
public:
    void paintDial (juce::Graphics& g, const KnobView& view) const override;
    void paintText (juce::Graphics& g, const KnobView& view) const override;
};
} // namespace velor
