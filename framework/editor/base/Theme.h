#pragma once

#include "framework/processor/ForcedSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor
{
/** A product's four accent colours. */
struct Accent
{
    juce::Colour primary, secondary, tertiary, soft;
};

/** The palette every framework and product component reads when it paints. */
struct Theme
{
    juce::Colour bg, bgTop, bgAlt, panel, panelRaised, control, controlHover;
    juce::Colour line, outline, lineFaint, lineStrong;
    juce::Colour text, textDim, textFaint, textGhost;
    juce::Colour alert, caution, good, window, bright;
    Accent accent;
    Skin skin = Skin::studio;

    /** The keyboard-focus and selection colour. */
    juce::Colour focusAccent() const;
    /** The fill of a highlighted pop-up menu item. */
    juce::Colour menuHighlight() const;
    /** Primary accent at `from` to secondary accent at `to`, both alphas scaled by alphaFactor. */
    juce::ColourGradient accentGradient (juce::Point<float> from, juce::Point<float> to, float alphaFactor) const;
    juce::Colour focusRingColour() const;
};

/** The window's palette. Message thread only, like everything that paints. */
Theme& theme();
/** The palette of display screens (the spectrum analyser and the like). */
Theme& screenTheme();

/** Fills both palettes for a skin and a product accent; `black` replaces the accent with its own. */
void applySkin (Skin skin, Accent& accent);
} // namespace velor
