/*
 * Draws a titled chart into a rectangle: curves collected by add() are mapped to pixels by xFor()
 * and yFor() and painted in layers. draw() places the title and subtitle, reserves the margins,
 * and then paints the grid, the curves, their end labels and the legend. The grid, curves and
 * labels share one plot area and the same mappings, which keeps them aligned. The curves are drawn
 * under a clip to that area, while the axis and end labels lie in the margins around it.
 */
#include "ChartPanel.h"

#include <cmath>

namespace velor::render
{
namespace
{
/** Room for the title, two lines of subtitle and the y axis's name above the chart. */
constexpr float leftMargin = 64.0f, rightMargin = 18.0f, labelMargin = 38.0f, topMargin = 90.0f, bottomMargin = 46.0f;
} // namespace

ChartPanel::ChartPanel (juce::String titleText, juce::String subtitleText, Axis x, Axis y)
    : title (std::move (titleText))
    , subtitle (std::move (subtitleText))
    , xAxis (std::move (x))
    , yAxis (std::move (y))
{
}

void ChartPanel::add (Curve curve)
{
    curves.push_back (std::move (curve));
}

std::vector<double> ChartPanel::ticksEvery (double low, double high, double step)
{
    std::vector<double> ticks;
    // Multiplying an index avoids the error a running sum gathers, and the small tolerances keep
    // end ticks that rounding would lose: for 0 to 0.3 by 0.1, the last tick comes out just above
    // 0.3 and still counts. The step must be above zero.
    for (auto i = (int) std::ceil (low / step - 1.0e-9); i * step <= high + 1.0e-9; ++i)
        ticks.push_back (i * step);
    return ticks;
}

float ChartPanel::xFor (double x, juce::Rectangle<float> area) const
{
    // On a logarithmic axis equal ratios take equal widths: from 20 to 20000, 200 lies a third of
    // the way along. That needs x and both ends above zero. Values outside the axis map outside
    // the area.
    const auto fraction = xAxis.logarithmic ? std::log (x / xAxis.low) / std::log (xAxis.high / xAxis.low)
                                            : (x - xAxis.low) / (xAxis.high - xAxis.low);
    return area.getX() + area.getWidth() * (float) fraction;
}

float ChartPanel::yFor (double y, juce::Rectangle<float> area) const
{
    const auto span = yAxis.high - yAxis.low;
    // Holds far-off values within a tenth of the span beyond the axis, so minus infinity still
    // gives a finite point: on an axis from -60 to 0, -200 is drawn as -66, just below the area,
    // where the clip hides it.
    const auto clamped = juce::jlimit (yAxis.low - 0.1 * span, yAxis.high + 0.1 * span, y);
    return area.getBottom() - area.getHeight() * (float) ((clamped - yAxis.low) / span);
}

std::vector<double> ChartPanel::xTicks() const
{
    // Given ticks win; a linear axis without any gets none.
    if (! xAxis.ticks.empty() || ! xAxis.logarithmic)
        return xAxis.ticks;

    std::vector<double> ticks;
    // From 20 to 20000 the first decade is 10, and the ticks run 20, 50, 100 and so on up to
    // 20000. The slack of 0.1 % in the test keeps end ticks despite rounding.
    for (auto decade = std::pow (10.0, std::floor (std::log10 (xAxis.low))); decade <= xAxis.high; decade *= 10.0)
        for (auto step : { 1.0, 2.0, 5.0 })
            if (decade * step >= xAxis.low * 0.999 && decade * step <= xAxis.high * 1.001)
                ticks.push_back (decade * step);
    return ticks;
}

void ChartPanel::drawGrid (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (PlotStyle::plotBackground);
    g.fillRect (area);
    g.setFont (PlotStyle::font (13.0f));

    if (xAxis.logarithmic)
    {
        // Quiet lines at every whole multiple of each decade, under the labelled ones.
        g.setColour (PlotStyle::minorGrid);
        // Lines on the ends themselves are left out, since the frame is drawn there.
        for (auto decade = std::pow (10.0, std::floor (std::log10 (xAxis.low))); decade <= xAxis.high; decade *= 10.0)
            for (int step = 1; step <= 9; ++step)
                if (decade * step > xAxis.low && decade * step < xAxis.high)
                    g.drawVerticalLine ((int) std::round (xFor (decade * step, area)), area.getY(), area.getBottom());
    }

    for (auto tick : xTicks())
    {
        const auto x = xFor (tick, area);
        g.setColour (PlotStyle::majorGrid);
        g.drawVerticalLine ((int) std::round (x), area.getY(), area.getBottom());
        g.setColour (PlotStyle::labelColour);
        g.drawText (xAxis.format (tick), juce::Rectangle<float> (x - 30.0f, area.getBottom() + 5.0f, 60.0f, 16.0f), juce::Justification::centredTop);
    }

    for (auto tick : yAxis.ticks)
    {
        const auto y = yFor (tick, area);
        g.setColour (PlotStyle::majorGrid);
        g.drawHorizontalLine ((int) std::round (y), area.getX(), area.getRight());
        g.setColour (PlotStyle::labelColour);
        g.drawText (yAxis.format (tick), juce::Rectangle<float> (area.getX() - leftMargin, y - 8.0f, leftMargin - 7.0f, 16.0f), juce::Justification::centredRight);
    }

    g.setColour (PlotStyle::labelColour);
    g.drawText (xAxis.label, juce::Rectangle<float> (area.getX(), area.getBottom() + 23.0f, area.getWidth(), 18.0f), juce::Justification::centred);
    {
        // The y axis names itself in its top left corner, above the highest label.
        g.drawText (yAxis.label, juce::Rectangle<float> (area.getX() - leftMargin + 4.0f, area.getY() - 20.0f, area.getWidth(), 16.0f), juce::Justification::centredLeft);
    }
    g.setColour (PlotStyle::majorGrid);
    g.drawRect (area, 1.0f);
}

void ChartPanel::drawCurve (juce::Graphics& g, juce::Rectangle<float> area, const Curve& curve) const
{
    g.setColour (curve.colour);
    if (curve.stroke == Stroke::stems)
    {
        for (const auto& point : curve.points)
        {
            const juce::Point<float> top { xFor (point.x, area), yFor (point.y, area) };
            g.drawLine (top.x, area.getBottom(), top.x, top.y, curve.thickness);
            g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (top));
        }
        return;
    }

    juce::Path path;
    for (size_t i = 0; i < curve.points.size(); ++i)
    {
        const juce::Point<float> point { xFor (curve.points[i].x, area), yFor (curve.points[i].y, area) };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    const juce::PathStrokeType stroke (curve.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    if (curve.stroke == Stroke::dashed)
    {
        const float dashes[] { 7.0f, 5.0f };
        juce::Path dashed;
        // createDashedStroke() produces the outline of the dashes, 7 on and 5 off, so it is
        // filled, not stroked.
        stroke.createDashedStroke (dashed, path, dashes, 2);
        g.fillPath (dashed);
    }
    else
    {
        g.strokePath (path, stroke);
    }
}

void ChartPanel::drawEndLabels (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // A label's height on the panel and its curve; the pointer stays valid because drawing does
    // not change the curves.
    struct Label
    {
        float y;
        const Curve* curve;
    };
    std::vector<Label> labels;
    // A curve that ends below the axis gets no label; one that ends above it keeps a label near
    // the top.
    for (const auto& curve : curves)
        if (curve.endLabel.isNotEmpty() && ! curve.points.empty() && curve.points.back().y >= yAxis.low)
            labels.push_back ({ yFor (curve.points.back().y, area), &curve });

    // Labels keep a line's height apart, pushed down from the top, then up from the bottom.
    constexpr float spacing = 14.0f;
    // Both passes below compare neighbours only, so the labels must be in order from top to
    // bottom.
    std::sort (labels.begin(), labels.end(), [] (const Label& a, const Label& b)
               { return a.y < b.y; });
    for (size_t i = 1; i < labels.size(); ++i)
        labels[i].y = juce::jmax (labels[i].y, labels[i - 1].y + spacing);
    // With the area's bottom at 300 and labels wanted at 290, 295 and 298, the first pass gives
    // 290, 304 and 318, and this one 272, 286 and 300.
    for (size_t i = labels.size(); i-- > 0;)
        labels[i].y = juce::jmin (labels[i].y, i + 1 < labels.size() ? labels[i + 1].y - spacing : area.getBottom());

    g.setFont (PlotStyle::font (13.0f, true));
    for (const auto& label : labels)
    {
        g.setColour (label.curve->colour);
        g.drawText (label.curve->endLabel, juce::Rectangle<float> (area.getRight() + 6.0f, label.y - 8.0f, labelMargin - 6.0f, 16.0f), juce::Justification::centredLeft);
    }
}

void ChartPanel::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    const auto x = bounds.getX(), y = bounds.getY();
    g.setColour (PlotStyle::titleColour);
    g.setFont (PlotStyle::font (18.0f, true));
    g.drawText (title, juce::Rectangle<float> (x + 14.0f, y + 8.0f, bounds.getWidth() - 28.0f, 22.0f), juce::Justification::centredLeft);
    g.setColour (PlotStyle::labelColour);
    g.setFont (PlotStyle::font (13.5f));
    g.drawFittedText (subtitle, juce::Rectangle<float> (x + 14.0f, y + 31.0f, bounds.getWidth() - 28.0f, 34.0f).toNearestInt(), juce::Justification::topLeft, 2, 1.0f);

    const auto labelled = std::any_of (curves.begin(), curves.end(), [] (const Curve& c)
                                       { return c.endLabel.isNotEmpty(); });
    // A panel of 600 by 400 leaves 498 by 264 for the chart with end labels and 518 by 264
    // without.
    const auto area = juce::Rectangle<float> (x + leftMargin, y + topMargin, bounds.getWidth() - leftMargin - (labelled ? labelMargin : rightMargin), bounds.getHeight() - topMargin - bottomMargin);
    if (area.isEmpty())
        return;

    drawGrid (g, area);
    {
        // The clip ends with this scope, so the end labels to the right of the area stay visible.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area.toNearestInt());
        for (const auto& curve : curves)
            drawCurve (g, area, curve);
    }
    drawEndLabels (g, area);
    PlotStyle::drawLegend (g, area, legend, legendCorner);
}
} // namespace velor::render
