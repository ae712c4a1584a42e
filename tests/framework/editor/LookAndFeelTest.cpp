/*
 * Checks the geometry and the typefaces that a LookAndFeel hands out for tooltips, popup menus and
 * plain JUCE fonts. The skin lives outside that object: applySkin is not handed the LookAndFeel,
 * yet the next request for a font follows it.
 */
#include "framework/editor/base/LookAndFeel.h"
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Theme.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
TEST (LookAndFeel, TooltipNearTheRightEdgeOpensLeftOfThePointerInsideTheWindow)
{
    Accent accent {};
    applySkin (Skin::studio, accent);
    LookAndFeel lookAndFeel;
    const juce::Rectangle<int> window (0, 0, 960, 640);
    const auto text = "Drive: how hard the band is pushed into the curve";

    const auto nearRight = lookAndFeel.getTooltipBounds (text, { 950, 100 }, window);
    EXPECT_LT (nearRight.getRight(), 950);
    EXPECT_TRUE (window.contains (nearRight));
    // The tip's top sits 6 below the pointer: 100 + 6.
    EXPECT_EQ (nearRight.getY(), 106);

    const auto nearLeft = lookAndFeel.getTooltipBounds (text, { 100, 600 }, window);
    // With room on the right the tip starts 24 right of the pointer, 100 + 24; near the bottom
    // edge it opens above the pointer.
    EXPECT_EQ (nearLeft.getX(), 124);
    EXPECT_LT (nearLeft.getBottom(), 600);

    // The window is just 20 high, so the tip has to be fitted into it whatever the text needs.
    const auto tall = lookAndFeel.getTooltipBounds (text, { 950, 630 }, { 0, 0, 120, 20 });
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 120, 20).contains (tall));
}

TEST (LookAndFeel, TooltipWidthIsCappedAndHeightFollowsTheFont)
{
    Accent accent {};
    applySkin (Skin::black, accent);
    LookAndFeel lookAndFeel;
    const auto bounds = lookAndFeel.getTooltipBounds (juce::String::repeatedString ("wide ", 100), { 10, 10 }, { 0, 0, 2000, 2000 });
    EXPECT_EQ (bounds.getWidth(), 360);
    // Five hundred characters still give the height of one line: the font height rounded up, plus
    // 14.
    EXPECT_EQ (bounds.getHeight(), (int) std::ceil (skinFont (12.5f, 0).getHeight()) + 14);
}

TEST (LookAndFeel, PopupItemSizes)
{
    LookAndFeel lookAndFeel;
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("", true, 20, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 9);
    lookAndFeel.getIdealPopupMenuItemSize ("Reset to default", false, 20, width, height);
    // The standard height of 20 passed in does not decide the result: a text item is 30 high, a
    // separator 9.
    EXPECT_EQ (height, 30);
    EXPECT_EQ (width, (int) std::ceil (skinFont (13.0f, 2).getStringWidthFloat ("Reset to default")) + 56);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 6);
}

TEST (LookAndFeel, JuceWidgetsGetTheFrameworkFaces)
{
    LookAndFeel lookAndFeel;
    Accent accent {};
    applySkin (Skin::black, accent);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f))->getStyle(), "Medium");
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f))->getName(), "Roboto Condensed");
    // No new LookAndFeel is made here: the existing one has to answer with the faces of the new
    // skin.
    applySkin (Skin::studio, accent);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f, juce::Font::bold))->getStyle(), "SemiBold");
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f))->getStyle(), "Regular");
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f))->getName(), "Geist");
}
} // namespace
} // namespace velor
