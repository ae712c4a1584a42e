/*
 * Holds the favourite tags in memory and moves them to and from a text file. Edits touch only the
 * array, so a caller that wants a change to last must call save afterwards. Saving rewrites the
 * whole list in its current order.
 */
#include "Favourites.h"

#include "TextFile.h"

namespace velor
{
namespace
{
constexpr juce::int64 maximumFileSize = 1 << 20;
} // namespace

Favourites::Favourites (juce::File favouritesFile)
    : file (std::move (favouritesFile))
{
}

void Favourites::load()
{
    const auto text = TextFile::read (file, maximumFileSize);
    if (! text.has_value())
        return;

    auto lines = juce::StringArray::fromLines (*text);
    // Drops blank lines; a line of spaces alone stays, because false means whitespace counts as
    // content.
    lines.removeEmptyStrings (false);
    tags.addArray (lines);
}

bool Favourites::save() const
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::String text;
    for (const auto& tag : tags)
        text << tag << "\r\n";

    return TextFile::replace (file, text);
}

bool Favourites::contains (const juce::String& tag) const
{
    return tags.contains (tag);
}

void Favourites::add (const juce::String& tag)
{
    tags.addIfNotAlreadyThere (tag);
}

void Favourites::remove (const juce::String& tag)
{
    // Removes every copy, which matters because load appends without looking for duplicates.
    tags.removeString (tag);
}

bool Favourites::replace (const juce::String& oldTag, const juce::String& newTag)
{
    const auto index = tags.indexOf (oldTag);
    if (index < 0)
        return false;

    tags.set (index, newTag);
    return true;
}
} // namespace velor
