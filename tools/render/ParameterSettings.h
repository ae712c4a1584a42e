#pragma once

#include "framework/processor/VelorProcessor.h"

#include <vector>

namespace velor::render
{
/** The settings a render applies, built on a reference processor of this build: every parameter
    at its default, then a factory or user preset by name, then single parameters by id, each
    value read by that parameter's own text parsing. The result is a list of normalised values by
    parameter id, which applyTo hands to any processor with those ids: a processor of this build
    or a plug-in bundle loaded by a host. Message thread only. */
class ParameterSettings
{
public:
    explicit ParameterSettings (VelorProcessor& reference);

    /** Loads the preset called `name` over the defaults (an exact name first, then one that
        differs only in case). */
    juce::Result applyPreset (const juce::String& name);

    /** Sets the parameter `id` from typed text: a number with or without its unit for numeric
        parameters ("18", "-3 dB", "2.5k"), a choice's name in any case, or on/off for switches. */
    juce::Result set (const juce::String& id, const juce::String& text);

    /** Gives every setting parameter of `processor` the reference's value, matching parameters by
        id, or by the id a VST3 host sees for a JUCE plug-in. Fails when the processor lacks a
        parameter whose value is not its default. */
    juce::Result applyTo (juce::AudioProcessor& processor) const;

    /** "id=value" for each parameter away from its default, in host order. */
    juce::StringArray describeChanges() const;

    /** Every setting parameter: id, name, range and default. */
    juce::String listParameters() const;
    /** The preset library: factory presets, then the user's, each with its category. */
    juce::String listPresets() const;

    /** The parameter of `processor` that answers to `id`, or nullptr. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

private:
    juce::RangedAudioParameter* find (const juce::String& id) const;
    static juce::String rangeText (const juce::RangedAudioParameter& parameter);
    /** The text to hand to the parameter's own parsing, or an empty text when it cannot be read. */
    static juce::String canonicalText (const juce::RangedAudioParameter& parameter, const juce::String& text);

    VelorProcessor& reference;
};
} // namespace velor::render
