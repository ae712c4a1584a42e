/*
 * Turns the library's entries and a query string into the flat row list of the browser. A blank
 * query gives headed groups; any other goes through the tokeniser and the search, whose matches
 * are then reordered and counted. Rows and matches carry library indices, so they hold only until
 * the library's list is rebuilt.
 */
#include "PresetBrowserModel.h"

#include <algorithm>

namespace velor
{
namespace
{
// Splits at spaces outside double quotes. A quote also ends the word before it, so ab"c d" gives
// "ab" and "c d", and an unclosed quote runs to the end of the query.
juce::StringArray tokenise (const juce::String& query)
{
    juce::StringArray tokens;
    juce::String current;
    auto quoted = false;

    const auto flush = [&]
    {
        // Runs of spaces and empty quotes would otherwise add empty tokens.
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

PresetBrowserModel::PresetBrowserModel (const PresetLibrary& presetLibrary)
    : library (presetLibrary)
{
}

juce::String PresetBrowserModel::getCategoryLabel (const PresetEntry& entry)
{
    return entry.category.isEmpty() ? juce::String ("Factory") : entry.category;
}

std::vector<int> PresetBrowserModel::search (const juce::String& query) const
{
    const auto tokens = tokenise (query);
    std::vector<int> matches;

    // Without this, all_of over no tokens would be true and every entry would match. A query of
    // just two quote marks gets here.
    if (tokens.isEmpty())
        return matches;

    const auto& entries = library.getEntries();
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto& entry = entries[(size_t) i];
        // The spaces stop a single word from matching across two fields, though a quoted phrase
        // can span the end of one and the start of the next.
        const auto text = entry.name + " " + entry.category + " " + entry.description;

        const auto matchesAll = std::all_of (tokens.begin(), tokens.end(), [&text] (const juce::String& token)
                                             { return text.containsIgnoreCase (token); });
        if (matchesAll)
            matches.push_back (i);
    }

    return matches;
}

std::vector<BrowserRow> PresetBrowserModel::buildRows (const juce::String& query) const
{
    const auto& entries = library.getEntries();
    const auto count = (int) entries.size();
    std::vector<BrowserRow> rows;

    if (query.trim().isEmpty())
    {
        // A favourite is listed twice: here and again under its own category, both rows with the
        // same index.
        std::vector<int> favouriteIndices;
        for (int i = 0; i < count; ++i)
            if (library.isFavourite (i))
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
            for (int i = 0; i < count; ++i)
                if (getCategoryLabel (entries[(size_t) i]) == label)
                    rows.push_back ({ false, entries[(size_t) i].name, i });
        }

        return rows;
    }

    auto matches = search (query);
    // Stable, so library order survives within both halves: matches 1, 4, 6 with only 4 a
    // favourite become 4, 1, 6.
    std::stable_partition (matches.begin(), matches.end(), [this] (int i)
                           { return library.isFavourite (i); });

    const auto matchCount = (int) matches.size();
    rows.push_back ({ true, matchCount == 0 ? juce::String ("No presets match") : juce::String (matchCount) + (matchCount == 1 ? " preset" : " presets"), -1 });

    for (auto i : matches)
        rows.push_back ({ false, entries[(size_t) i].name, i });

    return rows;
}
} // namespace velor
