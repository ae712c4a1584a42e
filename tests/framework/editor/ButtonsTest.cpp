/*
 * Checks which clicks and keys operate the toggle chip and the icon button, and which they ignore.
 * The tests call the mouse and key handlers directly with made-up events, so most of them need no
 * window. The chip is tied to a real parameter and undo history, which lets a test see a click's
 * effect on both.
 */
#include "support/EditorTestSupport.h"

#include "framework/editor/controls/IconButton.h"
#include "framework/editor/controls/ToggleChip.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

/** A chip on the test product's "bypass", which records its gestures in the product's undo history. */
struct ChipFixture : ::testing::Test
{
    ChipFixture() { chip.setBounds (0, 0, 96, 22); }

    // The product comes first because the members below refer to it; they are destroyed before it.
    test::TestProduct product;
    juce::UndoManager& undo = product.undoManager;
    juce::RangedAudioParameter& bypassParameter = *dynamic_cast<juce::RangedAudioParameter*> (product.getBypassParameter());
    ToggleChip chip { "Bypass", &bypassParameter, &undo };
    juce::Point<float> inside { 40.0f, 10.0f };

    bool bypassOn() const { return product.getBypassParameter()->getValue() >= 0.5f; }
};

TEST_F (ChipFixture, AltClickCallsItsOwnActionAndLeavesTheParameter)
{
    int altClicks = 0;
    chip.onAltClick = [&]
    { ++altClicks; };
    chip.mouseUp (test::mouseAt (chip, inside, alt, inside));
    EXPECT_EQ (altClicks, 1);
    EXPECT_FALSE (bypassOn());
    // An empty history shows that the alt-click did not even open a gesture that changes nothing.
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (ChipFixture, PlainClickTogglesAsOneGesture)
{
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // Starts and ends are counted apart, so a gesture left open would show as unequal counts.
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended) += 1; }
        int begun = 0, ended = 0;
    } gestures;
    bypassParameter.addListener (&gestures);

    std::vector<bool> toggles;
    chip.onToggle = [&] (bool on)
    { toggles.push_back (on); };
    // With an alt action installed, a plain click must still toggle.
    chip.onAltClick = [] {};
    chip.mouseUp (test::mouseAt (chip, inside, {}, inside));
    EXPECT_TRUE (bypassOn());
    EXPECT_TRUE (chip.isOn());
    EXPECT_EQ (toggles, std::vector<bool> { true });
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // Return takes the same route as a click: the value goes back to off inside a second gesture.
    chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (bypassOn());
    EXPECT_EQ (gestures.begun, 2);
    // The listener is a local that dies before the fixture's parameter, so it has to be removed
    // here.
    bypassParameter.removeListener (&gestures);
}

TEST_F (ChipFixture, ReleaseOutsideOrDisabledDoesNothing)
{
    // The chip is 96 wide, so x = 140 lies outside although the press began inside.
    chip.mouseUp (test::mouseAt (chip, { 140.0f, 10.0f }, {}, inside));
    EXPECT_FALSE (bypassOn());
    chip.setEnabled (false);
    chip.mouseUp (test::mouseAt (chip, inside, {}, inside));
    // A disabled chip answers false, which lets the key travel on to its parents.
    EXPECT_FALSE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (bypassOn());
}

TEST_F (ChipFixture, ParameterChangesSnapTheChip)
{
    // No messages are pumped before the check, so the chip has to follow the parameter at once.
    bypassParameter.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (chip.isOn());
    // Accessibility handlers exist only for components in a window.
    test::showOnDesktop (chip);
    auto* handler = chip.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    // The press action of a screen reader toggles like a click, here from on to off.
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_FALSE (bypassOn());
}

TEST (IconButton, FiresOnlyOnAReleaseInsideWhileActive)
{
    juce::Path icon;
    icon.addEllipse (4.0f, 4.0f, 16.0f, 16.0f);
    IconButton button (icon, "Undo: take back the last change");
    button.setBounds (0, 0, 28, 28);
    int clicks = 0;
    button.onClick = [&]
    { ++clicks; };
    const juce::Point<float> inside (14.0f, 14.0f);

    // The title is the part of the help text before the colon.
    EXPECT_EQ (button.getTitle(), "Undo");
    EXPECT_EQ (button.getProperties()["velorHelp"].toString(), "Undo: take back the last change");

    button.mouseDown (test::mouseAt (button, inside, {}, inside));
    // x = 40 lies beyond the 28-pixel button, so dragging off it cancels the click.
    button.mouseUp (test::mouseAt (button, { 40.0f, 14.0f }, {}, inside));
    EXPECT_EQ (clicks, 0);

    button.mouseDown (test::mouseAt (button, inside, {}, inside));
    button.mouseUp (test::mouseAt (button, inside, {}, inside));
    EXPECT_EQ (clicks, 1);

    button.setActive (false);
    button.mouseUp (test::mouseAt (button, inside, {}, inside));
    // An inactive button still consumes Return without firing, unlike a disabled chip; a key it
    // has no use for is passed on.
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.keyPressed (juce::KeyPress ('a')));
}
} // namespace
} // namespace velor
