/*
 * Checks that a text keeps to a plain subset of XML before JUCE's parser turns it into elements.
 * The reader walks the text once with a position that moves forward only: read handles the
 * prologue, the root element and what trails it, while readElements loops over tags, comments,
 * CDATA and character data. Names of open elements sit on a stack in place of recursion, which
 * bounds the nesting. The first broken rule ends the pass with false, and parse then returns null
 * without calling JUCE.
 */
#include "BoundedXml.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace velor
{
namespace
{
/** A single pass over the text, keeping the open elements' names on a bounded stack. */
class PlainXmlReader
{
public:
    explicit PlainXmlReader (std::string_view textToRead)
        : text (textToRead)
    {
    }

    bool read()
    {
        skipWhitespace();
        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;

        if (! skipMisc())
            return false;

        // A document type or a processing instruction fails here, since '!' and '?' cannot start a
        // name.
        const auto startTag = startsWith ("<") && position + 1 < text.size() && isNameStart (text[position + 1]);
        if (! startTag || ! readElements())
            return false;

        // A second root element or stray text leaves position short of the end.
        return skipMisc() && position == text.size();
    }

private:
    static bool isNameStart (char c) noexcept
    {
        // ASCII letters only: a name that holds any other letter is refused.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    static bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    static bool isWhitespace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    bool atEnd() const noexcept { return position >= text.size(); }
    // The 0 at the end matches no name character, digit, quote or bracket, so callers can compare
    // without testing for the end first.
    char peek() const noexcept { return atEnd() ? 0 : text[position]; }
    // substr throws when position lies beyond the end, so position must never pass text.size().
    bool startsWith (std::string_view prefix) const noexcept { return text.substr (position).starts_with (prefix); }

    void skipWhitespace() noexcept
    {
        while (! atEnd() && isWhitespace (text[position]))
            ++position;
    }

    bool skipPast (std::string_view end) noexcept
    {
        const auto found = text.find (end, position);
        if (found == std::string_view::npos)
            return false;

        position = found + end.size();
        return true;
    }

    /** Whitespace and comments, before and after the element. */
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipWhitespace();
            if (! startsWith ("<!--"))
                return true;
            if (! skipPast ("-->"))
                return false;
        }
    }

    std::string_view readName() noexcept
    {
        const auto start = position;
        if (! isNameStart (peek()))
            return {};

        while (isNameChar (peek()))
            ++position;

        return text.substr (start, position - start);
    }

    /** Character data up to the next '<' (or quote); '&' must start a predefined or numeric
            entity, so nothing is expanded into markup. */
    bool readCharacters (char stop) noexcept
    {
        while (! atEnd() && text[position] != stop && text[position] != '<')
        {
            if (text[position] != '&')
                ++position;
            else if (! readEntity())
                return false;
        }
        // Both uses need a closing delimiter, so running out of text is a failure. A '<' inside a
        // quoted value also stops the loop, and readStartTag then refuses it for want of the
        // quote.
        return ! atEnd();
    }

    bool readEntity() noexcept
    {
        for (const auto* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (entity))
            {
                position += std::string_view (entity).size();
                return true;
            }
        }

        if (! startsWith ("&#"))
            return false;

        position += 2;
        const auto hex = peek() == 'x';
        position += hex ? 1 : 0;
        const auto start = position;
        while (std::isxdigit ((unsigned char) peek()) && (hex || std::isdigit ((unsigned char) peek())))
            ++position;

        // At least one and at most eight digits: "&#65;" passes with two, "&#x;" has none and
        // fails, and a nine-digit number is refused.
        if (position == start || position - start > 8 || peek() != ';')
            return false;

        ++position;
        return true;
    }

    /** A start tag after its '<': attributes, then '>' (pushed) or "/>". */
    bool readStartTag (std::vector<std::string_view>& open)
    {
        const auto name = readName();
        if (name.empty())
            return false;

        attributes.clear();
        for (;;)
        {
            const auto before = position;
            skipWhitespace();

            if (startsWith ("/>") || peek() == '>')
            {
                if (! attributesAreUnique())
                    return false;

                if (startsWith ("/>"))
                {
                    position += 2;
                    return true;
                }

                ++position;
                // Checked before pushing, so at most maximumDepth elements are open; a
                // self-closing tag has returned above and does not count.
                if ((int) open.size() >= BoundedXml::maximumDepth)
                    return false;

                open.push_back (name);
                return true;
            }

            // No whitespace was skipped, so a="1"b="2" is refused at the b.
            if (position == before)
                return false;

            auto attribute = readName();
            if (attribute.empty())
                return false;

            // JUCE reads "base64:x" as a binary value named x.
            if (attribute.starts_with ("base64:"))
                attribute.remove_prefix (7);

            // Stored without the prefix, so x and base64:x in one tag count as a repeat.
            attributes.push_back (attribute);

            skipWhitespace();
            if (peek() != '=')
                return false;

            ++position;
            skipWhitespace();
            const auto quote = peek();
            if (quote != '"' && quote != '\'')
                return false;

            ++position;
            if (! readCharacters (quote) || peek() != quote)
                return false;

            ++position;
        }
    }

    /** JUCE keeps every copy of a repeated attribute: readers would see the first and the next
        save would write them all. */
    bool attributesAreUnique()
    {
        std::sort (attributes.begin(), attributes.end());
        return std::adjacent_find (attributes.begin(), attributes.end()) == attributes.end();
    }

    bool readEndTag (std::vector<std::string_view>& open)
    {
        const auto name = readName();
        skipWhitespace();
        // back() on an empty vector is undefined, so the empty test must come first. Names must
        // match exactly: an end tag A does not close an element a.
        if (open.empty() || name != open.back() || peek() != '>')
            return false;

        ++position;
        open.pop_back();
        return true;
    }

    /** The root element and everything inside it. */
    bool readElements()
    {
        std::vector<std::string_view> open;
        open.reserve (BoundedXml::maximumDepth);

        // The longer prefixes are tried before the bare '<', which would otherwise send a comment
        // to readStartTag to be refused. A self-closing root ends the loop after one pass, as
        // nothing is pushed; otherwise it runs until the root's end tag empties the stack.
        do
        {
            if (startsWith ("</"))
            {
                position += 2;
                if (! readEndTag (open))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<"))
            {
                ++position;
                if (! readStartTag (open))
                    return false;
            }
            else if (! readCharacters ('<'))
            {
                return false;
            }

            if (! open.empty() && atEnd())
                return false;
        } while (! open.empty());

        return true;
    }

    std::string_view text;
    size_t position = 0;
    std::vector<std::string_view> attributes;
};
} // namespace

bool BoundedXml::isPlainDocument (const juce::String& text)
{
    // The reader keeps views into the string's own bytes, so it must not outlive text; here it is
    // a temporary that ends with the statement.
    return PlainXmlReader ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }).read();
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text)
{
    if (! isPlainDocument (text))
        return nullptr;

    return juce::parseXML (text);
}
} // namespace velor
