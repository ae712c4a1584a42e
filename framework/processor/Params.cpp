#include "Params.h"

#include <charconv>
#include <cmath>

namespace velor::params
{
namespace
{
    juce::ParameterID idFor (const juce::String& id) { return { id, 1 }; }

    juce::AudioParameterFloatAttributes attributes (std::function<juce::String (float)> toText,
                                                    std::function<float (const juce::String&)> fromText)
    {
        return juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([toText] (float value, int) { return toText (value); })
            .withValueFromStringFunction ([fromText] (const juce::String& text) { return fromText (text); });
    }

    // Rounds halves to even, as the current (default) floating-point rounding mode does.
    int nearestInteger (float value) { return (int) std::nearbyint (value); }
} // namespace

juce::NormalisableRange<float> logRange (float min, float max)
{
    return { min,
             max,
             [] (float start, float end, float normalised) { return start * std::pow (end / start, normalised); },
             [] (float start, float end, float value)
             { return std::log (juce::jlimit (start, end, value) / start) / std::log (end / start); },
             [] (float start, float end, float value) { return juce::jlimit (start, end, value); } };
}

juce::String decibelText (float value)
{
    if (std::abs (value) < 0.05f)
        value = 0.0f;

    auto text = std::abs (value) < 100.0f ? juce::String (value, 1) : juce::String (value);
    return (value > 0.0f ? "+" : "") + text + " dB";
}

juce::String percentText (float value)
{
    return juce::String (nearestInteger (value)) + "%";
}

juce::String frequencyText (float value)
{
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, value >= 10000.0f ? 1 : 2) + " kHz";

    if (value >= 100.0f)
        return juce::String (nearestInteger (value)) + " Hz";

    return juce::String (value, value >= 10.0f ? 1 : 2) + " Hz";
}

float parseNumber (const juce::String& text)
{
    const auto kept = text.trim().retainCharacters ("0123456789.,-+eE").replaceCharacter (',', '.').toStdString();

    // from_chars reads no leading '+', and unlike strtod it ignores the locale.
    auto* begin = kept.data();
    auto* end = kept.data() + kept.size();
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
        ++begin;

    double value = 0.0;
    if (std::from_chars (begin, end, value).ec != std::errc())
        return 0.0f;

    return (float) value;
}

float parseFrequency (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    const auto value = parseNumber (lower);
    return lower.containsChar ('k') ? value * 1000.0f : value;
}

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id,
                                                     const juce::String& name,
                                                     float min,
                                                     float max,
                                                     float defaultValue,
                                                     float step)
{
    return std::make_unique<juce::AudioParameterFloat> (idFor (id),
                                                        name,
                                                        juce::NormalisableRange<float> (min, max, step),
                                                        defaultValue,
                                                        attributes (decibelText, parseNumber));
}

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id,
                                                    const juce::String& name,
                                                    float min,
                                                    float max,
                                                    float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (idFor (id),
                                                        name,
                                                        juce::NormalisableRange<float> (min, max),
                                                        defaultValue,
                                                        attributes (percentText, parseNumber));
}

std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id,
                                                      const juce::String& name,
                                                      float min,
                                                      float max,
                                                      float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (idFor (id),
                                                        name,
                                                        logRange (min, max),
                                                        defaultValue,
                                                        attributes (frequencyText, parseFrequency));
}

IntParam::IntParam (const juce::String& id, const juce::String& name, int min, int max, int defaultValue)
    : juce::AudioParameterInt (idFor (id), name, min, max, defaultValue)
{
}
} // namespace velor::params
