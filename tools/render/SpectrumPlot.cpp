/*
 * Turns a set of level curves over shared frequencies into a picture. Curves are added first, and
 * draw() then derives one dB range from all of them and passes it to the grid and the curves, so
 * both use the same scale. The grid is painted first, the curves over it and the legend last.
 * render() wraps draw() in a new image, which toPng() can encode.
 */
#include "SpectrumPlot.h"

#include "PlotStyle.h"

#include <cmath>

namespace velor::render
{
juce::Colour SpectrumPlot::inputColour()
{
    return juce::Colour (0xff8ea4c8);
}

// The palette repeats after its four colours, so index 5 gets the same colour as index 1.
juce::Colour SpectrumPlot::outputColour (int index)
{
    static const juce::Colour colours[] { juce::Colour (0xffff8a3d), juce::Colour (0xff4fd1a5), juce::Colour (0xffe36bd0), juce::Colour (0xfff2d64b) };
    return colours[(size_t) index % std::size (colours)];
}

SpectrumPlot::SpectrumPlot (std::vector<double> frequenciesToPlot, juce::String titleText, juce::String subtitleText)
    : frequencies (std::move (frequenciesToPlot))
    , title (std::move (titleText))
    , subtitle (std::move (subtitleText))
{
}

// Order matters: the first curve added is drawn as the shaded input, and later curves are painted
// over earlier ones.
void SpectrumPlot::addCurve (Curve curve)
{
    curves.push_back (std::move (curve));
}

// Rounds the loudest level plus 3 dB of headroom up to a multiple of 10, so grid lines fall on
// round values. A peak of -6.2 dB gives -3.2, which rounds up to 0, so the range is -90 to 0 dB.
// Without curves the start value of -200 is clamped, giving -150 to -60 dB.
juce::Range<float> SpectrumPlot::levelRange() const
{
    auto highest = -200.0f;
    for (const auto& curve : curves)
        for (auto level : curve.levels)
            highest = juce::jmax (highest, level);

    // The loudest band sits a little below the top line; 90 dB below it is the floor.
    const auto top = juce::jlimit (-60.0f, 20.0f, 10.0f * std::ceil ((highest + 3.0f) / 10.0f));
    return { top - 90.0f, top };
}

// Places a frequency by its share of the logarithmic span: from 20 Hz to 20 kHz, 200 Hz lies a
// third of the way across. The first and last frequencies must be positive and different, or the
// logarithms and the division break down.
float SpectrumPlot::xFor (double frequency, juce::Rectangle<float> area) const
{
    const auto low = frequencies.front();
    const auto high = frequencies.back();
    return area.getX() + area.getWidth() * (float) (std::log (frequency / low) / std::log (high / low));
}

void SpectrumPlot::drawGrid (juce::Graphics& g, juce::Rectangle<float> area, juce::Range<float> levels) const
{
    g.setColour (PlotStyle::plotBackground);
    g.fillRect (area);

    g.setFont (PlotStyle::font (13.0f));
    const auto low = frequencies.front();
    const auto high = frequencies.back();

    // Walks 1 to 9 times each power of ten, starting at 10 Hz. The bound is ten times the highest
    // frequency, and the check inside drops what lies off the axis.
    for (double decade = 10.0; decade < high * 10.0; decade *= 10.0)
    {
        for (int step = 1; step <= 9; ++step)
        {
            const auto f = decade * step;
            // The 0.1% tolerance keeps a line that falls on either end of the axis despite
            // rounding in the frequencies.
            if (f < low * 0.999 || f > high * 1.001)
                continue;

            const auto x = xFor (f, area);
            const auto labelled = step == 1 || step == 2 || step == 5;
            g.setColour (labelled ? PlotStyle::majorGrid : PlotStyle::minorGrid);
            g.drawVerticalLine ((int) std::round (x), area.getY(), area.getBottom());

            if (labelled)
            {
                g.setColour (PlotStyle::labelColour);
                g.drawText (PlotStyle::frequencyLabel (f), juce::Rectangle<float> (x - 30.0f, area.getBottom() + 6.0f, 60.0f, 16.0f), juce::Justification::centredTop);
            }
        }
    }

    // The extra 0.01 lets the top line through even if the float additions drift slightly.
    for (auto level = levels.getStart(); level <= levels.getEnd() + 0.01f; level += 10.0f)
    {
        const auto y = juce::jmap (level, levels.getStart(), levels.getEnd(), area.getBottom(), area.getY());
        g.setColour (PlotStyle::majorGrid);
        g.drawHorizontalLine ((int) std::round (y), area.getX(), area.getRight());
        g.setColour (PlotStyle::labelColour);
        g.drawText (juce::String ((int) level) + " dB", juce::Rectangle<float> (area.getX() - 70.0f, y - 8.0f, 62.0f, 16.0f), juce::Justification::centredRight);
    }

    g.setColour (PlotStyle::labelColour);
    g.drawText ("Frequency (Hz)", juce::Rectangle<float> (area.getX(), area.getBottom() + 26.0f, area.getWidth(), 18.0f), juce::Justification::centred);
    g.setColour (PlotStyle::majorGrid);
    g.drawRect (area, 1.0f);
}

void SpectrumPlot::drawCurves (juce::Graphics& g, juce::Rectangle<float> area, juce::Range<float> levels) const
{
    // The clip keeps curves inside the plot area, and the saved state lifts it again so the legend
    // is drawn without it.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.toNearestInt());

    for (size_t c = 0; c < curves.size(); ++c)
    {
        const auto& curve = curves[c];
        juce::Path path;
        for (size_t i = 0; i < frequencies.size() && i < curve.levels.size(); ++i)
        {
            // Very low levels, even minus infinity for silence, are held 10 dB below the floor.
            // The line then leaves through the bottom edge with finite coordinates.
            const auto level = juce::jmax (curve.levels[i], levels.getStart() - 10.0f);
            const juce::Point<float> point { xFor (frequencies[i], area),
                                             juce::jmap (level, levels.getStart(), levels.getEnd(), area.getBottom(), area.getY()) };
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }

        // The first curve, the input, is shaded so the processed curves stand out against it.
        if (c == 0)
        {
            // A copy is closed along the bottom, one pixel below the area, so the stroke of the
            // original path gains no side or bottom edges.
            auto fill = path;
            fill.lineTo (area.getRight(), area.getBottom() + 1.0f);
            fill.lineTo (area.getX(), area.getBottom() + 1.0f);
            fill.closeSubPath();
            g.setColour (curve.colour.withAlpha (0.18f));
            g.fillPath (fill);
        }

        g.setColour (curve.colour);
        g.strokePath (path, juce::PathStrokeType (c == 0 ? 1.6f : 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void SpectrumPlot::drawLegend (juce::Graphics& g, juce::Rectangle<float> area) const
{
    std::vector<PlotStyle::LegendEntry> entries;
    for (const auto& curve : curves)
        entries.push_back ({ curve.label, curve.colour });
    PlotStyle::drawLegend (g, area, entries);
}

juce::Image SpectrumPlot::render (int width, int height) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g, image.getBounds().toFloat());
    return image;
}

void SpectrumPlot::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    g.setColour (PlotStyle::background);
    g.fillRect (bounds);

    const auto x = bounds.getX(), y = bounds.getY();
    g.setColour (PlotStyle::titleColour);
    g.setFont (PlotStyle::font (20.0f, true));
    g.drawText (title, juce::Rectangle<float> (x + 20.0f, y + 12.0f, bounds.getWidth() - 40.0f, 26.0f), juce::Justification::centredLeft);
    g.setColour (PlotStyle::labelColour);
    g.setFont (PlotStyle::font (14.0f));
    g.drawText (subtitle, juce::Rectangle<float> (x + 20.0f, y + 38.0f, bounds.getWidth() - 40.0f, 18.0f), juce::Justification::centredLeft);

    // The margins hold the text: 80 on the left for dB labels, 70 above for the titles, 60 below
    // for the frequency labels and axis name, and 24 on the right.
    const auto area = juce::Rectangle<float> (x + 80.0f, y + 70.0f, bounds.getWidth() - 104.0f, bounds.getHeight() - 130.0f);
    // The axis needs two frequencies to span a range, so with fewer, or with no room left, just
    // the background and titles appear.
    if (frequencies.size() < 2 || area.isEmpty())
        return;

    const auto levels = levelRange();
    drawGrid (g, area, levels);
    drawCurves (g, area, levels);
    drawLegend (g, area);
}

juce::MemoryBlock SpectrumPlot::toPng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
} // namespace velor::render
