/*
 * Builds the plug-in's float parameters from three parts: a range, a function that writes the
 * value as text and one that reads text back. decibels(), percent() and frequency() each pick such
 * a set and pass it to floatParameter(). The readers accept what the writers produce, units
 * included, because parseNumber() drops characters that cannot belong to a number.
 */
#include "Params.h"

#include <charconv>
#include <cmath>

namespace velor::params
{
namespace
{
std::unique_ptr<juce::AudioParameterFloat> floatParameter (const juce::String& id,
                                                           const juce::String& name,
                                                           juce::NormalisableRange<float> range,
                                                           float defaultValue,
                                                           juce::String (*toText) (float),
                                                           float (*fromText) (const juce::String&))
{
    // The lambda ignores the maximum text length that JUCE passes as its second argument.
    const auto attributes = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction ([toText] (float value, int)
                                                              { return toText (value); })
                                .withValueFromStringFunction (fromText);
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue, attributes);
}

// Rounds halves to even, as the current (default) floating-point rounding mode does.
int nearestInteger (float value) { return (int) std::nearbyint (value); }
} // namespace

// Equal steps of the normalised value multiply by equal ratios: from 20 to 20000, 0.5 gives about
// 632. Both ends must be positive and different, or the logarithms and the division break down.
// The last function clamps without snapping to a step.
juce::NormalisableRange<float> logRange (float min, float max)
{
    return { min,
             max,
             [] (float start, float end, float normalised)
             { return start * std::pow (end / start, normalised); },
             [] (float start, float end, float value)
             { return std::log (juce::jlimit (start, end, value) / start) / std::log (end / start); },
             [] (float start, float end, float value)
             { return juce::jlimit (start, end, value); } };
}

juce::String decibelText (float value)
{
    // These would print as zero anyway; setting them to 0 avoids "+0.0" and "-0.0".
    if (std::abs (value) < 0.05f)
        value = 0.0f;

    auto text = std::abs (value) < 100.0f ? juce::String (value, 1) : juce::String (value);
    // Negative numbers bring their own sign: 3 becomes "+3.0 dB" and -3 becomes "-3.0 dB".
    return (value > 0.0f ? "+" : "") + text + " dB";
}

juce::String percentText (float value)
{
    // Halves go to the even neighbour: 12.5 shows "12%" and 13.5 shows "14%".
    return juce::String (nearestInteger (value)) + "%";
}

juce::String frequencyText (float value)
{
    // Decimals shrink as the value grows: 1500 gives "1.50 kHz" and 12000 gives "12.0 kHz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, value >= 10000.0f ? 1 : 2) + " kHz";

    if (value >= 100.0f)
        return juce::String (nearestInteger (value)) + " Hz";

    return juce::String (value, value >= 10.0f ? 1 : 2) + " Hz";
}

float parseNumber (const juce::String& text)
{
    // A comma counts as a decimal point, so "-6,5 dB" becomes "-6.5"; the e is kept for exponents
    // such as "1e3".
    const auto kept = text.trim().retainCharacters ("0123456789.,-+eE").replaceCharacter (',', '.').toStdString();

    // from_chars reads no leading '+', and unlike strtod it ignores the locale.
    auto* begin = kept.data();
    auto* end = kept.data() + kept.size();
    // The plus stays in front of a minus, so "+-3" fails to parse instead of being read as -3.
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
        ++begin;

    double value = 0.0;
    // Parsing stops at the first character that does not fit and keeps the number before it; empty
    // text or a value beyond double's range gives 0.
    if (std::from_chars (begin, end, value).ec != std::errc())
        return 0.0f;

    return (float) value;
}

float parseFrequency (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    const auto value = parseNumber (lower);
    // The unit is looked up in the full text because parseNumber() drops it: "2.5 kHz" gives 2.5,
    // then 2500.
    return lower.containsChar ('k') ? value * 1000.0f : value;
}

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id,
                                                     const juce::String& name,
                                                     float min,
                                                     float max,
                                                     float defaultValue,
                                                     float step)
{
    return floatParameter (id, name, { min, max, step }, defaultValue, decibelText, parseNumber);
}

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id,
                                                    const juce::String& name,
                                                    float min,
                                                    float max,
                                                    float defaultValue)
{
    // The range has no step, so the value can lie between the whole percentages shown.
    return floatParameter (id, name, { min, max }, defaultValue, percentText, parseNumber);
}

std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id,
                                                      const juce::String& name,
                                                      float min,
                                                      float max,
                                                      float defaultValue)
{
    // min must be above zero for the logarithmic range.
    return floatParameter (id, name, logRange (min, max), defaultValue, frequencyText, parseFrequency);
}

IntParam::IntParam (const juce::String& parameterId, const juce::String& parameterName, int minValue, int maxValue, int defaultInteger)
    : juce::AudioParameterInt (juce::ParameterID { parameterId, 1 }, parameterName, minValue, maxValue, defaultInteger)
{
}
} // namespace velor::params
