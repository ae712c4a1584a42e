#include "PresetManager.h"

#include "PresetFile.h"
#include "framework/processor/Snapshot.h"

#include <algorithm>
#include <cmath>

namespace velor
{
namespace
{
/** Switches that belong to the listening situation rather than to a sound: every load keeps
        them, so the edited marker does not count them either. */
const juce::StringArray keptParameterIds { "autoGain", "levelMatch" };

constexpr float editedTolerance = 5.0e-4f;

juce::StringArray tokenise (const juce::String& query)
{
    juce::StringArray tokens;
    juce::String current;
    auto quoted = false;

    const auto flush = [&]
    {
        if (current.isNotEmpty())
            tokens.add (current);
        current.clear();
    };

    const auto trimmed = query.trim();
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '"')
        {
            flush();
            quoted = ! quoted;
        }
        else if (c == ' ' && ! quoted)
        {
            flush();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }

    flush();
    return tokens;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parametersToManage,
                              const juce::String& productShortName,
                              std::vector<FactoryPreset> presets)
    : parameters (parametersToManage)
    , shortName (productShortName)
    , factoryPresets (std::move (presets))
    , favourites (getRootFolder().getChildFile ("Favourites.txt"))
{
    rescan();
    favourites.load();

    if (hasDefault())
    {
        resetToDefaults (parameters);
        applySnapshot (parameters, PresetFile::read (getDefaultFile()));

        if (parameters.undoManager != nullptr)
            parameters.undoManager->clearUndoHistory();
    }
}

juce::File PresetManager::getRootFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kestlewood")
        .getChildFile (shortName);
}

juce::File PresetManager::getPresetsFolder() const
{
    return getRootFolder().getChildFile ("Presets");
}

juce::File PresetManager::getDefaultFile() const
{
    return getRootFolder().getChildFile (juce::String ("Default") + PresetFile::extension);
}

void PresetManager::rescan()
{
    entries.clear();

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets[i];
        entries.push_back ({ preset.name, preset.category, true, (int) i, {}, preset.description });
    }

    const auto folder = getPresetsFolder();
    if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + PresetFile::extension);
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                   { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

        for (const auto& file : files)
        {
            const auto tree = PresetFile::read (file);
            entries.push_back ({ file.getFileNameWithoutExtension(), "User", false, -1, file, tree.getProperty ("description").toString() });
        }
    }

    reference.valid = false;
    currentIndex = findLastEntryNamed (getCurrentPresetName());
    sendChangeMessage();
}

PresetEntry PresetManager::getPresetEntry (int index) const
{
    if (juce::isPositiveAndBelow (index, getNumPresets()))
        return entries[(size_t) index];

    return {};
}

juce::String PresetManager::getCategoryLabel (const PresetEntry& entry)
{
    return entry.category.isEmpty() ? juce::String ("Factory") : entry.category;
}

juce::String PresetManager::getCurrentPresetName() const
{
    return parameters.state.getProperty ("presetName", "Default").toString();
}

int PresetManager::getCurrentIndex()
{
    // A host state load or an undo can change the name behind the library's back.
    const auto name = getCurrentPresetName();
    if (! juce::isPositiveAndBelow (currentIndex, getNumPresets()) || entries[(size_t) currentIndex].name != name)
        currentIndex = findLastEntryNamed (name);

    return currentIndex;
}

int PresetManager::findLastEntryNamed (const juce::String& name) const
{
    for (auto i = getNumPresets(); --i >= 0;)
        if (entries[(size_t) i].name == name)
            return i;

    return -1;
}

void PresetManager::beginTransaction (const juce::String& name)
{
    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction (name);
}

PresetManager::KeptValues PresetManager::rememberKeptValues() const
{
    KeptValues kept;

    for (const auto& id : keptParameterIds)
        if (auto* parameter = parameters.getParameter (id))
            kept.emplace_back (parameter, parameter->getValue());

    return kept;
}

void PresetManager::restoreKeptValues (const KeptValues& kept)
{
    for (const auto& [parameter, value] : kept)
        if (std::abs (parameter->getValue() - value) >= snapshotTolerance)
            parameter->setValueNotifyingHost (value);
}

void PresetManager::applyFactoryPreset (const FactoryPreset& preset)
{
    resetToDefaults (parameters);

    for (const auto& [id, value] : preset.values)
        if (auto* parameter = parameters.getParameter (id); parameter != nullptr && id != "bypass")
            setRealValueWithGesture (*parameter, value);
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    parameters.state.setProperty ("presetName", name, nullptr);
}

void PresetManager::finishLoad (int index, const juce::String& name)
{
    currentIndex = index;
    setCurrentPresetName (name);
    sendChangeMessage();
}

void PresetManager::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()))
        return;

    const auto entry = entries[(size_t) index];
    beginTransaction ("Load preset");
    const auto kept = rememberKeptValues();

    if (entry.isFactory)
    {
        applyFactoryPreset (factoryPresets[(size_t) entry.factoryIndex]);
    }
    else if (const auto tree = PresetFile::read (entry.file); tree.isValid())
    {
        resetToDefaults (parameters);
        applySnapshot (parameters, tree);
    }

    restoreKeptValues (kept);
    finishLoad (index, entry.name);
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
    beginTransaction ("Load init");
    const auto kept = rememberKeptValues();
    resetToDefaults (parameters);
    restoreKeptValues (kept);
    finishLoad (-1, "Init");
}

void PresetManager::loadDefault()
{
    beginTransaction ("Load default");
    const auto kept = rememberKeptValues();
    resetToDefaults (parameters);
    applySnapshot (parameters, PresetFile::read (getDefaultFile()));
    restoreKeptValues (kept);
    finishLoad (-1, "Default");
}

void PresetManager::revert()
{
    const auto name = getCurrentPresetName();

    if (name == "Init")
    {
        loadInit();
        return;
    }

    for (int i = 0; i < getNumPresets(); ++i)
    {
        if (entries[(size_t) i].name == name)
        {
            loadPreset (i);
            return;
        }
    }

    loadDefault();
}

std::map<juce::String, double> PresetManager::valuesOf (const juce::ValueTree& snapshot)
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

void PresetManager::rebuildReference()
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
        reference.values = valuesOf (PresetFile::read (getDefaultFile()));
        return;
    }

    for (const auto& entry : entries)
    {
        if (entry.name != reference.name)
            continue;

        reference.valid = true;

        if (entry.isFactory)
        {
            for (const auto& [id, value] : factoryPresets[(size_t) entry.factoryIndex].values)
                reference.values[id] = value;
        }
        else
        {
            reference.values = valuesOf (PresetFile::read (entry.file));
        }

        return;
    }
}

bool PresetManager::isEdited()
{
    if (! reference.valid || reference.name != getCurrentPresetName())
        rebuildReference();

    if (! reference.valid)
        return false;

    for (auto* parameter : getSettingParameters (parameters.processor))
    {
        if (keptParameterIds.contains (parameter->paramID))
            continue;

        const auto found = reference.values.find (parameter->paramID);
        const auto expected = found != reference.values.end() ? parameter->convertTo0to1 ((float) found->second)
                                                              : parameter->getDefaultValue();

        if (std::abs (parameter->getValue() - expected) > editedTolerance)
            return true;
    }

    return false;
}

std::vector<int> PresetManager::search (const juce::String& query) const
{
    const auto tokens = tokenise (query);
    std::vector<int> matches;

    if (tokens.isEmpty())
        return matches;

    for (int i = 0; i < getNumPresets(); ++i)
    {
        const auto& entry = entries[(size_t) i];
        const auto text = entry.name + " " + entry.category + " " + entry.description;

        const auto matchesAll = std::all_of (tokens.begin(), tokens.end(), [&text] (const juce::String& token)
                                             { return text.containsIgnoreCase (token); });
        if (matchesAll)
            matches.push_back (i);
    }

    return matches;
}

std::vector<BrowserRow> PresetManager::buildBrowserRows (const juce::String& query) const
{
    std::vector<BrowserRow> rows;

    if (query.trim().isEmpty())
    {
        std::vector<int> favouriteIndices;
        for (int i = 0; i < getNumPresets(); ++i)
            if (isFavourite (i))
                favouriteIndices.push_back (i);

        if (! favouriteIndices.empty())
        {
            rows.push_back ({ true, "Favourites", -1 });
            for (auto i : favouriteIndices)
                rows.push_back ({ false, entries[(size_t) i].name, i });
        }

        juce::StringArray labels;
        for (const auto& entry : entries)
            labels.addIfNotAlreadyThere (getCategoryLabel (entry));

        for (const auto& label : labels)
        {
            rows.push_back ({ true, label, -1 });
            for (int i = 0; i < getNumPresets(); ++i)
                if (getCategoryLabel (entries[(size_t) i]) == label)
                    rows.push_back ({ false, entries[(size_t) i].name, i });
        }

        return rows;
    }

    auto matches = search (query);
    std::stable_partition (matches.begin(), matches.end(), [this] (int i)
                           { return isFavourite (i); });

    const auto count = (int) matches.size();
    rows.push_back ({ true, count == 0 ? juce::String ("No presets match") : juce::String (count) + (count == 1 ? " preset" : " presets"), -1 });

    for (auto i : matches)
        rows.push_back ({ false, entries[(size_t) i].name, i });

    return rows;
}

bool PresetManager::savePreset (const juce::String& name, const juce::String& description)
{
    const auto legal = PresetFile::legalName (name);
    if (legal.isEmpty())
        return false;

    const auto folder = getPresetsFolder();
    if (! folder.createDirectory())
        return false;

    const auto file = PresetFile::inFolder (folder, legal);
    if (! PresetFile::write (file, PresetFile::create (parameters, shortName, description)))
        return false;

    setCurrentPresetName (legal);
    rescan();
    return true;
}

bool PresetManager::renamePreset (int index, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()) || entries[(size_t) index].isFactory)
        return false;

    const auto entry = entries[(size_t) index];
    const auto legal = PresetFile::legalName (newName);
    const auto target = PresetFile::inFolder (entry.file.getParentDirectory(), legal);

    // moveFileTo would delete an existing target first; another preset is never replaced here.
    if (target == juce::File() || target.exists() || target.isSymbolicLink() || ! entry.file.moveFileTo (target))
        return false;

    if (favourites.replace ("U:" + entry.name, "U:" + legal))
        favourites.save();

    if (getCurrentPresetName() == entry.name)
        setCurrentPresetName (legal);

    rescan();
    return true;
}

bool PresetManager::deletePreset (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()) || entries[(size_t) index].isFactory)
        return false;

    const auto entry = entries[(size_t) index];
    auto deleted = false;

    if (entry.file.existsAsFile())
        deleted = entry.file.moveToTrash() || entry.file.deleteFile();

    if (deleted && favourites.contains ("U:" + entry.name))
    {
        favourites.remove ("U:" + entry.name);
        favourites.save();
    }

    rescan();
    return deleted;
}

juce::String PresetManager::getFavouriteTag (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumPresets()))
        return {};

    const auto& entry = entries[(size_t) index];
    return (entry.isFactory ? "F:" : "U:") + entry.name;
}

bool PresetManager::isFavourite (int index) const
{
    const auto tag = getFavouriteTag (index);
    return tag.isNotEmpty() && favourites.contains (tag);
}

void PresetManager::setFavourite (int index, bool shouldBeFavourite)
{
    const auto tag = getFavouriteTag (index);
    if (tag.isEmpty() || favourites.contains (tag) == shouldBeFavourite)
        return;

    if (shouldBeFavourite)
        favourites.add (tag);
    else
        favourites.remove (tag);

    favourites.save();
    sendChangeMessage();
}

bool PresetManager::saveAsDefault()
{
    if (! getRootFolder().createDirectory())
        return false;

    if (! PresetFile::write (getDefaultFile(), PresetFile::create (parameters, shortName, {})))
        return false;

    reference.valid = false;
    return true;
}

bool PresetManager::clearDefault()
{
    reference.valid = false;
    const auto file = getDefaultFile();
    return file.existsAsFile() && file.deleteFile();
}

bool PresetManager::hasDefault() const
{
    return getDefaultFile().existsAsFile();
}
} // namespace velor
