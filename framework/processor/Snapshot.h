#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Complete parameter settings as trees, shared by the A/B compare, the host state and the preset
    files. A snapshot is a "SNAPSHOT" tree with one "PARAM" child ("id", "value" in the parameter's
    own units) per ranged parameter in processor order, "bypass" excepted: bypassing is never part
    of a setting. Message thread only. */
namespace velor
{
/** Values closer than this (normalised) count as equal and are not sent to the host. */
constexpr float snapshotTolerance = 1.0e-7f;

/** The parameters that settings include: every ranged parameter except "bypass". */
juce::Array<juce::RangedAudioParameter*> getSettingParameters (juce::AudioProcessor& processor);

juce::ValueTree captureSnapshot (juce::AudioProcessorValueTreeState& parameters);

/** Sets every parameter named by a child of `snapshot`, whatever the child's type; parameters
    without a child, unknown ids, "bypass" and values that are not finite numbers are left alone. */
void applySnapshot (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& snapshot);

/** Sets a parameter inside a complete gesture, notifying the host, unless it is already within
    snapshotTolerance of `normalisedTarget`. */
void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedTarget);

/** Sets `parameter` to `value` in its own units with setWithGesture; false for a value that is not
    a finite number. */
bool setRealValueWithGesture (juce::RangedAudioParameter& parameter, double value);

/** Sets every setting parameter to its default, each through setWithGesture. */
void resetToDefaults (juce::AudioProcessorValueTreeState& parameters);

/** The parameter's current value in its own units. */
double getRealValue (const juce::RangedAudioParameter& parameter);
} // namespace velor
