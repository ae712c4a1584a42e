/*
 * Condenses the measurements into short texts, one function per figure, so that all of them fit
 * one table of labels and functions. rows runs this table over every processor, and describe sets
 * the result out in columns for a terminal or log. A figure whose data is empty gives a dash or a
 * phrase in its place, so that the values stay in step with the processors. The sweeps are read
 * from front to back and must start at their lowest level.
 */
#include "MeasurementSummary.h"

namespace velor::render
{
namespace
{
// In characters. Padding does not cut, so a longer label pushes its value to the right.
constexpr int labelWidth = 27;

juce::String number (double value, int decimals)
{
    // Whole numbers go through an integer, since juce::String with 0 decimals does not round but
    // prints as many as it needs. Adding 0.0 drops the sign of a negative zero.
    return decimals == 0 ? juce::String (juce::roundToInt (value)) : juce::String (value + 0.0, decimals);
}

juce::String signedNumber (double value, int decimals)
{
    const auto text = number (value, decimals);
    // Looks at the rounded text as well as the value, so that 0.004 with two decimals reads "0.00"
    // and not "+0.00".
    return (value > 0.0 && text.getDoubleValue() != 0.0 ? "+" : "") + text;
}

juce::String latencyText (int samples, double sampleRate)
{
    // For example, 64 samples at 48000 Hz read "64 samples (1.33 ms)".
    return juce::String (samples) + " samples (" + number (1000.0 * samples / sampleRate, 2) + " ms)";
}

using Figure = std::function<juce::String (const Measurements&)>;

// A figure receives only the measurements, so the sample rate is bound into the function
// beforehand.
Figure reported (double sampleRate)
{
    return [sampleRate] (const Measurements& m)
    { return latencyText (m.reportedLatency, sampleRate); };
}

juce::String found (const Measurements& m)
{
    // The found latency already includes the reported one, so the difference is the delay left
    // over: 70 found against 64 reported reads "70 samples: 6 more".
    const auto difference = m.foundLatency - m.reportedLatency;
    return juce::String (m.foundLatency) + " samples: "
           + (difference == 0 ? juce::String ("they agree") : juce::String (std::abs (difference)) + (difference > 0 ? " more" : " fewer"));
}

juce::String speed (const Measurements& m)
{
    if (! m.realTimeFactor)
        return "not timed";
    // One decimal matters for slow processors only: 8.37 reads "8.4x", 42.3 reads "42x".
    return number (*m.realTimeFactor, *m.realTimeFactor < 10.0 ? 1 : 0) + "x real time";
}

juce::String smallSignalGain (const Measurements& m)
{
    // The gain at the first point, which stands for small signals as the sweep starts at its
    // lowest level. compressionPoint measures from the same point.
    return m.compression.empty() ? juce::String ("-") : signedNumber (m.compression.front().y - m.compression.front().x, 2) + " dB";
}

juce::String compression (const Measurements& m)
{
    const auto point = MeasurementSummary::compressionPoint (m.compression);
    if (point)
        return "from " + signedNumber (*point, 0) + " dBFS";
    // Without compression the last level is named, to show how far the sweep looked.
    return m.compression.empty() ? juce::String ("-") : "none up to " + signedNumber (m.compression.back().x, 0) + " dBFS";
}

juce::String thd (const Measurements& m)
{
    juce::StringArray parts;
    // Picks the -6 dBFS level at each test frequency. The tolerance allows for levels that were
    // computed and miss -6 by a rounding error; a frequency not measured there adds nothing.
    for (const auto& harmonics : m.harmonics)
        for (const auto& level : harmonics.levels)
            if (std::abs (level.inputDbfs + 6.0) < 1.0e-6)
                parts.add (number (level.thdDb, 1) + " dB (" + MeasurementSummary::frequencyText (harmonics.frequency) + ")");
    return parts.isEmpty() ? juce::String ("-") : parts.joinIntoString (", ");
}

juce::String worstAlias (const Measurements& m)
{
    if (m.aliasing.empty())
        return "-";
    // The lowest signal-to-alias ratio is the worst. Of equal ones the first in the list is named.
    const auto worst = *std::min_element (m.aliasing.begin(), m.aliasing.end(), [] (const auto& a, const auto& b)
                                          { return a.y < b.y; });
    return number (worst.y, 1) + " dB at " + MeasurementSummary::frequencyText (worst.x);
}

Figure response (size_t index)
{
    return [index] (const Measurements& m)
    {
        // Covers both a level that was not measured and one without points, since the lookup below
        // needs at least one.
        if (index >= m.responses.size() || m.responses[index].points.empty())
            return juce::String ("-");
        const auto& points = m.responses[index].points;
        const auto [low, high] = std::minmax_element (points.begin(), points.end(), [] (const auto& a, const auto& b)
                                                      { return a.y < b.y; });
        return signedNumber (low->y, 2) + " to " + signedNumber (high->y, 2) + " dB";
    };
}

juce::String intermodulation (const Measurements& m)
{
    juce::StringArray parts;
    // Keeps the order of the levels, because the row's label lists them in that order.
    for (const auto& result : m.intermodulation)
        parts.add (MeasurementSummary::percentText (result.imdPercent));
    return parts.isEmpty() ? juce::String ("-") : parts.joinIntoString (", ");
}
} // namespace

juce::String MeasurementSummary::frequencyText (double hz)
{
    if (hz < 1000.0)
        return number (hz, 0) + " Hz";
    const auto kilohertz = number (hz / 1000.0, 1);
    // Drops an empty decimal: 1000 Hz reads "1 kHz", while 11300 Hz keeps "11.3 kHz".
    return (kilohertz.endsWith (".0") ? kilohertz.dropLastCharacters (2) : kilohertz) + " kHz";
}

juce::String MeasurementSummary::percentText (double percent)
{
    // Below 0.005 two decimals would round to "0.00 %" and look like no distortion at all.
    return percent < 0.005 ? juce::String ("under 0.01 %") : number (percent, 2) + " %";
}

std::optional<double> MeasurementSummary::compressionPoint (const std::vector<Measurements::Point>& compression)
{
    // A first point of -60 in and -54 out sets the gain at 6 dB; at -12 in and -7 out it is 5 dB,
    // so -12 is returned. The answer is a measured level, not interpolated. An empty list skips
    // the loop, so front is not read.
    for (const auto& point : compression)
        if ((compression.front().y - compression.front().x) - (point.y - point.x) >= 1.0)
            return point.x;
    return std::nullopt;
}

std::vector<MeasurementSummary::Row> MeasurementSummary::rows (const SheetContents& sheet)
{
    if (sheet.processors.empty())
        return {};
    // Labels quote the first processor's levels, which is why an empty sheet returns early and why
    // all processors must share them.
    const auto& first = sheet.processors.front().measurements;
    const auto responseLabel = [&first] (size_t index)
    { return "Response at " + (index < first.responses.size() ? signedNumber (first.responses[index].levelDbfs, 0) : juce::String ("-")) + " dBFS"; };
    juce::StringArray imdLevels;
    for (const auto& result : first.intermodulation)
        imdLevels.add (signedNumber (result.levelDbfs, 0));

    // The order here is the order on the sheet and in the text.
    const std::pair<juce::String, Figure> figures[] {
        { "Reported latency", reported (sheet.sampleRate) },
        { "Found latency", found },
        { "Real-time factor", speed },
        { "Small-signal gain", smallSignalGain },
        { "1 dB compression", compression },
        { "THD at -6 dBFS", thd },
        { "Worst alias ratio", worstAlias },
        { responseLabel (0), response (0) },
        { responseLabel (1), response (1) },
        { "SMPTE IMD at " + imdLevels.joinIntoString (", ") + " dBFS", intermodulation },
    };

    std::vector<Row> result;
    for (const auto& [label, figure] : figures)
    {
        Row row { label, {} };
        // Adds one value per processor without exception. describe and the sheet use a value's
        // index to find its processor.
        for (const auto& processor : sheet.processors)
            row.values.add (figure (processor.measurements));
        result.push_back (row);
    }
    return result;
}

juce::String MeasurementSummary::describe (const SheetContents& sheet)
{
    auto nameWidth = 0;
    for (const auto& processor : sheet.processors)
        nameWidth = juce::jmax (nameWidth, processor.label.length() + 2);
    const auto several = sheet.processors.size() > 1;

    juce::String text;
    for (const auto& row : rows (sheet))
        for (int i = 0; i < row.values.size(); ++i)
            text << (i == 0 ? row.label : juce::String()).paddedRight (' ', labelWidth)
                 << (several ? sheet.processors[(size_t) i].label.paddedRight (' ', nameWidth) : juce::String()) << row.values[i] << "\n";
    return text;
}
} // namespace velor::render
