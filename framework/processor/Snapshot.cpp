/*
 * Reads the parameters into a tree and writes trees or defaults back to them. Both ways of writing
 * end in setWithGesture(), so the host sees a complete gesture for each real change and nothing
 * for values already in place. Trees hold real units, while comparing and setting use the
 * normalised form.
 */
#include "Snapshot.h"

#include <cmath>

namespace velor
{
juce::Array<juce::RangedAudioParameter*> getSettingParameters (juce::AudioProcessor& processor)
{
    juce::Array<juce::RangedAudioParameter*> result;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID != "bypass")
                result.add (ranged);

    return result;
}

double getRealValue (const juce::RangedAudioParameter& parameter)
{
    // A float parameter keeps its real value; going through the normalised form and back could
    // move it by a rounding step, and a later compare would see a change that never happened.
    if (auto* floatParameter = dynamic_cast<const juce::AudioParameterFloat*> (&parameter))
        return floatParameter->get();

    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree snapshot ("SNAPSHOT");

    for (auto* parameter : getSettingParameters (parameters.processor))
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", parameter->paramID, nullptr);
        child.setProperty ("value", getRealValue (*parameter), nullptr);
        snapshot.appendChild (child, nullptr);
    }

    return snapshot;
}

void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedTarget)
{
    // Returning before the gesture begins keeps unchanged parameters from producing empty
    // gestures.
    if (std::abs (normalisedTarget - parameter.getValue()) < snapshotTolerance)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedTarget);
    parameter.endChangeGesture();
}

bool setRealValueWithGesture (juce::RangedAudioParameter& parameter, double value)
{
    if (! std::isfinite (value))
        return false;

    const auto normalised = parameter.convertTo0to1 ((float) value);
    // The value has since passed through float and the parameter's own mapping, so it is checked
    // again before it can reach the host.
    if (! std::isfinite (normalised))
        return false;

    setWithGesture (parameter, juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}

void applySnapshot (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& snapshot)
{
    for (const auto& child : snapshot)
    {
        const auto id = child.getProperty ("id").toString();
        if (id.isEmpty() || id == "bypass" || ! child.hasProperty ("value"))
            continue;

        if (auto* parameter = parameters.getParameter (id))
            setRealValueWithGesture (*parameter, (double) child.getProperty ("value"));
    }
}

void resetToDefaults (juce::AudioProcessorValueTreeState& parameters)
{
    // The round trip moves the default to a value the parameter can take. In a range from 0 to 10
    // with steps of 1, a default of 0.26 becomes 3 and then 0.3.
    for (auto* parameter : getSettingParameters (parameters.processor))
        setWithGesture (*parameter, parameter->convertTo0to1 (parameter->convertFrom0to1 (parameter->getDefaultValue())));
}
} // namespace velor
