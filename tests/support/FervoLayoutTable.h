/*
 * Gives tests a compile-time table of the parameter layout they can expect, one row per parameter
 * with its identity, range, default and default display text. Row order is part of the
 * expectation: band 1 uses bare ids such as "drive" except for "solo1" and "bandBypass1", later
 * bands add their number, and the emphasis and sag rows of all bands follow the band 5 block, just
 * before "bypass". The array length is written out, so a new row needs the count raised too; a
 * count larger than the rows would leave trailing entries with null strings.
 */
#pragma once

#include <array>

namespace fervo::test
{
// Tells apart rows whose numbers look alike but whose values read differently: 0 to 1 is a switch,
// while 0 to 4 is a list of choices.
enum class Kind
{
    // Shown with one decimal and a plus sign above zero: 9 reads "+9.0 dB", 0 reads "0.0 dB".
    decibels,
    // Held as whole percent, not as a fraction: 100 reads "100%". Two-sided controls start at
    // -100.
    percent,
    // Held in hertz even where the text switches unit: 800 reads "800 Hz", 3000 reads "3.00 kHz".
    frequency,
    style,
    // The value is a choice index, not the factor shown: index 2 reads "4x".
    quality,
    toggle,
    integer
};

// Rows fill this aggregate by position, so reordering members changes what each row means.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // In the parameter's own units, not normalised to 0..1. All three are floats, so swapped
    // values would still compile.
    float min, max, defaultValue;
    const char* defaultText;
};

/** The saturator's parameters in host order, as hosts see them. */
inline constexpr std::array<ExpectedParameter, 54> expectedLayout { {
    { "drive", "Drive", Kind::decibels, 0, 36, 9, "+9.0 dB" },
    { "style", "Style", Kind::style, 0, 6, 0, "Tube" },
    { "bias", "Bias", Kind::percent, 0, 100, 0, "0%" },
    { "tone", "Tone", Kind::percent, -100, 100, 0, "0%" },
    { "mix", "Mix", Kind::percent, 0, 100, 100, "100%" },
    { "output", "Output", Kind::decibels, -24, 24, 0, "0.0 dB" },
    { "autoGain", "Auto Gain", Kind::toggle, 0, 1, 1, "On" },
    { "oversampling", "Quality", Kind::quality, 0, 4, 2, "4x" },
    { "bands", "Bands", Kind::integer, 1, 5, 1, "1" },
    { "xover1", "Crossover 1", Kind::frequency, 20, 20000, 150, "150 Hz" },
    { "xover2", "Crossover 2", Kind::frequency, 20, 20000, 800, "800 Hz" },
    { "xover3", "Crossover 3", Kind::frequency, 20, 20000, 3000, "3.00 kHz" },
    { "xover4", "Crossover 4", Kind::frequency, 20, 20000, 8000, "8.00 kHz" },
    { "solo1", "Solo 1", Kind::toggle, 0, 1, 0, "Off" },
    { "bandBypass1", "Band Bypass 1", Kind::toggle, 0, 1, 0, "Off" },
    { "drive2", "Drive 2", Kind::decibels, 0, 36, 9, "+9.0 dB" },
    { "style2", "Style 2", Kind::style, 0, 6, 0, "Tube" },
    { "bias2", "Bias 2", Kind::percent, 0, 100, 0, "0%" },
    { "tone2", "Tone 2", Kind::percent, -100, 100, 0, "0%" },
    { "mix2", "Mix 2", Kind::percent, 0, 100, 100, "100%" },
    { "solo2", "Solo 2", Kind::toggle, 0, 1, 0, "Off" },
    { "bandBypass2", "Band Bypass 2", Kind::toggle, 0, 1, 0, "Off" },
    { "drive3", "Drive 3", Kind::decibels, 0, 36, 9, "+9.0 dB" },
    { "style3", "Style 3", Kind::style, 0, 6, 0, "Tube" },
    { "bias3", "Bias 3", Kind::percent, 0, 100, 0, "0%" },
    { "tone3", "Tone 3", Kind::percent, -100, 100, 0, "0%" },
    { "mix3", "Mix 3", Kind::percent, 0, 100, 100, "100%" },
    { "solo3", "Solo 3", Kind::toggle, 0, 1, 0, "Off" },
    { "bandBypass3", "Band Bypass 3", Kind::toggle, 0, 1, 0, "Off" },
    { "drive4", "Drive 4", Kind::decibels, 0, 36, 9, "+9.0 dB" },
    { "style4", "Style 4", Kind::style, 0, 6, 0, "Tube" },
    { "bias4", "Bias 4", Kind::percent, 0, 100, 0, "0%" },
    { "tone4", "Tone 4", Kind::percent, -100, 100, 0, "0%" },
    { "mix4", "Mix 4", Kind::percent, 0, 100, 100, "100%" },
    { "solo4", "Solo 4", Kind::toggle, 0, 1, 0, "Off" },
    { "bandBypass4", "Band Bypass 4", Kind::toggle, 0, 1, 0, "Off" },
    { "drive5", "Drive 5", Kind::decibels, 0, 36, 9, "+9.0 dB" },
    { "style5", "Style 5", Kind::style, 0, 6, 0, "Tube" },
    { "bias5", "Bias 5", Kind::percent, 0, 100, 0, "0%" },
    { "tone5", "Tone 5", Kind::percent, -100, 100, 0, "0%" },
    { "mix5", "Mix 5", Kind::percent, 0, 100, 100, "100%" },
    { "solo5", "Solo 5", Kind::toggle, 0, 1, 0, "Off" },
    { "bandBypass5", "Band Bypass 5", Kind::toggle, 0, 1, 0, "Off" },
    { "emphasis", "Emphasis", Kind::percent, -100, 100, 0, "0%" },
    { "sag", "Sag", Kind::percent, 0, 100, 0, "0%" },
    { "emphasis2", "Emphasis 2", Kind::percent, -100, 100, 0, "0%" },
    { "sag2", "Sag 2", Kind::percent, 0, 100, 0, "0%" },
    { "emphasis3", "Emphasis 3", Kind::percent, -100, 100, 0, "0%" },
    { "sag3", "Sag 3", Kind::percent, 0, 100, 0, "0%" },
    { "emphasis4", "Emphasis 4", Kind::percent, -100, 100, 0, "0%" },
    { "sag4", "Sag 4", Kind::percent, 0, 100, 0, "0%" },
    { "emphasis5", "Emphasis 5", Kind::percent, -100, 100, 0, "0%" },
    { "sag5", "Sag 5", Kind::percent, 0, 100, 0, "0%" },
    { "bypass", "Bypass", Kind::toggle, 0, 1, 0, "Off" },
} };
} // namespace fervo::test
