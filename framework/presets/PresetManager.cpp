/*
 * Passes each request to the library or the loader, then brings the current index and the
 * listeners up to date. Loads end in finishLoad; saving, renaming and deleting end in rescan,
 * which renews the list, the loader's reference and the index before it announces the change.
 */
#include "PresetManager.h"

namespace velor
{
// The loader and the browser model are handed the library, so it must stay declared before them in
// the class.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters,
                              StateProperties& stateProperties,
                              const juce::String& vendor,
                              const juce::String& shortName,
                              std::vector<FactoryPreset> factoryPresets,
                              juce::StringArray keptParameterIds)
    : library (parameters, vendor, shortName, std::move (factoryPresets))
    , loader (parameters, stateProperties, library, std::move (keptParameterIds))
    , browserModel (library)
{
    rescan();
    loader.startFromDefaultFile();
}

void PresetManager::rescan()
{
    library.rescan();
    loader.invalidateReference();
    // User files follow the factory presets, so the last match prefers a user preset to a factory
    // one of the same name.
    currentIndex = library.findLastEntryNamed (getCurrentPresetName());
    sendChangeMessage();
}

int PresetManager::getCurrentIndex()
{
    // A host state load or an undo can change the name behind the library's back.
    const auto name = getCurrentPresetName();
    // The cached index is kept while its entry still bears the current name, so among entries of
    // equal name the loaded one stays current.
    if (! juce::isPositiveAndBelow (currentIndex, getNumPresets()) || library.getEntries()[(size_t) currentIndex].name != name)
        currentIndex = library.findLastEntryNamed (name);

    return currentIndex;
}

void PresetManager::finishLoad (int index)
{
    currentIndex = index;
    sendChangeMessage();
}

void PresetManager::loadPreset (int index)
{
    if (loader.loadPreset (index))
        finishLoad (index);
}

void PresetManager::stepPreset (int delta)
{
    const auto count = getNumPresets();
    if (count == 0)
        return;

    const auto current = getCurrentIndex();
    if (current < 0)
        loadPreset (delta <= 0 ? count - 1 : 0);
    else
        loadPreset ((count + (delta + current) % count) % count);
}

void PresetManager::loadInit()
{
    loader.loadInit();
    finishLoad (-1);
}

void PresetManager::loadDefault()
{
    loader.loadDefault();
    finishLoad (-1);
}

void PresetManager::revert()
{
    const auto name = getCurrentPresetName();

    if (name == "Init")
        loadInit();
    else if (const auto index = library.findFirstEntryNamed (name); index >= 0)
        loadPreset (index);
    else
        loadDefault();
}

bool PresetManager::savePreset (const juce::String& name, const juce::String& description)
{
    const auto stored = library.savePreset (name, description);
    if (stored.isEmpty())
        return false;

    // The name must be set before the rescan, which finds the current index by it.
    loader.setCurrentPresetName (stored);
    rescan();
    return true;
}

bool PresetManager::renamePreset (int index, const juce::String& newName)
{
    const auto oldName = library.getPresetEntry (index).name;
    const auto renamed = library.renamePreset (index, newName);
    if (renamed.isEmpty())
        return false;

    if (getCurrentPresetName() == oldName)
        loader.setCurrentPresetName (renamed);

    rescan();
    return true;
}

bool PresetManager::deletePreset (int index)
{
    if (! library.isUserPreset (index))
        return false;

    const auto deleted = library.deletePreset (index);
    // Runs even when the deletion failed, so the list follows the folder either way.
    rescan();
    return deleted;
}

void PresetManager::setFavourite (int index, bool shouldBeFavourite)
{
    if (library.setFavourite (index, shouldBeFavourite))
        sendChangeMessage();
}

bool PresetManager::saveAsDefault()
{
    if (! library.saveAsDefault())
        return false;

    loader.invalidateReference();
    return true;
}

bool PresetManager::clearDefault()
{
    // Only marks the reference stale; the next isEdited reads the file, after the removal below.
    loader.invalidateReference();
    return library.clearDefault();
}
} // namespace velor
