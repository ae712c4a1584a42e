/*
 * Turns a plot rectangle and the crossover frequencies into positions on a logarithmic axis. The
 * static factory fills the fields in order, since spans need the crossover positions and cards
 * need the spans; the other methods only read the result.
 */
#include "ScreenGeometry.h"

namespace fervo
{
ScreenGeometry ScreenGeometry::compute (juce::Rectangle<float> plot, int numBands, const float effectiveCrossovers[numCrossovers]) noexcept
{
    ScreenGeometry geometry;
    geometry.plot = plot;
    geometry.numBands = juce::jlimit (1, maxBands, numBands);
    const auto n = geometry.numBands;

    // All crossovers are mapped, also those beyond the bands in use, so no entry keeps its
    // default.
    for (int i = 0; i < numCrossovers; ++i)
    {
        geometry.crossoverHz[(size_t) i] = effectiveCrossovers[i];
        geometry.crossoverX[(size_t) i] = geometry.xForFrequency (effectiveCrossovers[i]);
    }

    for (int i = 0; i < n; ++i)
    {
        const auto left = i == 0 ? plot.getX() : geometry.crossoverX[(size_t) i - 1];
        const auto right = i < n - 1 ? geometry.crossoverX[(size_t) i] : plot.getRight();
        // A crossover left of its predecessor gives an empty span rather than a negative one: 300
        // and 280 become 300 to 300.
        geometry.spans[(size_t) i] = { left, std::max (left, right) };
    }

    geometry.cards = BandCardLayout::place (geometry.spans, n, plot);
    return geometry;
}

float ScreenGeometry::xForFrequency (float hz) const noexcept
{
    // Equal ratios take equal widths: on a plot 900 wide from 0, 200 Hz lies at 300. The floor
    // keeps the logarithm finite for zero or negative input; the result is not clamped to the
    // plot.
    return plot.getX() + std::log (std::max (hz, 1.0e-6f) / minHz) * plot.getWidth() / std::log (maxHz / minHz);
}

juce::Point<float> ScreenGeometry::handle (int crossover) const noexcept
{
    return { crossoverX[(size_t) juce::jlimit (0, numCrossovers - 1, crossover)], plot.getY() + handleHeight * plot.getHeight() };
}

juce::Rectangle<float> ScreenGeometry::addButton (int band, bool right) const noexcept
{
    const auto& card = cards[(size_t) juce::jlimit (0, maxBands - 1, band)];
    // With a radius of 10 and an offset of 13, three points stay free between card and circle.
    const auto centreX = right ? card.getRight() + addButtonOffset : card.getX() - addButtonOffset;
    return juce::Rectangle<float> (addButtonSize, addButtonSize).withCentre ({ centreX, card.getCentreY() });
}

juce::Rectangle<float> ScreenGeometry::removeBox (int band) const noexcept
{
    const auto& card = cards[(size_t) juce::jlimit (0, maxBands - 1, band)];
    return { card.getRight() - 22.0f, card.getY() + 1.0f, removeBoxSize, removeBoxSize };
}

float ScreenGeometry::markerX (int band) const noexcept
{
    const auto& span = spans[(size_t) juce::jlimit (0, maxBands - 1, band)];
    const auto& card = cards[(size_t) juce::jlimit (0, maxBands - 1, band)];
    const auto right = std::min (span.right, plot.getRight() - BandCardLayout::rightInset);
    const auto centre = (span.left + right) * 0.5f;
    // The marker stays 12 points inside the card; the inner maximum keeps the limits in order for
    // cards narrower than 24.
    return juce::jlimit (card.getX() + 12.0f, std::max (card.getX() + 12.0f, card.getRight() - 12.0f), centre);
}
} // namespace fervo
