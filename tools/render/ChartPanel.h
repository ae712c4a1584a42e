#pragma once

#include "Measurements.h"
#include "PlotStyle.h"

namespace velor::render
{
/** One titled chart of the measurement sheet in the renderer's plotting style: curves over a
    linear or logarithmic x axis and a linear y axis, with a labelled grid, labels at the ends of
    curves and a legend. Points beyond the y axis run off its edge. Draws with JUCE's software
    renderer, so it needs no display. */
class ChartPanel
{
public:
    struct Axis
    {
        juce::String label;
        double low = 0.0, high = 1.0;
        /** The labelled grid lines; a logarithmic axis without any gets 1, 2 and 5 in every decade. */
        std::vector<double> ticks;
        bool logarithmic = false;
        std::function<juce::String (double)> format = [] (double value)
        { return juce::String (value); };
    };

    enum class Stroke
    {
        solid,
        dashed,
        /** A line from the bottom of the chart up to every point, with a dot on top. */
        stems,
    };

    struct Curve
    {
        juce::Colour colour;
        std::vector<Measurements::Point> points;
        Stroke stroke = Stroke::solid;
        float thickness = 2.0f;
        /** Written in the right margin, level with the last point. */
        juce::String endLabel;
    };

    ChartPanel (juce::String title, juce::String subtitle, Axis x, Axis y);

    void add (Curve curve);
    void addLegend (PlotStyle::LegendEntry entry) { legend.push_back (std::move (entry)); }
    void setLegendCorner (juce::Justification corner) { legendCorner = corner; }

    void draw (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    /** Ticks from `low` to `high` every `step`. */
    static std::vector<double> ticksEvery (double low, double high, double step);

private:
    float xFor (double x, juce::Rectangle<float> area) const;
    float yFor (double y, juce::Rectangle<float> area) const;
    std::vector<double> xTicks() const;
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> area) const;
    void drawCurve (juce::Graphics& g, juce::Rectangle<float> area, const Curve& curve) const;
    void drawEndLabels (juce::Graphics& g, juce::Rectangle<float> area) const;

    juce::String title, subtitle;
    Axis xAxis, yAxis;
    std::vector<Curve> curves;
    std::vector<PlotStyle::LegendEntry> legend;
    juce::Justification legendCorner = juce::Justification::topRight;
};
} // namespace velor::render
