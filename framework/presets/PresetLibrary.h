#pragma once

#include "FactoryPreset.h"
#include "Favourites.h"
#include "PresetEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace velor
{
/** The presets one processor can load and the files behind them: the product's factory presets
    followed by the user's preset files, the favourites and the default preset, all in the folder
    of the maker and the product in the user's documents. It writes the current settings of its
    parameters to files but never loads a preset (PresetLoader does). Message thread only. */
class PresetLibrary
{
public:
    /** Reads the favourites; the list stays empty until the first rescan. `vendor` names the
        maker's folder and must not be empty. */
    PresetLibrary (juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& vendor,
                   const juce::String& shortName,
                   std::vector<FactoryPreset> factoryPresets);

    const juce::String& getVendor() const noexcept { return vendor; }

    /** The documents folder / vendor / short name: holds "Presets", the default preset and the
        favourites. */
    juce::File getRootFolder() const;
    juce::File getPresetsFolder() const;
    juce::File getDefaultFile() const;

    /** Rebuilds the list: the factory presets in order, then the "*.velorpreset" files of the
        presets folder sorted by path, ignoring case. */
    void rescan();

    int getNumPresets() const noexcept { return (int) entries.size(); }
    /** An empty entry for an index outside the list. */
    PresetEntry getPresetEntry (int index) const;
    const std::vector<PresetEntry>& getEntries() const noexcept { return entries; }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    /** The values a factory entry sets, in its own order. */
    const FactoryPreset& getFactoryPreset (const PresetEntry& entry) const;

    /** The index of the first or last entry of that name; -1 when there is none. */
    int findFirstEntryNamed (const juce::String& name) const;
    int findLastEntryNamed (const juce::String& name) const;

    /** Writes the current settings as a user preset, replacing only a preset of the same name.
        Returns the name it was stored under, empty when nothing was written; does not rescan. */
    juce::String savePreset (const juce::String& name, const juce::String& description);
    /** Moves a user preset's file to its new name and carries its favourite along. Returns the new
        name, empty for factory presets and when a preset of that name exists; does not rescan. */
    juce::String renamePreset (int index, const juce::String& newName);
    /** Moves a user preset's file to the trash (deletes it where there is none) and drops its
        favourite; false for factory presets. Does not rescan. */
    bool deletePreset (int index);
    bool isUserPreset (int index) const;

    /** "F:" or "U:" followed by the entry's name; empty for an index outside the list. */
    juce::String getFavouriteTag (int index) const;
    bool isFavourite (int index) const;
    /** Adds or removes the entry's tag and saves the favourites; false when nothing changed. */
    bool setFavourite (int index, bool shouldBeFavourite);

    /** Stores the current settings as the preset a new instance starts from. */
    bool saveAsDefault();
    bool clearDefault();
    bool hasDefault() const;

private:
    juce::AudioProcessorValueTreeState& parameters;
    const juce::String vendor;
    const juce::String shortName;
    const std::vector<FactoryPreset> factoryPresets;
    std::vector<PresetEntry> entries;
    Favourites favourites;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
} // namespace velor
