/*
 * Checks which texts BoundedXml accepts as plain XML and which it refuses. isPlainDocument gives a
 * yes or no for a text, while parse returns a tree or null. Nesting beyond maximumDepth also gives
 * null.
 */
#include "framework/processor/BoundedXml.h"

#include <gtest/gtest.h>

namespace velor
{
TEST (BoundedXml, AcceptsOnlyPlainDocuments)
{
    // Comments, CDATA and a leading XML declaration are accepted, while a DOCTYPE, other
    // processing instructions and unknown entities are refused. An attribute b beside base64:b is
    // refused just as b twice is.
    const struct
    {
        const char* xml;
        bool plain;
    } cases[] {
        { "<a/>", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<a b=\"1 &gt; 0\" c='&#8212;&#x2014;'>\r\n  <d e=\"&amp;&lt;&quot;&apos;\"/>\r\n</a>\r\n", true },
        { "<!-- made by hand --><a><!-- <b><c> --><![CDATA[<d><e>]]>text &amp; more</a><!-- end -->", true },
        { "<a:b.c-d_e x.y=\"\"></a:b.c-d_e>", true },
        { "", false },
        { "no markup at all", false },
        { "<a", false },
        { "<a b=\"1\" c=\"2", false },
        { "<a b=\"1\" c", false },
        { "<a><b></a></b>", false },
        { "<a></a><b/>", false },
        { "<a></a>trailing", false },
        { "<a b=\"<c>\"/>", false },
        { "<a b=1/>", false },
        { "<a b=\"1\"c=\"2\"/>", false },
        { "<a b=\"1\" b=\"2\"/>", false },
        { "<a b=\"1\" base64:b=\"Mg==\"></a>", false },
        { "<a>&unknown;</a>", false },
        { "<a>&#;</a>", false },
        { "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", false },
        { "<a><?x?>text</a>", false },
        { "<T><?"
          "?>>",
          false },
        { "<a/><?x?>", false },
        { "<?x?><a/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BoundedXml::isPlainDocument (c.xml), c.plain) << c.xml;
}

TEST (BoundedXml, RefusesOnlyWhatIsNestedTooDeep)
{
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    };

    EXPECT_NE (BoundedXml::parse (nested (BoundedXml::maximumDepth)), nullptr);
    EXPECT_EQ (BoundedXml::parse (nested (BoundedXml::maximumDepth + 1)), nullptr);
    // About 3.5 million characters. Refusing them must not take a nested call per level, which
    // could exhaust the stack.
    EXPECT_EQ (BoundedXml::parse (nested (500000)), nullptr);
    EXPECT_EQ (BoundedXml::parse ("not xml"), nullptr);
}

TEST (BoundedXml, RefusesATextThatStopsInsideATag)
{
    EXPECT_NE (BoundedXml::parse ("<a b=\"1 &gt; 0\"><c/></a>\r\n"), nullptr);
    EXPECT_NE (BoundedXml::parse ("<a b=\"1\"/>"), nullptr);
    // Cut inside a value, then after a bare attribute name: both give null, not a tree of the part
    // read so far.
    EXPECT_EQ (BoundedXml::parse ("<a b=\"1\" c=\"2"), nullptr);
    EXPECT_EQ (BoundedXml::parse ("<a b=\"1\" c"), nullptr);
}
} // namespace velor
