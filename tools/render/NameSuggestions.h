#pragma once

#include <juce_core/juce_core.h>

namespace velor::render
{
/** Finds the names a mistyped name was probably meant to be, for "did you mean" hints. */
class NameSuggestions
{
public:
    /** Up to `maximum` of `names` closest to `typed`, closest first: names that contain it or that
        are within a few edits of it, ignoring case. Empty when nothing is close. */
    static juce::StringArray nearest (const juce::String& typed, const juce::StringArray& names, int maximum = 3);

    /** "; did you mean A, B or C?" for a non-empty list, else an empty text. */
    static juce::String hint (const juce::StringArray& suggestions, bool quoted);

    /** Edits (insertions, deletions, substitutions, swaps of neighbours) that turn one text into the
        other, ignoring case. */
    static int distance (const juce::String& a, const juce::String& b);
};
} // namespace velor::render
