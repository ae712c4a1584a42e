/*
 * Formats band, drive and frequency values for display; secondLine() builds on driveText(), which
 * first converts the drive to what the style applies.
 */
#include "BandCardText.h"

#include "product/engine/SaturationStyle.h"

namespace fervo
{
namespace
{
constexpr float driveRangeDb = 36.0f;
} // namespace

juce::String BandCardText::bandName (int band, int numBands)
{
    static const juce::StringArray names[maxBands] {
        { "Full" },
        { "Low", "High" },
        { "Low", "Mid", "High" },
        { "Low", "Low Mid", "High Mid", "High" },
        { "Low", "Low Mid", "Mid", "High Mid", "High" },
    };
    const auto& list = names[juce::jlimit (1, maxBands, numBands) - 1];
    // A band past the end takes the last name: band 7 of 3 is "High".
    return list[juce::jlimit (0, list.size() - 1, band)];
}

juce::String BandCardText::withMinusSign (const juce::String& text)
{
    return text.replace ("-", juce::String::charToString ((juce::juce_wchar) 0x2212));
}

juce::String BandCardText::driveText (int style, float driveDb)
{
    // Drive runs from 16 bits at 0 dB down to 3 at 36 dB; 18 dB gives "9.5 BIT".
    if (style == (int) SaturationStyle::crush)
        return juce::String (16.0f - 13.0f * juce::jlimit (0.0f, 1.0f, driveDb / driveRangeDb), 1) + " BIT";

    const auto realDb = style == (int) SaturationStyle::fold ? 0.6f * driveDb : driveDb;
    auto amount = std::max (-100.0f, 20.0f * std::log10 (std::pow (10.0f, realDb / 20.0f)));
    // Values that would round to zero become exactly zero, so neither a plus nor a minus sign
    // appears.
    if (std::abs (amount) < 0.05f)
        amount = 0.0f;
    return withMinusSign ((amount > 0.0f ? "+" : "") + juce::String (amount, 1) + " dB");
}

juce::String BandCardText::secondLine (int style, float driveDb, bool soloed, bool bypassed)
{
    // Bypass wins over solo.
    if (bypassed)
        return "BYPASS";
    const auto line = styleNames()[style].toUpperCase() + "  " + driveText (style, driveDb);
    return soloed ? "SOLO  " + line : line;
}

juce::String BandCardText::frequencyText (float hz)
{
    if (hz < 100.0f)
        return juce::String (hz, 1) + " Hz";
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";
}
} // namespace fervo
