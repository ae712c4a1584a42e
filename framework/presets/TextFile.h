#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velor
{
/** Reading and replacing the small text files the preset library keeps. */
class TextFile
{
public:
    /** The whole text of `file`; nothing when it is missing, unreadable or longer than maxBytes. */
    static std::optional<juce::String> read (const juce::File& file, juce::int64 maxBytes);

    /** Replaces `file` with `text` as UTF-8 without a byte-order mark (unless the text starts
        with U+FEFF, which would otherwise be read as one), line ends as given. The text
        goes to a hidden temporary sibling first and is renamed over the file only once written
        in full, so a failed write leaves the old file as it was. */
    static bool replace (const juce::File& file, const juce::String& text);
};
} // namespace velor
