#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace velor::render
{
/** Draws spectra as curves over a logarithmic frequency axis, with a labelled grid, a title and
    a legend, into an image. Uses JUCE's software renderer, so it needs no display. */
class SpectrumPlot
{
public:
    struct Curve
    {
        juce::String label;
        juce::Colour colour;
        /** One level in dB per frequency of the plot. */
        std::vector<float> levels;
    };

    /** The colour of the n-th processed curve (the input always has its own). */
    static juce::Colour outputColour (int index);
    static juce::Colour inputColour();

    SpectrumPlot (std::vector<double> frequencies, juce::String title, juce::String subtitle);

    void addCurve (Curve curve);

    juce::Image render (int width, int height) const;

    /** Draws the plot with its title into `bounds` of a larger picture. */
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds) const;

    /** The image as PNG bytes. */
    static juce::MemoryBlock toPng (const juce::Image& image);

private:
    juce::Range<float> levelRange() const;
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> area, juce::Range<float> levels) const;
    void drawCurves (juce::Graphics& g, juce::Rectangle<float> area, juce::Range<float> levels) const;
    void drawLegend (juce::Graphics& g, juce::Rectangle<float> area) const;
    float xFor (double frequency, juce::Rectangle<float> area) const;

    std::vector<double> frequencies;
    juce::String title, subtitle;
    std::vector<Curve> curves;
};
} // namespace velor::render
