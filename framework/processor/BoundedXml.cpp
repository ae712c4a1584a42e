#include "BoundedXml.h"

#include <string_view>

namespace velor
{
int BoundedXml::nestingDepth (const juce::String& text)
{
    const std::string_view xml (text.toRawUTF8(), text.getNumBytesAsUTF8());
    int depth = 0, deepest = 0;

    const auto skipPast = [&xml] (size_t from, std::string_view end)
    {
        const auto found = xml.find (end, from);
        return found == std::string_view::npos ? xml.size() : found + end.size();
    };

    for (size_t i = 0; i < xml.size() && deepest <= maximumDepth;)
    {
        if (xml[i] != '<')
        {
            ++i;
            continue;
        }

        const auto rest = xml.substr (i);
        if (rest.substr (0, 4) == "<!--")
        {
            i = skipPast (i + 4, "-->");
        }
        else if (rest.substr (0, 9) == "<![CDATA[")
        {
            i = skipPast (i + 9, "]]>");
        }
        else if (rest.substr (0, 2) == "<?" || rest.substr (0, 2) == "<!")
        {
            i = skipPast (i + 2, ">");
        }
        else if (rest.substr (0, 2) == "</")
        {
            // Never below zero, so that stray closing tags cannot hide the openings after them.
            depth = juce::jmax (0, depth - 1);
            i = skipPast (i + 2, ">");
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            size_t end = i + 1;
            for (; end < xml.size(); ++end)
            {
                const auto c = xml[end];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }

            const auto selfClosing = end < xml.size() && xml[end - 1] == '/';
            if (! selfClosing)
                deepest = juce::jmax (deepest, ++depth);

            i = end + 1;
        }
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text)
{
    // JUCE escapes '>' inside attribute values, so a complete document is the only kind that
    // ends with one.
    if (! text.trimEnd().endsWithChar ('>') || nestingDepth (text) > maximumDepth)
        return nullptr;

    return juce::parseXML (text);
}
} // namespace velor
