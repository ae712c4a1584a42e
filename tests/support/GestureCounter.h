#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velor::test
{
/** Counts the change gestures a parameter reports and records the values it reports. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }

    juce::AudioProcessorParameter& parameter;
    int begun = 0, ended = 0;
    std::vector<float> values;
};
} // namespace velor::test
