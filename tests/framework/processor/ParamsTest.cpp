/*
 * Checks how parameter values are turned into text, how typed text is read back, and which ranges
 * the factory functions build. The text functions are tested directly through tables, then again
 * through finished parameters, where a value also passes through the normalised range.
 */
#include "framework/processor/Params.h"

#include <gtest/gtest.h>

namespace velor::params
{
namespace
{
juce::String textFor (const juce::RangedAudioParameter& parameter, float value)
{
    return parameter.getText (parameter.convertTo0to1 (value), 0);
}

// Goes through the normalised value, so the result is also limited to the parameter's range.
float valueFor (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return parameter.convertFrom0to1 (parameter.getValueForText (text));
}
} // namespace

TEST (Params, ValueTexts)
{
    // A value that rounds to zero shows no sign, as with 0.02 and -0.04 dB. Percentages round
    // halves to the even number, so 1.5 and 2.5 both give 2%. The frequency unit is chosen before
    // rounding, which is why 999.7 reads 1000 Hz and not 1.00 kHz, and 9999 keeps two decimals as
    // 10.00 kHz.
    const struct
    {
        juce::String (*format) (float);
        float value;
        const char* text;
    } cases[] {
        { decibelText, 9.0f, "+9.0 dB" },
        { decibelText, 0.02f, "0.0 dB" },
        { decibelText, -0.04f, "0.0 dB" },
        { decibelText, -6.0f, "-6.0 dB" },
        { decibelText, 0.05f, "+0.1 dB" },
        { decibelText, 99.9f, "+99.9 dB" },
        { percentText, 100.0f, "100%" },
        { percentText, -49.6f, "-50%" },
        { percentText, -0.4f, "0%" },
        { percentText, 0.5f, "0%" },
        { percentText, 1.5f, "2%" },
        { percentText, 2.5f, "2%" },
        { frequencyText, 20.0f, "20.0 Hz" },
        { frequencyText, 5.0f, "5.00 Hz" },
        { frequencyText, 150.0f, "150 Hz" },
        { frequencyText, 999.7f, "1000 Hz" },
        { frequencyText, 1000.0f, "1.00 kHz" },
        { frequencyText, 3000.0f, "3.00 kHz" },
        { frequencyText, 9999.0f, "10.00 kHz" },
        { frequencyText, 12500.0f, "12.5 kHz" },
        { frequencyText, 20000.0f, "20.0 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << c.value;
}

TEST (Params, TypedValues)
{
    // A comma counts as a decimal point, text after the number is ignored and text without a
    // number gives 0. For frequencies a k in either case multiplies by 1000, so "2,5 kHz" is 2500.
    const struct
    {
        float (*parse) (const juce::String&);
        const char* text;
        float value;
    } cases[] {
        { parseNumber, "-3,5 dB", -3.5f },
        { parseNumber, "  +6 dB ", 6.0f },
        { parseNumber, "12%", 12.0f },
        { parseNumber, "abc", 0.0f },
        { parseNumber, "", 0.0f },
        { parseNumber, "1e", 1.0f },
        { parseNumber, "-.5", -0.5f },
        { parseFrequency, "2.5k", 2500.0f },
        { parseFrequency, "2,5 kHz", 2500.0f },
        { parseFrequency, "2500", 2500.0f },
        { parseFrequency, "2e3 Hz", 2000.0f },
        { parseFrequency, "1.5 KHZ", 1500.0f },
        { parseFrequency, "abc", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.parse (c.text), c.value) << c.text;
}

TEST (Params, FactoriesBuildTheRightRanges)
{
    auto gain = decibels ("gain", "Gain", -24.0f, 24.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ (gain->getNormalisableRange().interval, 0.5f);
    EXPECT_EQ (textFor (*gain, -6.0f), "-6.0 dB");
    // 99 dB lies outside the range and ends up at the maximum.
    EXPECT_FLOAT_EQ (valueFor (*gain, "99 dB"), 24.0f);
    EXPECT_EQ (gain->getParameterID(), "gain");
    EXPECT_EQ (gain->getVersionHint(), 1);

    auto amount = percent ("amount", "Amount", -100.0f, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ (valueFor (*amount, "-25%"), -25.0f);

    auto cutoff = frequency ("cutoff", "Cutoff", 20.0f, 20000.0f, 1000.0f);
    // The middle of the range is the geometric mean, the square root of 20 * 20000 = 400000, so
    // equal steps are equal ratios.
    EXPECT_NEAR (cutoff->convertFrom0to1 (0.5f), 632.456f, 0.01f);
    // 10 Hz is below the range and maps to its lower end.
    EXPECT_FLOAT_EQ (cutoff->convertTo0to1 (10.0f), 0.0f);
    EXPECT_NEAR (valueFor (*cutoff, "3k"), 3000.0f, 0.01f);

    IntParam count ("count", "Count", 1, 5, 1);
    EXPECT_TRUE (count.isDiscrete());
    EXPECT_EQ (count.getCurrentValueAsText(), "1");
}
} // namespace velor::params
