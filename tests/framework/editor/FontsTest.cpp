/*
 * Pins down which typeface, height and spacing the font helpers give for a size, a weight index
 * and the current skin. The tests ask the typeface for its name, so a fallback font would be
 * noticed.
 */
#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/Theme.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
juce::String face (juce::Typeface::Ptr typeface)
{
    return typeface->getName() + " " + typeface->getStyle();
}

juce::String face (const juce::Font& font)
{
    return face (font.getTypefacePtr());
}

// The skin is shared state, so a test that depends on it applies it first.
void useSkin (Skin skin)
{
    Accent accent {};
    applySkin (skin, accent);
}

TEST (Fonts, BlackFontIsNeverBelowTwelveAndAHalf)
{
    EXPECT_FLOAT_EQ (blackFont (10.0f, 0).getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (blackFont (16.0f, 2).getHeight(), 16.0f);
}

TEST (Fonts, FacesComeFromTheEmbeddedFamilies)
{
    // Weight indices beyond either end still give a face: 9 lands on ExtraBold and -1 on Regular.
    EXPECT_EQ (face (uiFont (13.0f, 9)), "Geist ExtraBold");
    EXPECT_EQ (face (uiFont (13.0f, -1)), "Geist Regular");
    EXPECT_EQ (face (blackFont (13.0f, 3)), "Inter Bold");
    EXPECT_EQ (face (condensedTypeface (5)), "Roboto Condensed Bold");
    EXPECT_EQ (face (condensedFont (13.0f, 3, false)), "Roboto Condensed Medium");
    EXPECT_EQ (face (brandFont (31.0f, true)), "Sedgwick Ave Display Regular");
    EXPECT_EQ (face (brandFont (31.0f, false)), "Sedgwick Ave Regular");
}

TEST (Fonts, SkinFontIsInterUnderBlackAndLargerGeistElsewhere)
{
    useSkin (Skin::black);
    EXPECT_FLOAT_EQ (skinFont (13.0f, 1).getHeight(), 13.0f);
    EXPECT_EQ (face (skinFont (13.0f, 1)), "Inter Medium");
    useSkin (Skin::studio);
    // Geist is enlarged by 1.12: 13 becomes 14.56 and 11.5 becomes 12.88.
    EXPECT_FLOAT_EQ (skinFont (13.0f, 1).getHeight(), 14.56f);
    EXPECT_FLOAT_EQ (skinFont (11.5f, 0).getHeight(), 12.88f);
}

TEST (Fonts, TabularFiguresGiveEveryDigitOneWidth)
{
    useSkin (Skin::studio);
    const auto tabular = valueFont (13.0f, 2);
    EXPECT_FLOAT_EQ (tabular.getStringWidthFloat ("1111"), tabular.getStringWidthFloat ("0000"));
    EXPECT_FLOAT_EQ (tabular.getStringWidthFloat ("-1.5 dB"), tabular.getStringWidthFloat ("-8.0 dB"));

    const auto proportional = uiFont (13.0f, 2, false);
    // The counter-check: without tabular figures a 1 is narrower than a 0, so the equal widths
    // above are not simply a property of the font.
    EXPECT_LT (proportional.getStringWidthFloat ("1111"), proportional.getStringWidthFloat ("0000"));
}

TEST (Fonts, CondensedFontScalesAndTracks)
{
    const auto font = condensedFont (10.0f, 4, true);
    // The size is multiplied by 1.355; the tracking is a fraction of the font height.
    EXPECT_FLOAT_EQ (font.getHeight(), 13.55f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.02f);
    EXPECT_EQ (font.getTypefacePtr()->getStyle(), "Bold");
}
} // namespace
} // namespace velor
