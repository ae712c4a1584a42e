/*
 * Builds a palette for each skin and keeps two shared records, one for the window and one for
 * display screens. applySkin overwrites both in place, so references from theme() and
 * screenTheme() stay valid and show the new colours at the next paint. It assigns the palette
 * first, then the accent and skin, then the screen's own accent changes; each step would be undone
 * by the one before it if they were swapped. The colour methods of Theme branch on the stored
 * skin, so palette and skin have to change together.
 */
#include "Theme.h"

namespace velor
{
namespace
{
// The palette both records hold until applySkin first runs, and the base of studioSkin. It is the
// only builder that sets an accent.
Theme studioDefaults()
{
    Theme t;
    t.bg = juce::Colour (0xFF07090D);
    t.bgTop = juce::Colour (0xFF0D1117);
    t.bgAlt = juce::Colour (0xFF131821);
    t.panel = juce::Colour (0xFF11161E);
    t.panelRaised = juce::Colour (0xFF1A212C);
    t.control = juce::Colour (0xFF222A36);
    t.controlHover = juce::Colour (0xFF2B3442);
    // The first byte is alpha, so these lines tint whatever lies beneath them: 0x14 is 20 of 255,
    // about 8 % white.
    t.line = juce::Colour (0x14FFFFFF);
    t.outline = juce::Colour (0x26FFFFFF);
    t.lineFaint = juce::Colour (0x0DFFFFFF);
    t.lineStrong = juce::Colour (0x1AFFFFFF);
    t.text = juce::Colour (0xFFE9EDF3);
    t.textDim = juce::Colour (0xFF8E98A8);
    t.textFaint = juce::Colour (0xFF566070);
    t.textGhost = juce::Colour (0xFF3C4452);
    t.alert = juce::Colour (0xFFFF4D5E);
    t.caution = juce::Colour (0xFFFFB547);
    t.good = juce::Colour (0xFF3DDC97);
    t.window = juce::Colour (0xFF07090D);
    t.bright = juce::Colour (0xFFFFFFFF);
    t.accent = { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) };
    t.skin = Skin::studio;
    return t;
}

// Differs from the defaults only in two lighter text shades; applySkin later replaces the accent
// it inherits.
Theme studioSkin()
{
    auto t = studioDefaults();
    t.textDim = juce::Colour (0xFF9AA4B3);
    t.textFaint = juce::Colour (0xFF808A9A);
    return t;
}

// A light palette with dark text, whose lines are the text colour at various alphas. The accent
// stays default-constructed, which is transparent, until applySkin fills it in.
Theme instrumentWindow()
{
    Theme t;
    t.bg = juce::Colour (0xFFC6C6BF);
    t.bgTop = juce::Colour (0xFFD4D4CE);
    t.bgAlt = juce::Colour (0xFFE2E2DC);
    t.panel = juce::Colour (0xFFDCDCD6);
    t.panelRaised = juce::Colour (0xFFECECE7);
    t.control = juce::Colour (0xFFECECE7);
    t.controlHover = juce::Colour (0xFFF6F6F2);
    t.line = juce::Colour (0x26141514);
    t.outline = juce::Colour (0x55141514);
    t.lineFaint = juce::Colour (0x14141514);
    t.lineStrong = juce::Colour (0x33141514);
    t.text = juce::Colour (0xFF141514);
    t.textDim = juce::Colour (0xFF4A4C49);
    t.textFaint = juce::Colour (0xFF585A55);
    t.textGhost = juce::Colour (0xFFA3A59F);
    t.alert = juce::Colour (0xFFD93B2B);
    t.caution = juce::Colour (0xFFE0A106);
    t.good = juce::Colour (0xFF2F9E5B);
    t.window = juce::Colour (0xFFBFC1BD);
    t.bright = juce::Colour (0xFFDCDCD6);
    return t;
}

// The instrument skin's display glass: a monochrome palette around one dark ink.
Theme instrumentScreen()
{
    // Text, lines and `good` all derive from this colour, so changing it recolours them together;
    // alert and caution are set separately.
    const juce::Colour ink (0xFF1C2218);
    Theme t;
    t.bg = juce::Colour (0xFFC4CBB3);
    t.bgTop = juce::Colour (0xFFBAC1A9);
    t.bgAlt = juce::Colour (0xFFB3BBA2);
    t.panel = juce::Colour (0xFFB3BBA2);
    t.panelRaised = juce::Colour (0xFFBEC5AD);
    t.control = juce::Colour (0xFFBEC5AD);
    t.controlHover = juce::Colour (0xFFC7CDB6);
    t.line = ink.withAlpha (0.18f);
    t.outline = ink.withAlpha (0.38f);
    t.lineFaint = ink.withAlpha (0.09f);
    t.lineStrong = ink.withAlpha (0.2f);
    t.text = ink;
    t.textDim = ink.withAlpha (0.86f);
    t.textFaint = ink.withAlpha (0.78f);
    t.textGhost = ink.withAlpha (0.3f);
    t.alert = juce::Colour (0xFF7A2416);
    t.caution = juce::Colour (0xFF4F4210);
    t.good = ink;
    t.window = juce::Colour (0xFF07090D);
    t.bright = juce::Colour (0xFFCFD5C0);
    return t;
}

// Serves both window and screen; applySkin then tells them apart by accent alone.
Theme blackSkin()
{
    Theme t;
    t.bg = juce::Colour (0xFF050506);
    t.bgTop = juce::Colour (0xFF0A0A0C);
    t.bgAlt = juce::Colour (0xFF101013);
    t.panel = juce::Colour (0xFF0D0D10);
    t.panelRaised = juce::Colour (0xFF15151A);
    t.control = juce::Colour (0xFF17171C);
    t.controlHover = juce::Colour (0xFF222229);
    t.line = juce::Colour (0x18EDEAF2);
    t.outline = juce::Colour (0x2CEDEAF2);
    t.lineFaint = juce::Colour (0x10EDEAF2);
    t.lineStrong = juce::Colour (0x22EDEAF2);
    t.text = juce::Colour (0xFFEDEAF2);
    t.textDim = juce::Colour (0xFFAAA7B5);
    t.textFaint = juce::Colour (0xFF8A8796);
    t.textGhost = juce::Colour (0xFF3A3942);
    t.alert = juce::Colour (0xFFFF6B7A);
    t.caution = juce::Colour (0xFFFFC46B);
    t.good = juce::Colour (0xFF8DB8FF);
    t.window = juce::Colour (0xFF000000);
    t.bright = juce::Colour (0xFFF2EFFA);
    return t;
}
} // namespace

juce::Colour Theme::focusAccent() const
{
    if (skin != Skin::instrument)
        return accent.primary;
    // A default-constructed colour is transparent, so a product that leaves tertiary unset falls
    // through to a duller, darker primary: a brightness of 1.0 becomes 0.82.
    if (! accent.tertiary.isTransparent())
        return accent.tertiary;
    return accent.primary.withMultipliedSaturation (0.85f).withMultipliedBrightness (0.82f);
}

juce::Colour Theme::menuHighlight() const
{
    // The text tint is composited over the accent, so with opaque colours the result has an alpha
    // of about 0.23 (1 - 0.8 x 0.96).
    if (skin == Skin::instrument)
        return focusAccent().withAlpha (0.2f).overlaidWith (text.withAlpha (0.04f));
    return accent.primary.withAlpha (0.16f);
}

juce::ColourGradient Theme::accentGradient (juce::Point<float> from, juce::Point<float> to, float alphaFactor) const
{
    // The factor multiplies the alpha a colour already has: half-transparent at 0.5 ends up at a
    // quarter. The final `false` makes the gradient linear, not radial.
    return juce::ColourGradient (accent.primary.withMultipliedAlpha (alphaFactor), from, accent.secondary.withMultipliedAlpha (alphaFactor), to, false);
}

juce::Colour Theme::focusRingColour() const
{
    return skin == Skin::instrument ? text : accent.primary;
}

Theme& theme()
{
    static Theme record = studioDefaults();
    return record;
}

Theme& screenTheme()
{
    static Theme record = studioDefaults();
    return record;
}

// `accent` is both input and output. After a switch to black the caller's object holds the black
// accent, so going back to another skin needs the product's own colours passed in again.
void applySkin (Skin skin, Accent& accent)
{
    auto& window = theme();
    auto& screen = screenTheme();

    if (skin == Skin::instrument)
    {
        window = instrumentWindow();
        screen = instrumentScreen();
    }
    else if (skin == Skin::black)
    {
        window = blackSkin();
        screen = blackSkin();
        accent = { juce::Colour (0xFFD8CCFF), juce::Colour (0xFF9EC0FF), juce::Colour (0xFFD8CCFF), juce::Colour (0xFF1B1834) };
    }
    else
    {
        // Whatever is neither instrument nor black is stored as studio, so the records hold one of
        // these three values.
        skin = Skin::studio;
        window = studioSkin();
        screen = studioSkin();
    }

    window.accent = accent;
    screen.accent = accent;
    window.skin = skin;
    // A screen is never marked instrument. Its focusAccent and focusRingColour therefore return
    // its primary accent, which the instrument branch below sets to the ink.
    screen.skin = skin == Skin::black ? Skin::black : Skin::studio;

    if (skin == Skin::instrument)
    {
        // Changes only the screen's copy: the window and the caller keep the product's primary and
        // secondary, and the screen keeps the product's tertiary and soft.
        screen.accent.primary = screen.text;
        screen.accent.secondary = screen.text.withAlpha (0.8f);
    }
    else if (skin == Skin::black)
    {
        // On black screens the primary accent equals the text colour, while tertiary and soft stay
        // those of the black accent.
        screen.accent.primary = juce::Colour (0xFFEDEAF2);
        screen.accent.secondary = juce::Colour (0xFFC9C4DC);
    }
}
} // namespace velor
