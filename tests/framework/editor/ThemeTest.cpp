/*
 * Checks the colours that a skin and a product accent produce together. applySkin() fills two
 * shared records, read through theme() for the window and screenTheme() for the screens inside it,
 * and may also rewrite the accent it is given. The records outlive a single test, so each test
 * applies the skin it needs before reading them. The last test carries the records on into a
 * LookAndFeel.
 */
#include "framework/editor/base/Theme.h"
#include "framework/editor/base/LookAndFeel.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
const Accent productAccent { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) };

TEST (Theme, EachSkinFillsBothRecordsWithItsColumnAndSkin)
{
    struct Case
    {
        Skin skin;
        juce::uint32 bg, textDim, windowSkinScreenText;
        // The light instrument window still has a dark screen, so its screen record names the
        // studio skin.
        Skin screenSkin;
    };
    for (const auto& c : { Case { Skin::studio, 0xFF07090D, 0xFF9AA4B3, 0xFFE9EDF3, Skin::studio },
                           Case { Skin::instrument, 0xFFC6C6BF, 0xFF4A4C49, 0xFF1C2218, Skin::studio },
                           Case { Skin::black, 0xFF050506, 0xFFAAA7B5, 0xFFEDEAF2, Skin::black } })
    {
        // A fresh copy for each skin, because the black one overwrites the accent passed in.
        auto accent = productAccent;
        applySkin (c.skin, accent);
        EXPECT_EQ (theme().bg.getARGB(), c.bg);
        EXPECT_EQ (theme().textDim.getARGB(), c.textDim);
        EXPECT_EQ (theme().skin, c.skin);
        EXPECT_EQ (screenTheme().text.getARGB(), c.windowSkinScreenText);
        EXPECT_EQ (screenTheme().skin, c.screenSkin);
    }
}

TEST (Theme, BlackSkinBringsItsOwnAccent)
{
    auto accent = productAccent;
    applySkin (Skin::black, accent);
    EXPECT_EQ (accent.primary.getARGB(), 0xFFD8CCFFu);
    EXPECT_EQ (accent.soft.getARGB(), 0xFF1B1834u);
    EXPECT_EQ (theme().accent.primary, accent.primary);
    EXPECT_EQ (screenTheme().accent.primary.getARGB(), 0xFFEDEAF2u);
    EXPECT_EQ (screenTheme().accent.secondary.getARGB(), 0xFFC9C4DCu);
}

TEST (Theme, InstrumentScreenIsMonochromeInk)
{
    auto accent = productAccent;
    applySkin (Skin::instrument, accent);
    EXPECT_EQ (screenTheme().accent.primary.getARGB(), 0xFF1C2218u);
    EXPECT_EQ (screenTheme().accent.secondary, juce::Colour (0xFF1C2218).withAlpha (0.8f));
    EXPECT_EQ (screenTheme().window.getARGB(), 0xFF07090Du);
    EXPECT_EQ (theme().accent.primary, productAccent.primary);
}

TEST (Theme, InstrumentFocusWithoutTertiaryIsThePrimaryDesaturatedAndDarkened)
{
    auto accent = productAccent;
    // A fully transparent tertiary stands for "none" and makes focusAccent() derive its colour
    // from the primary.
    accent.tertiary = juce::Colours::transparentBlack;
    applySkin (Skin::instrument, accent);

    const auto focus = theme().focusAccent();
    EXPECT_NEAR (focus.getHue(), productAccent.primary.getHue(), 0.01f);
    // The primary has a saturation of about 0.76 and a brightness of 1, so about 0.65 and 0.82 are
    // expected. The tolerance absorbs the rounding to 8-bit channels.
    EXPECT_NEAR (focus.getSaturation(), productAccent.primary.getSaturation() * 0.85f, 0.01f);
    EXPECT_NEAR (focus.getBrightness(), productAccent.primary.getBrightness() * 0.82f, 0.01f);

    accent = productAccent;
    applySkin (Skin::instrument, accent);
    EXPECT_EQ (theme().focusAccent(), productAccent.tertiary);
    // The studio skin focuses with the primary even though a tertiary is set.
    applySkin (Skin::studio, accent);
    EXPECT_EQ (theme().focusAccent(), productAccent.primary);
}

TEST (Theme, LookAndFeelTakesThePaletteAndDarkTooltipsOnTheLightSkin)
{
    auto accent = productAccent;
    applySkin (Skin::instrument, accent);
    LookAndFeel lookAndFeel;
    applyThemeToLookAndFeel (lookAndFeel);
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId), theme().text);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), theme().panelRaised);

    applySkin (Skin::studio, accent);
    // Colours reach the LookAndFeel through this call, so it is repeated after the skin changes
    // and has to replace those of the light skin.
    applyThemeToLookAndFeel (lookAndFeel);
    EXPECT_EQ (lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId), theme().panelRaised);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), productAccent.primary.withAlpha (0.16f));
    EXPECT_EQ (lookAndFeel.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground), theme().bgTop);
}
} // namespace
} // namespace velor
