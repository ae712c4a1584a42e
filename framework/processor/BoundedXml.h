#pragma once

#include <juce_core/juce_core.h>

namespace velor
{
/** Parses XML that comes from outside the program (host state blobs, preset files). JUCE's parser
    trusts its input: it accepts a root whose start tag is cut short, recurses once per nesting
    level until the stack runs out, loops for ever on a processing instruction followed by text
    inside an element, and expands entities a document type declares. So a text is first checked,
    without recursion, against the plain XML this framework writes: an optional declaration and
    comments, then one element whose start tags hold only name="value" attributes, whose end tags
    match, whose text and values use only the predefined and numeric entities, and whose nesting
    stays within maximumDepth; only then is it parsed. Any thread. */
class BoundedXml
{
public:
    static constexpr int maximumDepth = 64;

    /** The parsed document, or null when the text is not such a document. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Whether the text is such a document. */
    static bool isPlainDocument (const juce::String& text);
};
} // namespace velor
