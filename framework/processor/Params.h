#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Parameter factories shared by every product, so that all of them show and parse decibels,
    percentages and frequencies the same way. Every id gets version hint 1. */
namespace velor::params
{
/** A range whose normalised value moves geometrically from min to max. */
juce::NormalisableRange<float> logRange (float min, float max);

/** Linear range in dB, interval `step` (0 = continuous); reads like "+9.0 dB". */
std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id,
                                                     const juce::String& name,
                                                     float min,
                                                     float max,
                                                     float defaultValue,
                                                     float step);

/** Linear, continuous range in percent; reads like "-50%". */
std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id,
                                                    const juce::String& name,
                                                    float min,
                                                    float max,
                                                    float defaultValue);

/** Logarithmic range in Hz; reads like "150 Hz" or "3.00 kHz" and accepts "3k". */
std::unique_ptr<juce::AudioParameterFloat> frequency (const juce::String& id,
                                                      const juce::String& name,
                                                      float min,
                                                      float max,
                                                      float defaultValue);

juce::String decibelText (float value);
juce::String percentText (float value);
juce::String frequencyText (float value);

/** Reads the leading number of a typed value, ignoring units and accepting a decimal comma. */
float parseNumber (const juce::String& text);
/** As parseNumber, but a "k" anywhere multiplies by 1000. */
float parseFrequency (const juce::String& text);

/** An integer parameter that tells hosts it is discrete, so they step through its values. */
class IntParam : public juce::AudioParameterInt
{
public:
    IntParam (const juce::String& parameterId, const juce::String& parameterName, int minValue, int maxValue, int defaultInteger);

    bool isDiscrete() const override { return true; }
};
} // namespace velor::params
