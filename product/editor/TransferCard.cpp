/*
 * Samples a band's static curve and draws it as a smoothed line on a dark rounded card. The curve
 * is rebuilt from the inputs at each paint and nothing is cached, so the drawing follows whatever
 * settings it is given.
 */
#include "TransferCard.h"

#include "product/engine/BandSettings.h"

namespace fervo
{
std::array<float, TransferCard::numPoints> TransferCard::curve (const Inputs& inputs) noexcept
{
    const auto band = bandSettings ({ .style = inputs.style, .driveDb = inputs.driveDb, .biasPercent = inputs.biasPercent, .emphasisPercent = inputs.emphasisPercent });
    // The emphasis gain of a band at four times the host rate (the default Quality).
    const auto makeup = inputs.autoGain ? loudnessSetting (band.style, band, 4.0 * std::max (inputs.sampleRate, 44100.0)).staticFactor : 1.0f;

    // Decibels to a linear factor: 20 dB gives 10, 0 dB gives 1.
    const auto gain = std::pow (10.0f, styleDriveDb (band.style, band.driveDb) / 20.0f);
    const auto offset = styleOffset (band.style) + band.bias;
    const auto rest = shapeStatic (band.style, offset, band.driveDb);

    std::array<float, numPoints> values {};
    for (int i = 0; i < numPoints; ++i)
    {
        // Point 0 stands for input -1, point 32 for 0 and point 64 for +1. At point 32 u equals
        // the offset, so subtracting the rest puts the curve's middle at zero.
        const auto u = (2.0f * (float) i / (float) (numPoints - 1) - 1.0f) * gain + offset;
        values[(size_t) i] = std::clamp ((shapeStatic (band.style, u, band.driveDb) - rest) * makeup, -limit, limit);
    }
    return values;
}

void TransferCard::paint (juce::Graphics& g, juce::Point<float> panelOrigin, const Inputs& inputs)
{
    const auto card = area() + panelOrigin;
    g.setColour (juce::Colours::black.withAlpha (0.72f));
    g.fillRoundedRectangle (card, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle (card.reduced (0.5f), 3.0f, 1.0f);

    const auto values = curve (inputs);
    juce::Path path;
    for (int i = 0; i < numPoints; ++i)
    {
        // Y grows downwards: +1.2 lands at 74, 0 at 95 and -1.2 at 116, which leaves 6 pixels to
        // the card's edges, as x from 125 to 187 does.
        const juce::Point<float> p { 125.0f + (float) i * 62.0f / (float) (numPoints - 1), 95.0f - values[(size_t) i] / limit * 21.0f };
        if (i == 0)
            path.startNewSubPath (p + panelOrigin);
        else
            path.lineTo (p + panelOrigin);
    }
    g.setColour (juce::Colour (0xFFF4F4F7).withAlpha (0.9f));
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace fervo
