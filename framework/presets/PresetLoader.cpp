/*
 * Sets the parameters from a library entry, the default file or the plain defaults, and later
 * compares the live values with the same source. The three loads share one order: open the undo
 * transaction, note the kept values, set the parameters, put the kept values back, store the name.
 * That name is the only link to isEdited, which looks the preset up by it and keeps the values in
 * `reference` until the name changes or the reference is invalidated.
 */
#include "PresetLoader.h"

#include "PresetFile.h"
#include "framework/processor/Snapshot.h"

#include <cmath>

namespace velor
{
namespace
{
// Measured on normalised values: on a linear range of 0 to 100 a change counts as an edit once it
// exceeds 0.05.
constexpr float editedTolerance = 5.0e-4f;
} // namespace

PresetLoader::PresetLoader (juce::AudioProcessorValueTreeState& parametersToLoad,
                            StateProperties& statePropertiesToSet,
                            const PresetLibrary& presetLibrary,
                            juce::StringArray keptIds)
    : parameters (parametersToLoad)
    , stateProperties (statePropertiesToSet)
    , library (presetLibrary)
    , keptParameterIds (std::move (keptIds))
{
}

void PresetLoader::startFromDefaultFile()
{
    if (! library.hasDefault())
        return;

    resetToDefaults (parameters);
    applySnapshot (parameters, PresetFile::read (library.getDefaultFile()));

    // Cleared last, so that the changes just made cannot be undone; the pointer is null when the
    // parameters have no undo manager.
    if (parameters.undoManager != nullptr)
        parameters.undoManager->clearUndoHistory();
}

juce::String PresetLoader::getCurrentPresetName() const
{
    // startFromDefaultFile sets no name, so a new instance reads as "Default" and rebuildReference
    // compares it with the default file.
    return parameters.state.getProperty ("presetName", "Default").toString();
}

void PresetLoader::setCurrentPresetName (const juce::String& name)
{
    stateProperties.set ("presetName", name);
}

void PresetLoader::beginTransaction (const juce::String& name)
{
    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction (name);
}

PresetLoader::KeptValues PresetLoader::rememberKeptValues() const
{
    KeptValues kept;

    for (const auto& id : keptParameterIds)
        if (auto* parameter = parameters.getParameter (id))
            kept.emplace_back (parameter, parameter->getValue());

    return kept;
}

void PresetLoader::restoreKeptValues (const KeptValues& kept)
{
    // Values the load left within the tolerance are not set again, which spares the host a
    // notification.
    for (const auto& [parameter, value] : kept)
        if (std::abs (parameter->getValue() - value) >= snapshotTolerance)
            parameter->setValueNotifyingHost (value);
}

void PresetLoader::applyFactoryPreset (const FactoryPreset& preset)
{
    resetToDefaults (parameters);

    // Ids without a parameter are skipped, as is bypass; a parameter the preset does not list
    // keeps what the reset gave it.
    for (const auto& [id, value] : preset.values)
        if (auto* parameter = parameters.getParameter (id); parameter != nullptr && id != "bypass")
            setRealValueWithGesture (*parameter, value);
}

bool PresetLoader::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, library.getNumPresets()))
        return false;

    const auto entry = library.getPresetEntry (index);
    beginTransaction ("Load preset");
    const auto kept = rememberKeptValues();

    if (entry.isFactory)
    {
        applyFactoryPreset (library.getFactoryPreset (entry));
    }
    else if (const auto tree = PresetFile::read (entry.file); tree.isValid())
    {
        resetToDefaults (parameters);
        applySnapshot (parameters, tree);
    }

    restoreKeptValues (kept);
    setCurrentPresetName (entry.name);
    return true;
}

void PresetLoader::loadInit()
{
    beginTransaction ("Load init");
    const auto kept = rememberKeptValues();
    resetToDefaults (parameters);
    restoreKeptValues (kept);
    setCurrentPresetName ("Init");
}

void PresetLoader::loadDefault()
{
    beginTransaction ("Load default");
    const auto kept = rememberKeptValues();
    resetToDefaults (parameters);
    applySnapshot (parameters, PresetFile::read (library.getDefaultFile()));
    restoreKeptValues (kept);
    setCurrentPresetName ("Default");
}

// Children lacking an id or a value, or with a non-finite value, are left out, and a repeated id
// keeps its last value. An invalid tree has no children and gives an empty map, which isEdited
// takes as every parameter at its default.
std::map<juce::String, double> PresetLoader::valuesOf (const juce::ValueTree& snapshot)
{
    std::map<juce::String, double> values;

    for (const auto& child : snapshot)
    {
        const auto value = (double) child.getProperty ("value");
        if (child.hasProperty ("id") && child.hasProperty ("value") && std::isfinite (value))
            values[child.getProperty ("id").toString()] = value;
    }

    return values;
}

void PresetLoader::rebuildReference()
{
    reference = {};
    reference.name = getCurrentPresetName();

    if (reference.name == "Init")
    {
        reference.valid = true;
        return;
    }

    if (reference.name == "Default")
    {
        reference.valid = true;
        reference.values = valuesOf (PresetFile::read (library.getDefaultFile()));
        return;
    }

    // An unlisted name leaves the reference invalid, so isEdited looks it up again on every call
    // until it is found.
    const auto index = library.findFirstEntryNamed (reference.name);
    if (index < 0)
        return;

    reference.valid = true;
    const auto entry = library.getPresetEntry (index);

    if (entry.isFactory)
    {
        for (const auto& [id, value] : library.getFactoryPreset (entry).values)
            reference.values[id] = value;
    }
    else
    {
        reference.values = valuesOf (PresetFile::read (entry.file));
    }
}

bool PresetLoader::isEdited()
{
    if (! reference.valid || reference.name != getCurrentPresetName())
        rebuildReference();

    if (! reference.valid)
        return false;

    for (auto* parameter : getSettingParameters (parameters.processor))
    {
        if (keptParameterIds.contains (parameter->paramID))
            continue;

        // Reference values are in the parameter's own units and are normalised first: 25 on a
        // linear range of 0 to 100 expects 0.25, so a live 0.2504 still matches while 0.251 is an
        // edit.
        const auto found = reference.values.find (parameter->paramID);
        const auto expected = found != reference.values.end() ? parameter->convertTo0to1 ((float) found->second)
                                                              : parameter->getDefaultValue();

        if (std::abs (parameter->getValue() - expected) > editedTolerance)
            return true;
    }

    return false;
}
} // namespace velor
