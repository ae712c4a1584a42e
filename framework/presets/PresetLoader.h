#pragma once

#include "PresetLibrary.h"
#include "framework/processor/StateProperties.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <utility>
#include <vector>

namespace velor
{
/** Brings the library's presets into the parameters and tells whether the settings still match
    the preset they came from (the edited marker). Every load starts from the parameter defaults,
    is one undo transaction, and leaves the kept parameters (switches of the listening situation
    that the product names) as they were; the edited marker ignores them too. The
    current preset's name is the state property "presetName" (absent means "Default"), so it
    travels with the host state. Message thread only. */
class PresetLoader
{
public:
    PresetLoader (juce::AudioProcessorValueTreeState& parameters,
                  StateProperties& stateProperties,
                  const PresetLibrary& library,
                  juce::StringArray keptParameterIds);

    /** Sets the parameters to the library's default preset file, when there is one, with nothing
        left to undo; the current name stays absent. For a new instance. */
    void startFromDefaultFile();

    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    /** Loads library entry `index` and makes it current; a user file that cannot be read changes
        no parameter but still becomes current. False, and nothing done, outside the list. */
    bool loadPreset (int index);
    /** The parameter defaults, named "Init". */
    void loadInit();
    /** The default preset file over the parameter defaults, named "Default". */
    void loadDefault();

    /** Whether the settings differ from the current preset's by more than 5e-4 of a range; false
        for a name the library does not list. */
    bool isEdited();
    /** Makes the next isEdited read the current preset again, after the files changed. */
    void invalidateReference() noexcept { reference.valid = false; }

private:
    struct Reference
    {
        juce::String name;
        bool valid = false;
        std::map<juce::String, double> values;
    };

    /** Normalised values of the kept parameters that exist. */
    using KeptValues = std::vector<std::pair<juce::RangedAudioParameter*, float>>;

    void beginTransaction (const juce::String& name);
    KeptValues rememberKeptValues() const;
    static void restoreKeptValues (const KeptValues& kept);
    void applyFactoryPreset (const FactoryPreset& preset);
    void rebuildReference();
    static std::map<juce::String, double> valuesOf (const juce::ValueTree& snapshot);

    juce::AudioProcessorValueTreeState& parameters;
    StateProperties& stateProperties;
    const PresetLibrary& library;
    const juce::StringArray keptParameterIds;
    Reference reference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLoader)
};
} // namespace velor
