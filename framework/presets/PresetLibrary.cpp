/*
 * Keeps one indexed list of factory and user presets, and carries out the file operations on user
 * presets, favourites and the default settings. The list is filled only by rescan, which the
 * constructor does not call. Saving, renaming and deleting change the disk but not the list, so
 * rescan must follow before entries and indices reflect them. Favourites are tied to an entry's
 * kind and name, not its index, and so survive a rescan.
 */
#include "PresetLibrary.h"

#include "PresetFile.h"

#include <algorithm>

namespace velor
{
// The path given to favourites comes from getRootFolder, which reads vendor and shortName, so both
// members must be declared before favourites.
PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& parametersToSave,
                              const juce::String& vendorName,
                              const juce::String& productShortName,
                              std::vector<FactoryPreset> presets)
    : parameters (parametersToSave)
    , vendor (vendorName)
    , shortName (productShortName)
    , factoryPresets (std::move (presets))
    , favourites (getRootFolder().getChildFile ("Favourites.txt"))
{
    jassert (vendor.isNotEmpty());
    favourites.load();
}

juce::File PresetLibrary::getRootFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (vendor)
        .getChildFile (shortName);
}

juce::File PresetLibrary::getPresetsFolder() const
{
    return getRootFolder().getChildFile ("Presets");
}

juce::File PresetLibrary::getDefaultFile() const
{
    return getRootFolder().getChildFile (juce::String ("Default") + PresetFile::extension);
}

void PresetLibrary::rescan()
{
    // Indices and references taken from the old list are no longer valid after this.
    entries.clear();

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets[i];
        // Factory presets go in first, so here the list index equals the factory index.
        entries.push_back ({ preset.name, preset.category, true, (int) i, {}, preset.description });
    }

    const auto folder = getPresetsFolder();
    if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + PresetFile::extension);
        // Sorted because the order of a folder search is not guaranteed; ignoring case puts "bass"
        // before "Lead".
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

        for (const auto& file : files)
        {
            // A file that cannot be parsed gives an invalid tree, whose missing property reads as
            // an empty string, so it is still listed, without a description.
            const auto tree = PresetFile::read (file);
            entries.push_back ({ file.getFileNameWithoutExtension(), "User", false, -1, file, tree.getProperty ("description").toString() });
        }
    }
}

PresetEntry PresetLibrary::getPresetEntry (int index) const
{
    if (juce::isPositiveAndBelow (index, getNumPresets()))
        return entries[(size_t) index];

    return {};
}

// The entry must be a factory one: a user entry's index of -1 is caught only by the assertion, in
// debug builds.
const FactoryPreset& PresetLibrary::getFactoryPreset (const PresetEntry& entry) const
{
    jassert (entry.isFactory && juce::isPositiveAndBelow (entry.factoryIndex, (int) factoryPresets.size()));
    return factoryPresets[(size_t) entry.factoryIndex];
}

int PresetLibrary::findFirstEntryNamed (const juce::String& name) const
{
    for (int i = 0; i < getNumPresets(); ++i)
        if (entries[(size_t) i].name == name)
            return i;

    return -1;
}

// User presets follow the factory ones, so for a shared name this finds the user preset where
// findFirstEntryNamed finds the factory one.
int PresetLibrary::findLastEntryNamed (const juce::String& name) const
{
    for (auto i = getNumPresets(); --i >= 0;)
        if (entries[(size_t) i].name == name)
            return i;

    return -1;
}

bool PresetLibrary::isUserPreset (int index) const
{
    return juce::isPositiveAndBelow (index, getNumPresets()) && ! entries[(size_t) index].isFactory;
}

// Returns the name actually stored, which can differ from the one typed, or an empty string on
// failure. An existing user preset of that name is overwritten.
juce::String PresetLibrary::savePreset (const juce::String& name, const juce::String& description)
{
    const auto legal = PresetFile::legalName (name);
    if (legal.isEmpty())
        return {};

    const auto folder = getPresetsFolder();
    if (! folder.createDirectory())
        return {};

    const auto file = PresetFile::inFolder (folder, legal);
    if (! PresetFile::write (file, PresetFile::create (parameters, shortName, description)))
        return {};

    return legal;
}

juce::String PresetLibrary::renamePreset (int index, const juce::String& newName)
{
    if (! isUserPreset (index))
        return {};

    const auto entry = entries[(size_t) index];
    const auto legal = PresetFile::legalName (newName);
    // An unusable name gives File(), refused below. Renaming to the present name is refused too,
    // since the target exists; the link check also catches a link whose own target is gone.
    const auto target = PresetFile::inFolder (entry.file.getParentDirectory(), legal);

    // moveFileTo would delete an existing target first; another preset is never replaced here.
    if (target == juce::File() || target.exists() || target.isSymbolicLink() || ! entry.file.moveFileTo (target))
        return {};

    // The tag contains the name, so it has to follow the rename to keep the preset a favourite.
    if (favourites.replace ("U:" + entry.name, "U:" + legal))
        favourites.save();

    return legal;
}

bool PresetLibrary::deletePreset (int index)
{
    if (! isUserPreset (index))
        return false;

    const auto entry = entries[(size_t) index];
    auto deleted = false;

    // Permanent deletion is only the fallback for when the trash refuses the file. A file that has
    // already gone counts as not deleted, and its tag stays.
    if (entry.file.existsAsFile())
        deleted = entry.file.moveToTrash() || entry.file.deleteFile();

    if (deleted && favourites.contains ("U:" + entry.name))
    {
        favourites.remove ("U:" + entry.name);
        favourites.save();
    }

    return deleted;
}

juce::String PresetLibrary::getFavouriteTag (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()))
        return {};

    const auto& entry = entries[(size_t) index];
    // The prefix keeps a factory and a user preset of the same name apart, as "F:Pad" and "U:Pad".
    // Two factory presets with one name share a tag, and so their favourite state.
    return (entry.isFactory ? "F:" : "U:") + entry.name;
}

bool PresetLibrary::isFavourite (int index) const
{
    const auto tag = getFavouriteTag (index);
    return tag.isNotEmpty() && favourites.contains (tag);
}

bool PresetLibrary::setFavourite (int index, bool shouldBeFavourite)
{
    const auto tag = getFavouriteTag (index);
    // An index out of range or a state already set returns false without rewriting the file.
    if (tag.isEmpty() || favourites.contains (tag) == shouldBeFavourite)
        return false;

    if (shouldBeFavourite)
        favourites.add (tag);
    else
        favourites.remove (tag);

    favourites.save();
    return true;
}

bool PresetLibrary::saveAsDefault()
{
    if (! getRootFolder().createDirectory())
        return false;

    // Stored beside the presets folder rather than in it, so rescan does not list it.
    return PresetFile::write (getDefaultFile(), PresetFile::create (parameters, shortName, {}));
}

bool PresetLibrary::clearDefault()
{
    const auto file = getDefaultFile();
    // Also false when there was no default to remove.
    return file.existsAsFile() && file.deleteFile();
}

bool PresetLibrary::hasDefault() const
{
    return getDefaultFile().existsAsFile();
}
} // namespace velor
