#pragma once

#include "Measurements.h"

#include <juce_graphics/juce_graphics.h>

namespace velor::render
{
/** Draws the measurement sheet as one picture: a header naming the setting, the processors and
    the conditions, then a titled chart per measurement with every processor in its own colour.
    Uses JUCE's software renderer, so it needs no display. */
class MeasurementSheet
{
public:
    static constexpr int width = 1600, height = 2130;

    static juce::Image render (const SheetContents& sheet);
};
} // namespace velor::render
