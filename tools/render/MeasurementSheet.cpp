/*
 * Turns one set of measurements into a single picture, cut from top to bottom: header, a first row
 * with two charts and the key figures, then three rows of two charts. A chart function gathers its
 * curves from the processors, derives its axes from them where the range depends on the data, and
 * returns a finished panel that render draws into its share of the area. A processor is known
 * throughout by its index, which picks its colour. Titles, legends and some axes are taken from
 * the first processor, so the others must be measured at the same frequencies and levels, in the
 * same order. No state outlives a call.
 */
#include "MeasurementSheet.h"

#include "AliasAnalysis.h"
#include "ChartPanel.h"
#include "MeasurementSummary.h"
#include "SpectrumPlot.h"

namespace velor::render
{
namespace
{
using Point = Measurements::Point;
using Stroke = ChartPanel::Stroke;
using Axis = ChartPanel::Axis;

// The header, the first row and three further rows add up to the picture's height: 112 + 560 + 3 *
// 486 = 2130. Change one of these and the height in the header file must follow.
constexpr float headerHeight = 112.0f, firstRowHeight = 560.0f, rowHeight = 486.0f;
const auto referenceColour = PlotStyle::labelColour.withAlpha (0.6f);
// For legend entries that explain a line style shared by several processors, and so must not carry
// one processor's colour.
const auto keyColour = PlotStyle::titleColour;

// The one source of a processor's colour, so that its curves, its legend entry and its key figures
// match.
juce::Colour colourOf (size_t processor)
{
    return SpectrumPlot::outputColour ((int) processor);
}

// Puts a plus before levels above zero; negative values bring their own minus and zero stays bare.
juce::String signedText (double value)
{
    return (value > 0.0 ? "+" : "") + juce::String (value);
}

/** A step of about `count` grid lines over `span`, of 1, 2 or 5 times a power of ten. */
double stepFor (double span, int count)
{
    // The span must be above zero for the logarithm. A span of 2 with a count of 8 gives a raw
    // step of 0.25 and a decade of 0.1; 0.1 and 0.2 are too small, so the step is 0.5.
    const auto raw = span / count;
    const auto decade = std::pow (10.0, std::floor (std::log10 (raw)));
    for (auto multiple : { 1.0, 2.0, 5.0 })
        if (decade * multiple >= raw)
            return decade * multiple;
    // Reached when the raw step lies above five decades' worth: a span of 66 with a count of 10
    // gives 6.6, and so a step of 10.
    return 10.0 * decade;
}

/** A linear axis around `values`, at least `least` wide, on whole steps. */
Axis fittedAxis (juce::String label, std::vector<double> values, double least, int gridLines)
{
    // Without values the axis is centred on zero and exactly `least` wide before it is rounded
    // outwards.
    auto low = values.empty() ? -0.5 * least : *std::min_element (values.begin(), values.end());
    auto high = values.empty() ? 0.5 * least : *std::max_element (values.begin(), values.end());
    if (high - low < least)
    {
        // Widens a flat or nearly flat set of values about its middle. This also keeps the span
        // above zero, which stepFor needs.
        const auto centre = 0.5 * (low + high);
        low = centre - 0.5 * least;
        high = centre + 0.5 * least;
    }
    const auto step = stepFor (high - low, gridLines);
    // Rounds outwards with at least a quarter of a step to spare, so no curve runs along the edge.
    // Values from -1 to 1 with a step of 0.5 give an axis from -1.5 to 1.5.
    low = step * std::floor (low / step - 0.25);
    high = step * std::ceil (high / step + 0.25);
    // Just enough decimals to tell the steps apart: one for 0.5 or 0.1, two for 0.05. The small
    // subtraction keeps a rounding error in the logarithm from adding a decimal at exact powers of
    // ten.
    const auto decimals = step >= 1.0 ? 0 : (int) std::ceil (-std::log10 (step) - 1.0e-9);
    // Adding 0.0 turns a negative zero into a plain one, so that its label has no minus. The
    // number of decimals is captured by value because the formatter outlives this function.
    return { std::move (label), low, high, ChartPanel::ticksEvery (low, high, step), false, [decimals] (double v)
             { return decimals == 0 ? juce::String (juce::roundToInt (v)) : juce::String (v + 0.0, decimals); } };
}

// Sets the flag that fittedAxis leaves false for its linear axes. The ticks may be left out, as
// the response chart does.
Axis frequencyAxis (double low, double high, std::vector<double> ticks = {})
{
    return { "Frequency (Hz)", low, high, std::move (ticks), true, PlotStyle::frequencyLabel };
}

using Curves = std::vector<ChartPanel::Curve>;

// Pools the points of all processors, so that one axis covers every curve of the chart.
std::vector<double> yValuesOf (const Curves& curves)
{
    std::vector<double> values;
    for (const auto& curve : curves)
        for (const auto& point : curve.points)
            values.push_back (point.y);
    return values;
}

// The fallback serves a chart without points, where there is no smallest element to read.
double lowestOf (const Curves& curves, double otherwise)
{
    const auto values = yValuesOf (curves);
    return values.empty() ? otherwise : *std::min_element (values.begin(), values.end());
}

// A panel needs its axes when it is made, and the axes may depend on the curves. Such charts
// therefore collect the curves first and hand them over here afterwards.
void addAll (ChartPanel& panel, const Curves& curves)
{
    for (const auto& curve : curves)
        panel.add (curve);
}

ChartPanel transferPanel (const SheetContents& sheet)
{
    // Starting at 1 keeps the output axis at full scale or wider, even for a quiet processor.
    auto peak = 1.0;
    for (const auto& processor : sheet.processors)
        for (const auto& point : processor.measurements.transfer)
            peak = juce::jmax (peak, std::abs (point.y));
    // Rounds the peak up to the next half, so that the ticks every 0.5 meet both ends: 1.2 becomes
    // 1.5. The small subtraction keeps a peak a hair above 1.0 from widening the axis to 1.5.
    const auto top = std::ceil (peak * 2.0 - 1.0e-6) / 2.0;

    ChartPanel panel ("Transfer curve",
                      sheet.methods.transfer,
                      { "Input (full scale)", -1.0, 1.0, ChartPanel::ticksEvery (-1.0, 1.0, 0.5) },
                      { "Output (full scale)", -top, top, ChartPanel::ticksEvery (-top, top, 0.5) });
    panel.add ({ referenceColour, { { -1.0, -1.0 }, { 1.0, 1.0 } }, Stroke::dashed, 1.2f });
    for (size_t i = 0; i < sheet.processors.size(); ++i)
        panel.add ({ colourOf (i), sheet.processors[i].measurements.transfer, Stroke::solid, 2.2f });
    panel.addLegend ({ "unity", referenceColour, true });
    panel.setLegendCorner (juce::Justification::bottomRight);
    return panel;
}

ChartPanel compressionPanel (const SheetContents& sheet)
{
    Curves curves;
    for (size_t i = 0; i < sheet.processors.size(); ++i)
        curves.push_back ({ colourOf (i), sheet.processors[i].measurements.compression, Stroke::solid, 2.2f });
    // The least width of 66 dB equals that of the input axis, from -60 to 6 dBFS, so a small
    // output range is not blown up.
    auto output = fittedAxis ("Output level (dBFS RMS)", yValuesOf (curves), 66.0, 10);
    // Replaces the formatter of fittedAxis to show the plus sign. A span of 66 dB or more gives
    // steps of at least 10, so no decimals are lost.
    output.format = signedText;

    ChartPanel panel ("Level and compression",
                      sheet.methods.compression,
                      { "Input level (dBFS)", -60.0, 6.0, ChartPanel::ticksEvery (-60.0, 6.0, 6.0), false, signedText },
                      output);
    panel.add ({ referenceColour, { { -60.0, -60.0 }, { 6.0, 6.0 } }, Stroke::dashed, 1.2f });
    addAll (panel, curves);
    panel.addLegend ({ "unity gain", referenceColour, true });
    panel.setLegendCorner (juce::Justification::bottomRight);
    return panel;
}

// The index picks the test frequency and must exist for every processor; the title takes the
// frequency itself from the first one.
ChartPanel harmonicsPanel (const SheetContents& sheet, size_t index)
{
    const auto frequency = sheet.processors.front().measurements.harmonics[index].frequency;
    // The level axis starts at the measurement floor, so a harmonic that reads floorDb lies on the
    // lower edge.
    ChartPanel panel ("Harmonics of " + MeasurementSummary::frequencyText (frequency) + " by level",
                      sheet.methods.harmonics,
                      { "Input level (dBFS)", -40.0, 0.0, ChartPanel::ticksEvery (-40.0, 0.0, 5.0), false, signedText },
                      { "Level against the fundamental (dB)", Measurements::floorDb, 0.0, ChartPanel::ticksEvery (Measurements::floorDb, 0.0, 20.0) });

    for (size_t i = 0; i < sheet.processors.size(); ++i)
    {
        const auto& levels = sheet.processors[i].measurements.harmonics[index].levels;
        for (int k = 2; k <= Measurements::highestHarmonic; ++k)
        {
            // Parity decides the stroke, even dashed and odd solid, while the colour stays the
            // processor's. The end label tells harmonics of the same parity apart.
            ChartPanel::Curve curve { colourOf (i), {}, k % 2 == 0 ? Stroke::dashed : Stroke::solid, 1.4f, "H" + juce::String (k) };
            // The array starts at the second harmonic, hence the offset of 2: H2 is element 0 and
            // H9 element 7, the last.
            for (const auto& level : levels)
                curve.points.push_back ({ level.inputDbfs, level.harmonicsDb[(size_t) k - 2] });
            panel.add (curve);
        }
        // The total is solid like the odd harmonics, so its width sets it apart.
        ChartPanel::Curve thd { colourOf (i), {}, Stroke::solid, 3.4f, "THD" };
        for (const auto& level : levels)
            thd.points.push_back ({ level.inputDbfs, level.thdDb });
        panel.add (thd);
    }
    panel.addLegend ({ "THD (thick), odd harmonics", keyColour, false });
    panel.addLegend ({ "even harmonics", keyColour, true });
    panel.setLegendCorner (juce::Justification::topLeft);
    return panel;
}

ChartPanel evenOverOddPanel (const SheetContents& sheet)
{
    Curves curves;
    for (size_t i = 0; i < sheet.processors.size(); ++i)
    {
        const auto& harmonics = sheet.processors[i].measurements.harmonics;
        for (size_t h = 0; h < harmonics.size(); ++h)
        {
            // The stroke tells the test frequencies apart: solid for the first, dashed for the
            // rest. The legend below repeats this rule with h > 0, and the two must change
            // together.
            ChartPanel::Curve curve { colourOf (i), {}, h == 0 ? Stroke::solid : Stroke::dashed, 2.2f };
            // A level whose even and odd harmonics all lie at the floor has no ratio. It adds no
            // point and so does not stretch the fitted axis either.
            for (const auto& level : harmonics[h].levels)
                if (level.evenOverOddDb)
                    curve.points.push_back ({ level.inputDbfs, *level.evenOverOddDb });
            curves.push_back (curve);
        }
    }

    ChartPanel panel ("Even over odd harmonics",
                      sheet.methods.evenOverOdd + "; above 0 dB the even ones lead",
                      { "Input level (dBFS)", -40.0, 0.0, ChartPanel::ticksEvery (-40.0, 0.0, 5.0), false, signedText },
                      fittedAxis ("Even over odd (dB)", yValuesOf (curves), 20.0, 8));
    addAll (panel, curves);
    const auto& first = sheet.processors.front().measurements.harmonics;
    for (size_t h = 0; h < first.size(); ++h)
        panel.addLegend ({ MeasurementSummary::frequencyText (first[h].frequency), keyColour, h > 0 });
    return panel;
}

ChartPanel aliasingPanel (const SheetContents& sheet)
{
    Curves curves;
    for (size_t i = 0; i < sheet.processors.size(); ++i)
        curves.push_back ({ colourOf (i), sheet.processors[i].measurements.aliasing, Stroke::solid, 2.2f });
    // Leaves at least 10 dB under the worst ratio, on a multiple of 20, but never goes below 0: a
    // lowest ratio of 74 dB starts the axis at 60. With no points the assumed 100 dB starts it at
    // 80.
    const auto low = juce::jmax (0.0, 20.0 * std::floor ((lowestOf (curves, 100.0) - 10.0) / 20.0));
    const auto ceiling = AliasAnalysis::floorDb;

    ChartPanel panel ("Aliasing by frequency",
                      sheet.methods.aliasing + "; " + juce::String (ceiling) + " dB is the ceiling of the method",
                      frequencyAxis (1000.0, 20000.0, { 1000.0, 2000.0, 3000.0, 5000.0, 7000.0, 10000.0, 15000.0, 20000.0 }),
                      { "Signal-to-alias ratio (dB)", low, ceiling + 10.0, ChartPanel::ticksEvery (low, ceiling + 10.0, 10.0) });
    // Marks how far the method itself can see. A curve near this line says as much about the
    // measurement as about the processor.
    panel.add ({ referenceColour, { { 1000.0, ceiling }, { 20000.0, ceiling } }, Stroke::dashed, 1.2f });
    addAll (panel, curves);
    panel.addLegend ({ "ceiling of the method", referenceColour, true });
    panel.setLegendCorner (juce::Justification::bottomLeft);
    return panel;
}

ChartPanel responsePanel (const SheetContents& sheet)
{
    Curves curves;
    for (size_t i = 0; i < sheet.processors.size(); ++i)
    {
        const auto& responses = sheet.processors[i].measurements.responses;
        for (size_t r = 0; r < responses.size(); ++r)
            curves.push_back ({ colourOf (i), responses[r].points, r == 0 ? Stroke::solid : Stroke::dashed, 2.2f });
    }

    const auto& first = sheet.processors.front().measurements.responses;
    // The axis ends at 20 kHz, or later if the first response goes further. This takes the last
    // point as the highest frequency, so the points must be in rising order.
    const auto top = first.empty() || first.front().points.empty() ? 20000.0 : first.front().points.back().x;
    ChartPanel panel ("Frequency response at two levels",
                      sheet.methods.response,
                      frequencyAxis (20.0, juce::jmax (20000.0, top)),
                      fittedAxis ("Gain (dB)", yValuesOf (curves), 2.0, 8));
    addAll (panel, curves);
    // Solid for the first level and dashed for later ones, as in the curves above.
    for (size_t r = 0; r < first.size(); ++r)
        panel.addLegend ({ signedText (first[r].levelDbfs) + " dBFS", keyColour, r > 0 });
    panel.setLegendCorner (juce::Justification::bottomLeft);
    return panel;
}

ChartPanel intermodulationPanel (const SheetContents& sheet)
{
    // The first processor needs at least one result with at least one sideband, since front and
    // back are read unchecked.
    const auto& first = sheet.processors.front().measurements.intermodulation.front().sidebands;
    // Takes the upper tone as the middle between the outermost sidebands, so they must be sorted
    // and lie evenly around it. Sidebands at 6880, 6940, 7060 and 7120 Hz give 7000 Hz.
    const auto carrier = 0.5 * (first.front().x + first.back().x);
    // Divides by the number of sidebands, not one less, because the upper tone fills a place
    // between them: in that example 240 Hz over 4 gives 60 Hz.
    const auto spacing = (first.back().x - first.front().x) / (double) first.size();

    // Each series of stems stands a little beside the line's frequency, so that none hides another.
    Curves curves;
    std::vector<PlotStyle::LegendEntry> legend;
    // Counts the stems that share a sideband, provided every processor has as many levels as the
    // first.
    const auto series = (double) (sheet.processors.size() * sheet.processors.front().measurements.intermodulation.size());
    for (size_t i = 0; i < sheet.processors.size(); ++i)
    {
        const auto& results = sheet.processors[i].measurements.intermodulation;
        for (size_t r = 0; r < results.size(); ++r)
        {
            // Numbers the series symmetrically about zero: two processors at two levels get -1.5,
            // -0.5, 0.5 and 1.5. At 60 Hz spacing and 0.15 of it per slot, the outermost stems
            // stand 13.5 Hz off the true frequency.
            const auto slot = (double) (i * results.size() + r) - 0.5 * (series - 1.0);
            // Levels of one processor share its colour; the last is opaque and the earlier ones
            // are half transparent.
            ChartPanel::Curve stems { colourOf (i).withAlpha (r + 1 == results.size() ? 1.0f : 0.5f), {}, Stroke::stems, 2.4f };
            for (const auto& point : results[r].sidebands)
                stems.points.push_back ({ point.x + 0.15 * spacing * slot, point.y });
            curves.push_back (stems);
            // With several processors the legend keys the levels alone: their figures stand in the key figures.
            if (i == 0)
                legend.push_back ({ signedText (results[r].levelDbfs) + " dBFS"
                                        + (sheet.processors.size() > 1 ? juce::String() : ": IMD " + MeasurementSummary::percentText (results[r].imdPercent)),
                                    sheet.processors.size() > 1 ? keyColour.withAlpha (stems.colour.getFloatAlpha()) : stems.colour });
        }
    }

    // Ticks stand at the true frequencies, not at the shifted stems. The upper tone goes in first
    // and the sort moves it to its place.
    std::vector<double> ticks { carrier };
    for (const auto& point : first)
        ticks.push_back (point.x);
    std::sort (ticks.begin(), ticks.end());
    // At least 10 dB under the lowest sideband, on a multiple of 20, but not under the floor: -67
    // dB gives -80, and -140 dB stays at -140.
    const auto low = juce::jmax (Measurements::floorDb, 20.0 * std::floor ((lowestOf (curves, -60.0) - 10.0) / 20.0));

    ChartPanel panel ("Intermodulation (SMPTE)",
                      sheet.methods.intermodulation,
                      { "Frequency (Hz)", first.front().x - spacing, first.back().x + spacing, ticks, false, [] (double v)
                        { return juce::String (juce::roundToInt (v)); } },
                      { "Sideband against the upper tone (dB)", low, 20.0, ChartPanel::ticksEvery (low, 0.0, low < -80.0 ? 20.0 : 10.0) });
    // The sidebands are measured against the upper tone, so it stands at 0 dB by definition. The
    // 20 dB above it leave room and carry no ticks.
    panel.add ({ referenceColour, { { carrier, 0.0 } }, Stroke::stems, 2.0f });
    addAll (panel, curves);
    panel.addLegend ({ "upper tone", referenceColour });
    for (const auto& entry : legend)
        panel.addLegend (entry);
    return panel;
}

void drawKeyFigures (juce::Graphics& g, const SheetContents& sheet, juce::Rectangle<float> bounds)
{
    g.setColour (PlotStyle::titleColour);
    g.setFont (PlotStyle::font (18.0f, true));
    g.drawText ("Latency, cost and key figures", bounds.withTrimmedLeft (14.0f).removeFromTop (30.0f).withTrimmedTop (8.0f), juce::Justification::centredLeft);
    g.setColour (PlotStyle::labelColour);
    g.setFont (PlotStyle::font (13.5f));
    // A minimum scale of 1 makes the text wrap over up to four lines instead of being squeezed.
    // Its box ends 101 below the top, just before the rows begin at 108.
    g.drawFittedText (sheet.methods.latency + ". " + sheet.methods.cost + ".",
                      bounds.reduced (14.0f, 0.0f).withTrimmedTop (31.0f).withHeight (70.0f).toNearestInt(),
                      juce::Justification::topLeft,
                      4,
                      1.0f);

    // A row a figure: its name, then a value per processor in the processor's colour.
    constexpr float valueHeight = 21.0f, rowGap = 7.0f, labelWidth = 186.0f;
    auto area = bounds.reduced (14.0f, 0.0f).withTrimmedTop (108.0f);
    for (const auto& row : MeasurementSummary::rows (sheet))
    {
        // The row's height grows with the processors: 28 for one value, 49 for two.
        auto line = area.removeFromTop (valueHeight * (float) row.values.size() + rowGap);
        if (area.getHeight() < 0.0f)
            break;
        g.setColour (PlotStyle::labelColour);
        g.setFont (PlotStyle::font (14.5f));
        // Cutting the label off the left leaves the rest of the line for the values, which are
        // then taken from its top one by one.
        g.drawFittedText (row.label, line.removeFromLeft (labelWidth).removeFromTop (valueHeight).toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);
        g.setFont (PlotStyle::font (15.0f, true));
        for (int i = 0; i < row.values.size(); ++i)
        {
            // Value i belongs to processor i, so the index gives the colour. A single processor
            // needs no telling apart and gets the plain title colour.
            g.setColour (sheet.processors.size() > 1 ? colourOf ((size_t) i) : PlotStyle::titleColour);
            g.drawFittedText (row.values[i], line.removeFromTop (valueHeight).toNearestInt(), juce::Justification::centredLeft, 1, 0.85f);
        }
    }
}

void drawHeader (juce::Graphics& g, const SheetContents& sheet, juce::Rectangle<float> bounds)
{
    // Two entries with the same name and version, such as two builds of one processor, appear once
    // in the title; the legend still lists both by their labels.
    juce::StringArray names;
    for (const auto& processor : sheet.processors)
        names.addIfNotAlreadyThere (processor.name + " " + processor.version);

    auto area = bounds.reduced (20.0f, 14.0f);
    g.setColour (PlotStyle::titleColour);
    g.setFont (PlotStyle::font (26.0f, true));
    g.drawText ("Measurement sheet: " + names.joinIntoString (" and ") + ", " + sheet.setting, area.removeFromTop (34.0f), juce::Justification::centredLeft);

    const auto settingsText = "Settings: " + (sheet.changes.isEmpty() ? juce::String ("every parameter at its default") : sheet.changes.joinIntoString (", "));
    const auto font = PlotStyle::font (15.0f);
    // The area is 1560 wide, so text wider than 1260 is given two lines.
    const auto lines = font.getStringWidthFloat (settingsText) > area.getWidth() - 300.0f ? 2 : 1;
    g.setColour (PlotStyle::labelColour);
    g.setFont (font);
    g.drawFittedText (settingsText, area.removeFromTop (4.0f + 20.0f * (float) lines).withTrimmedTop (4.0f).toNearestInt(), juce::Justification::topLeft, lines, 1.0f);
    g.drawText ("Synthetic signals at " + juce::String (juce::roundToInt (sheet.sampleRate)) + " Hz in blocks of " + juce::String (sheet.blockSize)
                    + " samples, each measurement through a fresh instance with its reported latency taken out",
                area.removeFromTop (20.0f),
                juce::Justification::centredLeft);

    // With one processor there are no colours to explain, so the legend is left out.
    if (sheet.processors.size() > 1)
    {
        std::vector<PlotStyle::LegendEntry> entries;
        for (size_t i = 0; i < sheet.processors.size(); ++i)
            entries.push_back ({ sheet.processors[i].label, colourOf (i) });
        PlotStyle::drawLegend (g, bounds.withTrimmedTop (8.0f), entries);
    }
}
} // namespace

juce::Image MeasurementSheet::render (const SheetContents& sheet)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (PlotStyle::background);
    // Stops at the bare background, because the charts below read the first processor without
    // asking whether there is one.
    if (sheet.processors.empty())
        return image;

    auto area = image.getBounds().toFloat();
    drawHeader (g, sheet, area.removeFromTop (headerHeight));

    // Two charts of 560 leave 480 of the 1600 for the key figures.
    auto first = area.removeFromTop (firstRowHeight);
    transferPanel (sheet).draw (g, first.removeFromLeft (560.0f));
    compressionPanel (sheet).draw (g, first.removeFromLeft (560.0f));
    drawKeyFigures (g, sheet, first);

    // Each call takes the next row off the shared area, so the order of the calls is the order on
    // the page.
    const auto pair = [&g, &area] (const ChartPanel& left, const ChartPanel& right)
    {
        auto row = area.removeFromTop (rowHeight);
        left.draw (g, row.removeFromLeft (0.5f * row.getWidth()));
        right.draw (g, row);
    };
    // Needs two test frequencies in every processor's harmonics; the panel does not check the
    // index.
    pair (harmonicsPanel (sheet, 0), harmonicsPanel (sheet, 1));
    pair (aliasingPanel (sheet), responsePanel (sheet));
    pair (intermodulationPanel (sheet), evenOverOddPanel (sheet));
    return image;
}
} // namespace velor::render
