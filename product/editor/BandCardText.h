#pragma once

#include "product/engine/FervoParameters.h"

namespace fervo
{
/** The texts the band display writes: band names, the real drive amount of a style, a card's
    second line and crossover frequencies. Any thread; pure. */
class BandCardText
{
public:
    /** "Full"; "Low", "High"; ... "Low", "Low Mid", "Mid", "High Mid", "High" by band count. */
    static juce::String bandName (int band, int numBands);
    /** What the curve really gets: bits for Crush, 0.6 x drive in dB for Fold, drive in dB
        otherwise, with a true minus sign. */
    static juce::String driveText (int style, float driveDb);
    /** "STYLE  drive", "SOLO  STYLE  drive" when soloed, "BYPASS" when bypassed. */
    static juce::String secondLine (int style, float driveDb, bool soloed, bool bypassed);
    /** "86.5 Hz", "150 Hz", "3.00 kHz", "12.0 kHz". */
    static juce::String frequencyText (float hz);
    /** A number's "-" replaced by the Unicode minus sign. */
    static juce::String withMinusSign (const juce::String& text);
};
} // namespace fervo
