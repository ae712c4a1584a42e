#pragma once

#include "FactoryPreset.h"
#include "Favourites.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace velor
{
/** One preset of the library: a compiled-in factory preset or a user preset file. */
struct PresetEntry
{
    juce::String name;
    juce::String category;
    bool isFactory = false;
    /** Position in the factory list; -1 for user presets. */
    int factoryIndex = -1;
    /** The user preset's file; empty for factory presets. */
    juce::File file;
    juce::String description;
};

/** One row of the preset browser: a heading, or a preset by its index in the library. */
struct BrowserRow
{
    bool isHeader = false;
    juce::String text;
    int presetIndex = -1;
};

/** The preset library of one processor: the factory presets followed by the user's preset files,
    loading, stepping, searching, favourites, the default preset, and whether the settings differ
    from the preset they came from. The current preset's name is the state property "presetName"
    (absent means "Default"), so it travels with the host state. Sends a change message whenever
    the library, the current preset or the favourites change. Message thread only. */
class PresetManager : public juce::ChangeBroadcaster
{
public:
    /** Scans the library, reads the favourites and, when the user has saved a default preset,
        applies it with nothing left to undo. */
    PresetManager (juce::AudioProcessorValueTreeState& parameters,
                   const juce::String& shortName,
                   std::vector<FactoryPreset> factoryPresets);

    /** The documents folder's "Kestlewood" / short name: holds "Presets", the default preset and
        the favourites. */
    juce::File getRootFolder() const;
    juce::File getPresetsFolder() const;

    /** Rebuilds the list: the factory presets in order, then the "*.velorpreset" files of the
        presets folder sorted by path, ignoring case. */
    void rescan();

    int getNumPresets() const noexcept { return (int) entries.size(); }
    /** An empty entry for an index outside the list. */
    PresetEntry getPresetEntry (int index) const;
    /** The entry's category, or "Factory" when it has none. */
    static juce::String getCategoryLabel (const PresetEntry& entry);
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }

    juce::String getCurrentPresetName() const;
    /** The listed entry of the current preset, -1 for "Init", "Default" or a name not listed. */
    int getCurrentIndex();

    /** Loads entry `index` over the defaults; "autoGain" and "levelMatch" keep their values. */
    void loadPreset (int index);
    /** Loads the entry `delta` steps away, wrapping at both ends. */
    void stepPreset (int delta);
    void loadInit();
    void loadDefault();
    /** Reloads the current preset by name, discarding edits. */
    void revert();

    /** Whether the settings differ from the current preset's by more than 5e-4 of a range. */
    bool isEdited();

    /** Indices of the entries whose name, category and description hold every word of the query;
        a double-quoted phrase counts as one word. */
    std::vector<int> search (const juce::String& query) const;
    std::vector<BrowserRow> buildBrowserRows (const juce::String& query) const;

    /** Writes the current settings as a user preset, replacing only a preset of the same name. */
    bool savePreset (const juce::String& name, const juce::String& description);
    /** Fails for factory presets and when a preset of the new name exists. */
    bool renamePreset (int index, const juce::String& newName);
    /** Moves a user preset's file to the trash (deletes it where there is none). */
    bool deletePreset (int index);

    /** "F:" or "U:" followed by the entry's name; empty for an index outside the list. */
    juce::String getFavouriteTag (int index) const;
    bool isFavourite (int index) const;
    void setFavourite (int index, bool shouldBeFavourite);

    /** Stores the current settings as the preset a new instance starts from. */
    bool saveAsDefault();
    bool clearDefault();
    bool hasDefault() const;

private:
    struct Reference
    {
        juce::String name;
        bool valid = false;
        std::map<juce::String, double> values;
    };

    /** Normalised values of the parameters that every load keeps. */
    using KeptValues = std::vector<std::pair<juce::RangedAudioParameter*, float>>;

    juce::File getDefaultFile() const;
    void beginTransaction (const juce::String& name);
    KeptValues rememberKeptValues() const;
    static void restoreKeptValues (const KeptValues& kept);
    void applyFactoryPreset (const FactoryPreset& preset);
    void finishLoad (int index, const juce::String& name);
    void setCurrentPresetName (const juce::String& name);
    int findLastEntryNamed (const juce::String& name) const;
    void rebuildReference();
    static std::map<juce::String, double> valuesOf (const juce::ValueTree& snapshot);

    juce::AudioProcessorValueTreeState& parameters;
    const juce::String shortName;
    const std::vector<FactoryPreset> factoryPresets;
    std::vector<PresetEntry> entries;
    int currentIndex = -1;
    Favourites favourites;
    Reference reference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace velor
