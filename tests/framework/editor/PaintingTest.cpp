/*
 * Covers the casing of labels and the text painters. The painters draw into transparent in-memory
 * images, and the checks read the pixels back: whether there is ink at all, whether two renderings
 * match, and how far right the ink reaches.
 */
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Theme.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
TEST (Painting, LabelCase)
{
    // Words are judged one by one: "Input Gain dB" loses its capitals except in the unit. Runs of
    // spaces shrink to one and vanish at the ends.
    const std::pair<const char*, const char*> cases[] = {
        { "OUTPUT", "output" },
        { "AUTO", "AUTO" },
        { "Input Gain dB", "input gain dB" },
        { "2x", "2x" },
        { "Crossover 3 kHz", "crossover 3 kHz" },
        { "LUFS LU dBTP Hz", "LUFS LU dBTP Hz" },
        { "A", "A" },
        { "Bypass", "bypass" },
        { "  Mix   Level ", "mix level" },
        { "HZ", "HZ" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (labelCase (text), expected) << text;
}

/** Counts the pixels that differ from the background: text drawn into a clipped-away or empty
    area leaves none. */
int inkedPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

TEST (Painting, TextPaintersDrawNothingForEmptyTextOrAreas)
{
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (uiFont (14.0f, 0));
    drawSingleLine (g, "", { 0.0f, 0.0f, 120.0f, 40.0f }, juce::Justification::centred);
    drawFittedText (g, "Text", { 10.0f, 10.0f, 0.0f, 20.0f }, juce::Justification::centred, 1, 1.0f);
    // x = 200 lies beyond the 120 pixel wide image, so the whole area is clipped away.
    drawSingleLine (g, "Text", { 200.0f, 0.0f, 50.0f, 40.0f }, juce::Justification::centred);
    EXPECT_EQ (inkedPixels (image), 0);
    drawSingleLine (g, "Text", { 0.0f, 0.0f, 120.0f, 40.0f }, juce::Justification::centred);
    EXPECT_GT (inkedPixels (image), 0);
}

// Gives draw a context in which one unit is 1.5 physical pixels, so the image spans 80 units
// across.
juce::Image drawAtOneAndAHalf (std::function<void (juce::Graphics&)> draw)
{
    juce::Image image (juce::Image::ARGB, 120, 80, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (1.5f));
    g.setColour (juce::Colours::white);
    g.setFont (uiFont (20.0f, 3));
    draw (g);
    return image;
}

// Loops over the size of the first image, so both must be equally large, as the results of
// drawAtOneAndAHalf are.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (Painting, GlyphsLandOnThePhysicalPixelGrid)
{
    // At 1.5 times, x = 11 falls on physical pixel 16.5; the snapped line starts on pixel 17.
    const auto snapped = drawAtOneAndAHalf ([] (juce::Graphics& g)
                                            { drawTextLine (g, "I", 11, 30, juce::Justification::left); });
    const auto expected = drawAtOneAndAHalf ([] (juce::Graphics& g)
                                             {
        juce::GlyphArrangement glyphs;
        // 17 / 1.5 units is physical pixel 17. The baseline at 30 falls on pixel 45 and needs no
        // snapping.
        glyphs.addLineOfText (g.getCurrentFont(), "I", 17.0f / 1.5f, 30.0f);
        glyphs.draw (g); });
    const auto unsnapped = drawAtOneAndAHalf ([] (juce::Graphics& g)
                                              {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (g.getCurrentFont(), "I", 11.0f, 30.0f);
        glyphs.draw (g); });
    EXPECT_TRUE (samePixels (snapped, expected));
    // Guards the comparison itself: a shift of half a pixel has to show in the pixels.
    EXPECT_FALSE (samePixels (snapped, unsnapped));
}

TEST (Painting, SingleLineShrinksButNeverBelowEightyPercent)
{
    juce::Image image (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    auto font = uiFont (20.0f, 0);
    g.setFont (font);
    const auto full = font.getStringWidthFloat ("A long line of text");
    // The area is half as wide as the text, but shrinking stops at 0.8. For a full width of 200
    // the ink runs to about 160, past the area's 100, and has to end between 150 and 170.
    drawSingleLine (g, "A long line of text", { 0.0f, 0.0f, full * 0.5f, 40.0f }, juce::Justification::centredLeft);

    int right = 0;
    // Columns are walked left to right, so the last hit is the rightmost inked column.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                right = x;
    EXPECT_GT ((float) right, full * 0.75f);
    EXPECT_LT ((float) right, full * 0.85f);
}
} // namespace
} // namespace velor
