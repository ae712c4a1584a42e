#pragma once

#include <juce_core/juce_core.h>

namespace velor
{
/** The user's favourite presets as tags ("F:" + name for factory presets, "U:" + name for user
    presets) in the order they were added, kept in a text file of one tag per CR LF line. Message
    thread only. */
class Favourites
{
public:
    explicit Favourites (juce::File file);

    /** Appends the tags in the file; a missing, unreadable or oversized file adds none. */
    void load();
    /** Replaces the file with every tag; false (and the old file kept) when that fails. */
    bool save() const;

    bool contains (const juce::String& tag) const;
    void add (const juce::String& tag);
    void remove (const juce::String& tag);
    /** Replaces `oldTag` in place; false when it is not held. */
    bool replace (const juce::String& oldTag, const juce::String& newTag);

    const juce::StringArray& getTags() const noexcept { return tags; }

private:
    juce::File file;
    juce::StringArray tags;
};
} // namespace velor
