#pragma once

#include "Measurements.h"

namespace velor::render
{
/** The key figures of a measurement sheet, short enough for a line each: the renderer prints them
    and the sheet shows them beside the latency. */
class MeasurementSummary
{
public:
    struct Row
    {
        juce::String label;
        /** One value per processor, in the sheet's order. */
        juce::StringArray values;
    };

    static std::vector<Row> rows (const SheetContents& sheet);

    /** The rows as text, with several processors a line per processor and row. */
    static juce::String describe (const SheetContents& sheet);

    /** "100 Hz", "1 kHz", "11.3 kHz". */
    static juce::String frequencyText (double hz);

    /** "37.10 %", or "under 0.01 %". */
    static juce::String percentText (double percent);

    /** The input level (dBFS) at which the gain, output minus input level, first lies 1 dB below
        its value at the lowest level; none when it never does. */
    static std::optional<double> compressionPoint (const std::vector<Measurements::Point>& compression);
};
} // namespace velor::render
