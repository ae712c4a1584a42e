/*
 * Ranks known names by how few edits separate them from what was typed, then words the best ones
 * as a hint. The distance function supplies the raw score, the search filters and orders by it,
 * and the hint only formats the list it is given. No state is kept between calls.
 */
#include "NameSuggestions.h"

#include <algorithm>
#include <vector>

namespace velor::render
{
int NameSuggestions::distance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase();
    const auto y = b.toLowerCase();
    const auto rows = (size_t) x.length() + 1, columns = (size_t) y.length() + 1;
    std::vector<int> d (rows * columns);
    // Entry (i, j) holds the edits that turn the first i characters of x into the first j of y, so
    // the answer ends up in the last corner.
    const auto at = [columns, &d] (size_t i, size_t j) -> int&
    { return d[i * columns + j]; };

    for (size_t i = 0; i < rows; ++i)
        at (i, 0) = (int) i;
    for (size_t j = 0; j < columns; ++j)
        at (0, j) = (int) j;

    // Edits are insertions, deletions, substitutions and swaps of neighbours: "drvie" is one
    // slip away from "drive", not two.
    for (size_t i = 1; i < rows; ++i)
        for (size_t j = 1; j < columns; ++j)
        {
            const auto cost = x[(int) i - 1] == y[(int) j - 1] ? 0 : 1;
            at (i, j) = std::min ({ at (i - 1, j) + 1, at (i, j - 1) + 1, at (i - 1, j - 1) + cost });
            // For "drvie" and "drive" this applies at i = 4, j = 4: "vi" faces "iv", so the entry
            // becomes at (2, 2) + 1 = 1.
            if (i > 1 && j > 1 && x[(int) i - 1] == y[(int) j - 2] && x[(int) i - 2] == y[(int) j - 1])
                at (i, j) = std::min (at (i, j), at (i - 2, j - 2) + 1);
        }

    return at (rows - 1, columns - 1);
}

juce::StringArray NameSuggestions::nearest (const juce::String& typed, const juce::StringArray& names, int maximum)
{
    const auto wanted = typed.trim();
    if (wanted.isEmpty())
        return {};

    // A third of the typed length in edits still reads as a typo; more is a different name.
    const auto allowed = juce::jmax (1, wanted.length() / 3);
    std::vector<std::pair<int, juce::String>> scored;

    for (const auto& name : names)
    {
        const auto contains = name.containsIgnoreCase (wanted) || wanted.containsIgnoreCase (name);
        const auto edits = distance (wanted, name);
        // Containment in either direction scores at most 1, so a fragment of a long name ranks
        // beside a single typo. Otherwise five typed letters allow one edit and nine allow three.
        if (contains || edits <= allowed)
            scored.emplace_back (contains ? juce::jmin (edits, 1) : edits, name);
    }

    // A stable sort keeps names of equal score in the order the caller listed them.
    std::stable_sort (scored.begin(), scored.end(), [] (const auto& a, const auto& b)
                      { return a.first < b.first; });

    juce::StringArray result;
    for (const auto& [score, name] : scored)
        if (result.size() < maximum && ! result.contains (name))
            result.add (name);
    return result;
}

juce::String NameSuggestions::hint (const juce::StringArray& suggestions, bool quoted)
{
    if (suggestions.isEmpty())
        return {};

    juce::StringArray shown;
    for (const auto& name : suggestions)
        shown.add (quoted ? name.quoted() : name);

    auto text = shown[0];
    for (int i = 1; i < shown.size(); ++i)
        text << (i == shown.size() - 1 ? " or " : ", ") << shown[i];

    return "; did you mean " + text + "?";
}
} // namespace velor::render
