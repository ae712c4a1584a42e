/*
 * Moves a tint over one ScreenBackground step by step and compares each result with the same tint
 * painted on an untouched copy of the artwork. Because the steps share the object, remains of an
 * earlier tint would show as pixel differences. The pixel storage must also stay the same from
 * step to step.
 */
#include "product/editor/ScreenBackground.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
/** The largest difference of any channel of any pixel. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    auto largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        }
    return largest;
}

TEST (ScreenBackground, AMovingTintChangesOnlyItsOwnImageAndLooksAsIfTintedAfresh)
{
    ScreenBackground background;
    const auto& artwork = background.imageFor ({ 0, 0, 360, 190 }, { 0.0f, 10.0f, 360.0f, 160.0f }, 2.0f);
    const auto afresh = [&artwork] (juce::Rectangle<float> area, juce::Colour colour)
    {
        // Copying a juce::Image by value shares its pixels, so a deep copy keeps this fill out of
        // the artwork.
        auto copy = artwork.createCopy();
        juce::Graphics g (copy);
        g.setColour (colour);
        g.fillRect (area);
        return copy;
    };

    // A crossover dragged both ways, another band selected, none, and another tint.
    const juce::Colour tint (0x30FF9A3C), otherTint (0x2844AAFF);
    // The first three steps move one edge at a time: the right from 300.75 to 304.25, then the
    // left from 100.5 to 97.25 with the right still at 304.25.
    const struct
    {
        juce::Rectangle<float> area;
        juce::Colour colour;
    } steps[] {
        { { 100.5f, 20.0f, 200.25f, 300.0f }, tint },
        { { 100.5f, 20.0f, 203.75f, 300.0f }, tint },
        { { 97.25f, 20.0f, 207.0f, 300.0f }, tint },
        { { 97.25f, 20.0f, 150.0f, 300.0f }, tint },
        { { 420.0f, 20.0f, 180.0f, 300.0f }, tint },
        { {}, tint },
        { { 300.0f, 20.0f, 120.5f, 300.0f }, otherTint },
    };
    // Null until the first step has run, so storage is compared from the second step on.
    const juce::ImagePixelData* pixels = nullptr;
    for (const auto& step : steps)
    {
        const auto& tinted = background.tinted (artwork, step.area, step.colour);
        EXPECT_LE (largestDifference (tinted, afresh (step.area, step.colour)), 1) << step.area.toString();
        if (pixels != nullptr)
            EXPECT_EQ (tinted.getPixelData(), pixels) << "a new image for " << step.area.toString();
        pixels = tinted.getPixelData();
    }
    EXPECT_EQ (largestDifference (artwork, background.imageFor ({ 0, 0, 360, 190 }, { 0.0f, 10.0f, 360.0f, 160.0f }, 2.0f)), 0);
}
} // namespace
} // namespace fervo
