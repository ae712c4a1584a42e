/*
 * Checks the two jobs of the footer: showing the help of whatever the mouse is over, and lining up
 * chips from the right. Mouse events for other components are handed straight to the footer, as a
 * listener would receive them.
 */
#include "support/EditorTestSupport.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/controls/FooterBar.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
struct FooterFixture : ::testing::Test
{
    FooterFixture()
    {
        content.setSize (960, 640);
        content.addAndMakeVisible (control);
        control.setBounds (100, 100, 92, 112);
        setHelp (control, "Drive: how hard the band is driven");
        control.addAndMakeVisible (childWithoutHelp);
        childWithoutHelp.setBounds (10, 90, 70, 20);
        content.addAndMakeVisible (footer);
        footer.setBounds (0, 608, 960, 32);
    }

    juce::Component content, control, childWithoutHelp;
    // Declared last, so the footer goes before the content it refers to.
    FooterBar footer { content };
};

TEST_F (FooterFixture, HelpIsFoundThroughTheParentChainAndClearedOnTheBackground)
{
    footer.mouseMove (test::mouseAt (childWithoutHelp, { 5.0f, 5.0f }));
    EXPECT_EQ (footer.getHelpText(), "Drive: how hard the band is driven");

    footer.mouseMove (test::mouseAt (content, { 400.0f, 400.0f }));
    // The background has no help of its own, so the old text must not linger.
    EXPECT_TRUE (footer.getHelpText().isEmpty());

    footer.mouseEnter (test::mouseAt (control, { 5.0f, 5.0f }));
    EXPECT_EQ (footer.getHelpText(), "Drive: how hard the band is driven");
    footer.mouseExit (test::mouseAt (control, { 5.0f, 5.0f }));
    EXPECT_TRUE (footer.getHelpText().isEmpty());
}

TEST_F (FooterFixture, ChipsLineUpFromTheRightEdge)
{
    juce::Component bypass, delta, match;
    footer.addChip (bypass, 96);
    footer.addChip (delta, 84);
    footer.addChip (match, 104);
    // The margin and the gaps are 8 pixels: 960 - 8 - 96 = 856, then 856 - 8 - 84 = 764, then 764
    // - 8 - 104 = 652.
    EXPECT_EQ (bypass.getBounds(), juce::Rectangle<int> (856, 6, 96, 22));
    EXPECT_EQ (delta.getBounds(), juce::Rectangle<int> (764, 6, 84, 22));
    EXPECT_EQ (match.getBounds(), juce::Rectangle<int> (652, 6, 104, 22));

    footer.setSize (200, 32);
    EXPECT_EQ (bypass.getBounds(), juce::Rectangle<int> (96, 6, 96, 22));
    // After the first chip, 80 pixels remain before the left margin, so the second shrinks from 84
    // to 80 and nothing is left for the third.
    EXPECT_EQ (delta.getBounds(), juce::Rectangle<int> (8, 6, 80, 22));
    EXPECT_EQ (match.getWidth(), 0);
}
} // namespace
} // namespace velor
