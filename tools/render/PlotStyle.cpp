/*
 * Draws the legend of a plot: the widest label and the number of entries size a box, which is
 * placed in a corner of the area, then filled row by row.
 */
#include "PlotStyle.h"

namespace velor::render
{
void PlotStyle::drawLegend (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<LegendEntry>& entries, juce::Justification corner)
{
    if (entries.empty())
        return;

    const auto legendFont = font (14.0f);
    auto width = 0.0f;
    for (const auto& entry : entries)
        width = juce::jmax (width, legendFont.getStringWidthFloat (entry.label));

    const auto rowHeight = 22.0f;
    const auto height = rowHeight * (float) entries.size() + 12.0f;
    // The 52 is 10 of padding on each side, 24 for the swatch and 8 before the label, so the
    // widest label just fits.
    const auto box = corner.appliedToRectangle (juce::Rectangle<float> (width + 52.0f, height), area.reduced (12.0f));
    g.setColour (background.withAlpha (0.85f));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (majorGrid);
    g.drawRoundedRectangle (box, 6.0f, 1.0f);

    g.setFont (legendFont);
    auto row = box.reduced (10.0f, 6.0f);
    for (const auto& entry : entries)
    {
        auto line = row.removeFromTop (rowHeight);
        const auto swatch = line.removeFromLeft (24.0f).withSizeKeepingCentre (22.0f, 3.0f);
        g.setColour (entry.colour);
        // Dashes of 5 start at 0, 8.5 and 17, so the last ends at 22, the full swatch width.
        if (entry.dashed)
            for (int dash = 0; dash < 3; ++dash)
                g.fillRect (swatch.withWidth (5.0f).translated (8.5f * (float) dash, 0.0f));
        else
            g.fillRect (swatch);
        g.setColour (titleColour);
        g.drawText (entry.label, line.withTrimmedLeft (8.0f), juce::Justification::centredLeft);
    }
}
} // namespace velor::render
