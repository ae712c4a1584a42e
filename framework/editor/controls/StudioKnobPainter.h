#pragma once

#include "KnobPainter.h"

namespace velor
{
/** The studio skin's knob: a glowing accent arc on a dark track around a raised cap with a
    pointer and a value dot. Message thread only. */
class StudioKnobPainter : public KnobPainter
{
public:
    void paintDial (juce::Graphics& g, const KnobView& view) const override;
    void paintText (juce::Graphics& g, const KnobView& view) const override;
};
} // namespace velor
