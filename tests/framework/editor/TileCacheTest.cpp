/*
 * Draws the same card twice, once through a TileCache and once directly, and compares the two
 * images pixel by pixel at three scales. Between comparisons the test changes the card's text,
 * which serves as the tile's key, and then its position. The cached card counts how often its
 * drawing code runs, which shows when the stored tile was reused.
 */
#include "support/EditorTestSupport.h"

#include "framework/editor/base/TileCache.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
/** A card with text and a rounded outline at a fractional position, drawn through a tile. */
struct Card : juce::Component
{
    explicit Card (bool cachedToUse)
        : cached (cachedToUse)
    {
        setSize (120, 60);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslateblue);
        const auto drawCard = [this] (juce::Graphics& cg)
        {
            ++draws;
            cg.setColour (juce::Colours::black.withAlpha (0.6f));
            cg.fillRoundedRectangle (area, 5.0f);
            cg.setColour (juce::Colours::white);
            cg.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.5f);
            cg.drawText (text, area, juce::Justification::centred);
        };
        // The outline is inset by 0.5 and 1.5 wide, so it reaches 0.25 outside the area; the tile
        // spans 2 more on each side to keep its soft edge.
        if (cached)
            tile.draw (g, *this, area.expanded (2.0f), text, drawCard);
        else
            drawCard (g);
    }

    bool cached;
    juce::Rectangle<float> area { 10.3f, 12.6f, 80.0f, 30.0f };
    juce::String text = "LOW MID";
    TileCache tile;
    int draws = 0;
};

double differingShare (const juce::Image& a, const juce::Image& b)
{
    auto differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue())) > 2)
                ++differing;
        }
    return differing / (double) (a.getWidth() * a.getHeight());
}

TEST (TileCache, CopiesTheDrawingUntilItsKeyOrPlaceOnThePixelGridChanges)
{
    for (const auto scale : { 1.0f, 0.75f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Card cached (true), direct (false);
        EXPECT_LE (differingShare (render::renderComponent (cached, scale), render::renderComponent (direct, scale)), 0.002);
        render::renderComponent (cached, scale);
        EXPECT_EQ (cached.draws, 1);

        cached.text = direct.text = "HIGH";
        EXPECT_LE (differingShare (render::renderComponent (cached, scale), render::renderComponent (direct, scale)), 0.002);
        EXPECT_EQ (cached.draws, 2);

        // The step is 0.1875, 0.25 or 0.5 device pixels at scales 0.75, 1 and 2, never a whole
        // one, so the stored tile no longer lines up with the grid.
        cached.area = direct.area = cached.area.translated (0.25f, 0.0f);
        EXPECT_LE (differingShare (render::renderComponent (cached, scale), render::renderComponent (direct, scale)), 0.002);
        EXPECT_EQ (cached.draws, 3) << "a move between device pixels draws again";
    }
}
} // namespace
} // namespace velor
