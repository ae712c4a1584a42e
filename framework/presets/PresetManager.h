#pragma once

#include "FactoryPreset.h"
#include "PresetBrowserModel.h"
#include "PresetEntry.h"
#include "PresetLibrary.h"
#include "PresetLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velor
{
/** The preset library of one processor as its editor and tools use it: the factory presets
    followed by the user's preset files, loading, stepping, searching, favourites, the default
    preset, and whether the settings differ from the preset they came from. It wires the library
    (entries and files), the loader (parameters and the edited marker) and the browser model, keeps
    the current entry and sends a change message whenever the library, the current preset or the
    favourites change. Message thread only. */
class PresetManager : public juce::ChangeBroadcaster
{
public:
    /** Scans the library, reads the favourites and, when the user has saved a default preset,
        applies it with nothing left to undo. `vendor` names the maker's folder; the parameters
        named by keptParameterIds keep their values across every load. */
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   StateProperties& stateProperties,
                   const juce::String& vendor,
                   const juce::String& shortName,
                   std::vector<FactoryPreset> factoryPresets,
                   juce::StringArray keptParameterIds);

    /** The maker's folder name, as the product gave it. */
    const juce::String& getVendor() const noexcept { return library.getVendor(); }
    /** The documents folder's vendor / short name: holds "Presets", the default preset and the
        favourites. */
    juce::File getRootFolder() const { return library.getRootFolder(); }
    juce::File getPresetsFolder() const { return library.getPresetsFolder(); }

    /** Rebuilds the list: the factory presets in order, then the "*.velorpreset" files of the
        presets folder sorted by path, ignoring case. */
    void rescan();

    int getNumPresets() const noexcept { return library.getNumPresets(); }
    /** An empty entry for an index outside the list. */
    PresetEntry getPresetEntry (int index) const { return library.getPresetEntry (index); }
    /** The entry's category, or "Factory" when it has none. */
    static juce::String getCategoryLabel (const PresetEntry& entry) { return PresetBrowserModel::getCategoryLabel (entry); }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return library.getFactoryPresets(); }

    juce::String getCurrentPresetName() const { return loader.getCurrentPresetName(); }
    /** The listed entry of the current preset, -1 for "Init", "Default" or a name not listed. */
    int getCurrentIndex();

    /** Loads entry `index` over the defaults; the kept parameters keep their values. */
    void loadPreset (int index);
    /** Loads the entry `delta` steps away, wrapping at both ends. */
    void stepPreset (int delta);
    void loadInit();
    void loadDefault();
    /** Reloads the current preset by name, discarding edits. */
    void revert();

    /** Whether the settings differ from the current preset's by more than 5e-4 of a range. */
    bool isEdited() { return loader.isEdited(); }

    /** Indices of the entries whose name, category and description hold every word of the query;
        a double-quoted phrase counts as one word. */
    std::vector<int> search (const juce::String& query) const { return browserModel.search (query); }
    std::vector<BrowserRow> buildBrowserRows (const juce::String& query) const { return browserModel.buildRows (query); }

    /** Writes the current settings as a user preset, replacing only a preset of the same name. */
    bool savePreset (const juce::String& name, const juce::String& description);
    /** Fails for factory presets and when a preset of the new name exists. */
    bool renamePreset (int index, const juce::String& newName);
    /** Moves a user preset's file to the trash (deletes it where there is none). */
    bool deletePreset (int index);

    /** "F:" or "U:" followed by the entry's name; empty for an index outside the list. */
    juce::String getFavouriteTag (int index) const { return library.getFavouriteTag (index); }
    bool isFavourite (int index) const { return library.isFavourite (index); }
    void setFavourite (int index, bool shouldBeFavourite);

    /** Stores the current settings as the preset a new instance starts from. */
    bool saveAsDefault();
    bool clearDefault();
    bool hasDefault() const { return library.hasDefault(); }

private:
    void finishLoad (int index);

    PresetLibrary library;
    PresetLoader loader;
    PresetBrowserModel browserModel;
    int currentIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace velor
