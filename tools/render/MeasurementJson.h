#pragma once

#include "Measurements.h"

namespace velor::render
{
/** The measurement sheet's numbers as JSON: the setting, the conditions and the method of each
    measurement, then for every processor each figure the sheet plots, in named series whose
    names end in their unit ("inputDbfs", "frequencyHz"). Numbers carry four decimals at most, so
    that the same measurements always give the same text. */
class MeasurementJson
{
public:
    static juce::String write (const SheetContents& sheet);
};
} // namespace velor::render
