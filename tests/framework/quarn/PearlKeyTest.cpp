/*
 * Sends synthetic mouse, keyboard and accessibility events to one key and checks the click count,
 * the reported state and the painted pixels. The fixture wires onClick to a counter; tests then
 * swap onClick or isOn to turn the same key from a push button into a latching one. Painting is
 * judged by comparing two renders of the same key, so no reference picture is needed.
 */
#include "support/EditorTestSupport.h"

#include "framework/quarn/controls/PearlKey.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
using velor::test::plusIcon;

/** A 28-pixel key that counts its presses. */
struct KeyFixture : ::testing::Test
{
    KeyFixture()
    {
        key.setBounds (0, 0, 28, 28);
        key.onClick = [this]
        { ++clicks; };
    }

    // Stops at the first difference. The loops run over the size of a only, so both images must
    // have the same size, as renders of a key with unchanged bounds do.
    bool samePixels (const juce::Image& a, const juce::Image& b) const
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    juce::Image render() { return velor::render::renderComponent (key, 2.0f); }

    PearlKey key { plusIcon(), "Add band" };
    int clicks = 0;
    juce::Point<float> centre { 14.0f, 14.0f };
};

TEST_F (KeyFixture, ActsOnPressOncePerPress)
{
    EXPECT_EQ (key.getTitle(), "Add band");
    // The count is checked before any mouse up, which pins the action to the press itself.
    key.mouseDown (velor::test::mouseAt (key, centre, {}, centre));
    EXPECT_EQ (clicks, 1);
    // Holding and releasing does not fire again.
    key.mouseDrag (velor::test::mouseAt (key, centre.translated (2.0f, 0.0f), {}, centre));
    key.mouseUp (velor::test::mouseAt (key, centre, {}, centre));
    EXPECT_EQ (clicks, 1);

    EXPECT_TRUE (key.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 2);
    // Returning false leaves the space key unconsumed, so JUCE can offer it to the parent
    // components.
    EXPECT_FALSE (key.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (clicks, 2);

    // With no callback set, a press must do nothing, while Return still counts as consumed.
    key.onClick = nullptr;
    key.mouseDown (velor::test::mouseAt (key, centre, {}, centre));
    EXPECT_TRUE (key.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST_F (KeyFixture, APushButtonIsNeverLitAndReportsTheButtonRole)
{
    const auto plain = render();
    key.isOn = []
    { return false; };
    EXPECT_TRUE (samePixels (plain, render()));
    key.isOn = []
    { return true; };
    EXPECT_FALSE (samePixels (plain, render()));

    // isOn is cleared before the handler is first requested, because the presence of isOn decides
    // between the button and toggle roles.
    key.isOn = nullptr;
    velor::test::showOnDesktop (key);
    auto* handler = key.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_FALSE (handler->getCurrentState().isCheckable());
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (clicks, 1);
}

TEST_F (KeyFixture, ALatchingKeyIsACheckableToggleFollowingItsOwner)
{
    bool soloed = false;
    key.isOn = [&]
    { return soloed; };
    key.onClick = [&]
    {
        ++clicks;
        soloed = ! soloed;
    };
    velor::test::showOnDesktop (key);
    auto* handler = key.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);

    // The state is read before the press in each round, so the expected values lag one press
    // behind: false, then true after the first press, then false after the second.
    for (const auto expected : { false, true, false })
    {
        const auto state = handler->getCurrentState();
        EXPECT_TRUE (state.isCheckable());
        EXPECT_EQ (state.isChecked(), expected);
        handler->getActions().invoke (juce::AccessibilityActionType::press);
    }
    EXPECT_EQ (clicks, 3);

    // The owner's state changing elsewhere shows at the next paint.
    soloed = false;
    const auto unlit = render();
    soloed = true;
    EXPECT_FALSE (samePixels (unlit, render()));
}

TEST_F (KeyFixture, HoverBrightensTheFaceUntilTheMouseLeaves)
{
    const auto rest = render();
    key.mouseEnter (velor::test::mouseAt (key, centre));
    EXPECT_FALSE (samePixels (rest, render()));
    key.mouseExit (velor::test::mouseAt (key, centre));
    EXPECT_TRUE (samePixels (rest, render()));
}
} // namespace
} // namespace quarn
