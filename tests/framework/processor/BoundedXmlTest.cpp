#include "framework/processor/BoundedXml.h"

#include <gtest/gtest.h>

namespace velor
{
TEST (BoundedXml, CountsTheElementsLeftOpen)
{
    const struct
    {
        const char* xml;
        int depth;
    } cases[] {
        { "<a/>", 0 },
        { "<a><b/></a>", 1 },
        { "<a><b></b><c><d/></c></a>", 2 },
        { "<a x='>' y=\"/>\"><b>", 2 },
        { "<a><!-- <b><c> --><![CDATA[<d><e>]]></a>", 1 },
        { "<?xml version=\"1.0\"?><!DOCTYPE a><a>", 1 },
        { "<a></x></x></x><b><c>", 2 },
        { "no markup at all", 0 },
        { "<a", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BoundedXml::nestingDepth (c.xml), c.depth) << c.xml;
}

TEST (BoundedXml, RefusesOnlyWhatIsNestedTooDeep)
{
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    };

    EXPECT_NE (BoundedXml::parse (nested (BoundedXml::maximumDepth)), nullptr);
    EXPECT_EQ (BoundedXml::parse (nested (BoundedXml::maximumDepth + 1)), nullptr);
    EXPECT_EQ (BoundedXml::parse (nested (500000)), nullptr);
    EXPECT_EQ (BoundedXml::parse ("not xml"), nullptr);
}

TEST (BoundedXml, RefusesATextThatStopsInsideATag)
{
    EXPECT_NE (BoundedXml::parse ("<a b=\"1 &gt; 0\"><c/></a>\r\n"), nullptr);
    EXPECT_NE (BoundedXml::parse ("<a b=\"1\"/>"), nullptr);
    EXPECT_EQ (BoundedXml::parse ("<a b=\"1\" c=\"2"), nullptr);
    EXPECT_EQ (BoundedXml::parse ("<a b=\"1\" c"), nullptr);
}
} // namespace velor
