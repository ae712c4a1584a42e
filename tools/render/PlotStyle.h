#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace velor::render
{
/** The renderer's plotting style, shared by its pictures: dark ground, quiet grid, light text. */
struct PlotStyle
{
    static inline const juce::Colour background { 0xff15171c };
    static inline const juce::Colour plotBackground { 0xff1c1f26 };
    static inline const juce::Colour majorGrid { 0xff3a3f4b };
    static inline const juce::Colour minorGrid { 0xff282c35 };
    static inline const juce::Colour labelColour { 0xffaab1bf };
    static inline const juce::Colour titleColour { 0xffe8ebf0 };

    /** "20", "500", "2k", "2.5k". */
    static juce::String frequencyLabel (double hz)
    {
        return hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String ((int) hz);
    }

    static juce::Font font (float height, bool bold = false)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
    }

    struct LegendEntry
    {
        juce::String label;
        juce::Colour colour;
        bool dashed = false;
    };

    /** A legend box in a corner of `area` (top right unless `corner` says otherwise): a swatch
        and a label per entry. */
    static void drawLegend (juce::Graphics& g,
                            juce::Rectangle<float> area,
                            const std::vector<LegendEntry>& entries,
                            juce::Justification corner = juce::Justification::topRight);
};
} // namespace velor::render
