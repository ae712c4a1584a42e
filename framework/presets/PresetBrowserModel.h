#pragma once

#include "PresetLibrary.h"

#include <vector>

namespace velor
{
/** One row of the preset browser: a heading, or a preset by its index in the library. */
struct BrowserRow
{
    bool isHeader = false;
    juce::String text;
    int presetIndex = -1;
};

/** What the preset browser lists of a library: every entry under its category with the favourites
    first, or the entries that match a search. Reads the library afresh on every call. Message
    thread only. */
class PresetBrowserModel
{
public:
    explicit PresetBrowserModel (const PresetLibrary& library);

    /** The entry's category, or "Factory" when it has none. */
    static juce::String getCategoryLabel (const PresetEntry& entry);

    /** Indices of the entries whose name, category and description hold every word of the query;
        a double-quoted phrase counts as one word. */
    std::vector<int> search (const juce::String& query) const;

    /** With an empty query the favourites, then each category in order of first appearance; with
        a query a count heading and the matches, favourites first. */
    std::vector<BrowserRow> buildRows (const juce::String& query) const;

private:
    const PresetLibrary& library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserModel)
};
} // namespace velor
