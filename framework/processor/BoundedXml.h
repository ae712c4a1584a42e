#pragma once

#include <juce_core/juce_core.h>

namespace velor
{
/** Parses XML that comes from outside the program (host state blobs, preset files), refusing
    two kinds of damage that JUCE's parser lets through or cannot survive: a text that stops
    inside a tag (the parser accepts a root whose start tag is cut short, as an element without
    children), and nesting deep enough to exhaust the stack of the recursive parser. Nothing this
    framework writes is nested more than a few levels. Any thread. */
class BoundedXml
{
public:
    static constexpr int maximumDepth = 64;

    /** The parsed document, or null when it does not parse, does not end with a complete tag or
        is nested deeper than maximumDepth. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** An upper bound of the element nesting of `text`, cut off once it passes maximumDepth. */
    static int nestingDepth (const juce::String& text);
};
} // namespace velor
