#pragma once

#include <juce_core/juce_core.h>

namespace velor
{
/** Parses XML that comes from outside the program (host state blobs, preset files). JUCE's
    parser recurses once per nesting level, so a document nested deep enough exhausts the stack;
    such a document is refused before it is parsed. Nothing this framework writes is nested more
    than a few levels. Any thread. */
class BoundedXml
{
public:
    static constexpr int maximumDepth = 64;

    /** The parsed document, or null when it does not parse or is nested deeper than maximumDepth. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** An upper bound of the element nesting of `text`, cut off once it passes maximumDepth. */
    static int nestingDepth (const juce::String& text);
};
} // namespace velor
