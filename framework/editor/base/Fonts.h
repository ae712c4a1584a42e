#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's embedded typefaces and the fonts every component paints with. Typefaces are
    created once per process on first use; the fonts are cheap values. Message thread only. */
namespace velor
{
/** Geist; weight 0 Regular .. 4 ExtraBold. Tabular figures give every digit the same width. */
juce::Font uiFont (float height, int weight, bool tabularFigures = false);
/** Inter; weight 0 Regular .. 3 Bold; never smaller than 12.5. */
juce::Font blackFont (float height, int weight);
/** Sedgwick Ave, or Sedgwick Ave Display. */
juce::Font brandFont (float height, bool display);
/** Roboto Condensed: 0 Medium, 1 Bold. */
juce::Typeface::Ptr condensedTypeface (int index);
/** Roboto Condensed, Medium up to weight 3 and Bold above, slightly tracked out. */
juce::Font condensedFont (float size, int weight, bool tabularFigures);
/** Numbers, with tabular figures. */
juce::Font valueFont (float size, int weight);
/** Large titles; cssWeight as in a style sheet (400, 600...). */
juce::Font displayFont (float size, int cssWeight);
/** Small captions. */
juce::Font captionFont (float size);
/** The rule every framework text follows: `size` is the black skin's size, the other skins draw
    Geist 12 % larger. */
juce::Font skinFont (float size, int weight);

/** The typefaces JUCE's own widgets should use in place of the default sans-serif. */
juce::Typeface::Ptr defaultSansTypeface (bool bold);
} // namespace velor
