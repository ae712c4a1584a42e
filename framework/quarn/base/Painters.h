#pragma once

#include "Finish.h"

/** The widget kit's small painters: glass wells, lamps, engraved labels, brushed metal and
    readouts. Message thread only. */
namespace quarn
{
/** A recessed glass well for readouts and meters. */
void drawWell (juce::Graphics& g, juce::Rectangle<float> area, Finish finish);
void drawLampSocket (juce::Graphics& g, juce::Point<float> centre, float radius);
void drawLitLamp (juce::Graphics& g, juce::Point<float> centre, float radius);
/** Upper-case text cut into the metal, centred on centreX; squeezed to maxWidth when positive. */
void drawEngravedLabel (juce::Graphics& g, const juce::String& text, float centreX, float baselineY, float size, float opacity, float maxWidth);
/** Brushed metal across `area`, every stop's alpha scaled by opacity. */
juce::ColourGradient metalGradient (juce::Rectangle<float> area, float opacity);
/** Numbers with tabular figures. */
juce::Font digitFont (float size, int weight);
/** The width drawReadout gives `text` and `unit` at `size` while it has room for them. */
float readoutWidth (const juce::String& text, float size, const juce::String& unit);
/** A number and its unit, vertically centred in `area`, centred or left-aligned; tightened and
    then shrunk where the area is narrower than readoutWidth. */
void drawReadout (juce::Graphics& g,
                  juce::Rectangle<float> area,
                  const juce::String& text,
                  float size,
                  const juce::String& unit,
                  float opacity,
                  bool leftAligned,
                  juce::Colour colour);
} // namespace quarn
