/*
 * Exercises a dropdown that shows and edits a choice parameter through an attachment: keys,
 * clicks, the popup menu, accessibility, help text and host changes. The fixture binds one
 * dropdown to a test product, and startFrom puts the parameter at a known choice with no undo
 * steps before a case acts. A GestureCounter is created after that set-up, so its counts and the
 * undo steps come from the tested action alone. Cases about lifetime build and release their own
 * dropdowns and attachments. Cases that need a menu window or an accessibility handler show the
 * dropdown on the desktop and pump messages, because menus open and close asynchronously.
 */
#include "support/EditorTestSupport.h"
#include "support/GestureCounter.h"
#include "support/MenuWindows.h"
#include "support/MessagePump.h"
#include "support/TestLabels.h"
#include "support/UndoSteps.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/LookAndFeel.h"
#include "framework/quarn/controls/ChoiceAttachment.h"
#include "framework/quarn/controls/GlassDropdown.h"

#include <gtest/gtest.h>

#include <thread>

namespace quarn
{
namespace
{
using velor::test::GestureCounter;

using velor::test::countUndoSteps;
// The position in this array is the choice index, so choice 2 (Fold) has no entry.
const juce::StringArray styleHelps { "Style Soft: round and gentle", "Style Hard: loud and edgy" };

/** A dropdown bound to the test product's "style" choice (Soft, Hard, Fold), with help for the
    first two choices only; edits land in the product's undo history. */
struct DropdownFixture : ::testing::Test
{
    DropdownFixture() { dropdown.setBounds (0, 0, 100, 24); }

    /** Starts a case from this choice with an empty undo history. */
    void startFrom (int index)
    {
        product.edit ("style", (float) index);
        // Clearing must follow the edit, because the edit itself lands in the history and would be
        // counted as a step of the case.
        undo.clearUndoHistory();
    }

    // Gives an empty string when the property was never set, since a missing property reads as a
    // void value.
    juce::String help() const { return dropdown.getProperties()[velor::helpProperty].toString(); }

    // Declaration order matters here: the references below need the product, and the attachment
    // needs the dropdown and the parameter. Destruction runs in reverse, so the attachment goes
    // while both are still alive.
    velor::test::TestProduct product;
    juce::UndoManager& undo = product.undoManager;
    // Requires "style" to be registered as an AudioParameterChoice; for any other type the cast
    // yields null.
    juce::AudioParameterChoice& style = *dynamic_cast<juce::AudioParameterChoice*> (product.parameters.getParameter ("style"));
    GlassDropdown dropdown;
    ChoiceAttachment attachment { dropdown, style, &undo, styleHelps };
};

TEST_F (DropdownFixture, ArrowKeysStepOneChoiceAsOneGestureAndStopAtTheEnds)
{
    struct Case
    {
        int start;
        int key;
        int expected;
    };
    // Down and right step forward, up and left step back. The first four cases press against an
    // end (index 2 is the last of three choices), so start and expected are equal.
    const Case cases[] = {
        { 2, juce::KeyPress::downKey, 2 },
        { 2, juce::KeyPress::rightKey, 2 },
        { 0, juce::KeyPress::upKey, 0 },
        { 0, juce::KeyPress::leftKey, 0 },
        { 1, juce::KeyPress::downKey, 2 },
        { 1, juce::KeyPress::rightKey, 2 },
        { 1, juce::KeyPress::upKey, 0 },
        { 1, juce::KeyPress::leftKey, 0 },
        { 0, juce::KeyPress::downKey, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "from " << c.start << ", key " << c.key);
        startFrom (c.start);
        GestureCounter gestures (style);

        // The key counts as handled even at an end, so it does not travel on to the parent when
        // there is nowhere to step.
        EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (style.getIndex(), c.expected);
        // A press against an end must open no gesture at all, not an empty one: from 2, down gives
        // 0 gestures and 0 undo steps, while from 1 it gives 1 and 1.
        const auto moved = c.expected != c.start;
        EXPECT_EQ (gestures.begun, moved ? 1 : 0);
        EXPECT_EQ (gestures.ended, gestures.begun);
        EXPECT_EQ (countUndoSteps (undo), moved ? 1 : 0);
        if (moved)
        {
            // One undo must bring back the starting choice, which shows that the single step holds
            // the whole change.
            ASSERT_TRUE (undo.undo());
            EXPECT_EQ (style.getIndex(), c.start);
        }
    }
}

TEST_F (DropdownFixture, OtherKeysAreLeftToTheParent)
{
    // Returning false makes JUCE offer the key to the parent component. Space belongs here too: it
    // does not open the menu, unlike return.
    EXPECT_FALSE (dropdown.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (DropdownFixture, DisabledIgnoresClicksAndKeys)
{
    int menusBuilt = 0;
    // The bound builder is copied before it is replaced, so the wrapper can count calls and still
    // fill the menu as the attachment would.
    auto build = dropdown.buildMenu;
    dropdown.buildMenu = [&] (juce::PopupMenu& menu)
    {
        ++menusBuilt;
        build (menu);
    };
    startFrom (1);
    dropdown.setEnabled (false);
    GestureCounter gestures (style);

    // The point is the centre of the 100 x 24 dropdown.
    dropdown.mouseDown (velor::test::mouseAt (dropdown, { 50.0f, 12.0f }));
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        EXPECT_FALSE (dropdown.keyPressed (juce::KeyPress (key))) << key;
    // Called directly as well, so the enabled state has to be respected by showMenu itself and not
    // just by the mouse and key handlers.
    dropdown.showMenu();

    EXPECT_EQ (menusBuilt, 0);
    EXPECT_EQ (style.getIndex(), 1);
    EXPECT_EQ (gestures.begun, 0);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (DropdownFixture, MenuListsTheChoicesAndTicksTheSelectedOne)
{
    startFrom (1);
    juce::PopupMenu menu;
    dropdown.buildMenu (menu);

    juce::StringArray texts;
    std::vector<bool> ticks;
    // The iterator starts before the first item, so next() has to succeed before getItem() may be
    // read.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        texts.add (item.getItem().text);
        ticks.push_back (item.getItem().isTicked);
        EXPECT_TRUE (item.getItem().isEnabled);
    }
    // The extra parentheses keep the commas of the braced list from being read as separate macro
    // arguments.
    EXPECT_EQ (texts, (juce::StringArray { "Soft", "Hard", "Fold" }));
    EXPECT_EQ (ticks, (std::vector<bool> { false, true, false }));
}

TEST_F (DropdownFixture, ChoosingAnItemIsOneGestureEvenWhenItIsAlreadySelected)
{
    struct Case
    {
        int chosen;
        int undoSteps;
    };
    // Setting the same value again changes nothing the undo history could take back.
    for (const auto& c : { Case { 1, 0 }, Case { 2, 1 }, Case { 0, 1 } })
    {
        SCOPED_TRACE (testing::Message() << "chosen " << c.chosen);
        startFrom (1);
        juce::PopupMenu menu;
        dropdown.buildMenu (menu);
        GestureCounter gestures (style);

        juce::PopupMenu::MenuItemIterator item (menu);
        // Takes chosen + 1 calls of next() to reach the item: for choice 2 the loop runs with i =
        // 0, 1 and 2 and stops on "Fold".
        for (int i = 0; i <= c.chosen; ++i)
            ASSERT_TRUE (item.next());
        // Runs the item's callback directly, as the popup does once an item is picked, so no menu
        // window is needed.
        item.getItem().action();

        EXPECT_EQ (style.getIndex(), c.chosen);
        // Picking from the menu makes a gesture even for the choice already set, in contrast to an
        // arrow key pressed at an end.
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 1);
        EXPECT_EQ (countUndoSteps (undo), c.undoSteps);
    }
}

TEST (GlassDropdown, AMenuChosenAfterTheDropdownIsGoneDoesNothing)
{
    // The owner may release the attachment first (members in reverse order) or the dropdown first.
    for (const auto attachmentFirst : { true, false })
    {
        SCOPED_TRACE (attachmentFirst ? "attachment released first" : "dropdown released first");
        velor::test::TestProduct product;
        auto& style = *dynamic_cast<juce::AudioParameterChoice*> (product.parameters.getParameter ("style"));
        auto dropdown = std::make_unique<GlassDropdown>();
        auto attachment = std::make_unique<ChoiceAttachment> (*dropdown, style, &product.undoManager, styleHelps);

        juce::PopupMenu menu;
        // Built while both objects live, so the item callbacks held by the menu outlast the
        // dropdown and the attachment.
        dropdown->buildMenu (menu);
        if (attachmentFirst)
            attachment.reset();
        dropdown.reset();
        // Does nothing if the attachment went first. In the other round it is destroyed after its
        // dropdown, so its destructor has to cope with a dropdown that no longer exists.
        attachment.reset();

        GestureCounter gestures (style);
        // Runs the callbacks of all three items. If they still worked, the last one would leave
        // the choice at 2 instead of the initial 0.
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            item.getItem().action();
        EXPECT_EQ (style.getIndex(), 0);
        EXPECT_EQ (gestures.begun, 0);
        EXPECT_FALSE (product.undoManager.canUndo());
    }
}

TEST_F (DropdownFixture, ReleasingTheAttachmentUnbindsTheDropdown)
{
    auto other = std::make_unique<GlassDropdown>();
    {
        // The inner scope ends this attachment while the dropdown it was bound to lives on.
        ChoiceAttachment temporary (*other, style, &undo, {});
        EXPECT_TRUE (other->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
        EXPECT_EQ (style.getIndex(), 1);
    }
    // The key press above left the choice at 1. Going back to 0 with an empty history makes any
    // further edit visible in the checks below.
    startFrom (0);
    // An unbound dropdown still consumes the arrow key, but the parameter must not move.
    EXPECT_TRUE (other->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    other->showMenu();
    EXPECT_EQ (style.getIndex(), 0);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (DropdownFixture, ABindingReplacedBeforeTheOldOneGoesKeepsWorking)
{
    GlassDropdown other;
    auto binding = std::make_unique<ChoiceAttachment> (other, style, &undo, juce::StringArray {});
    // The new attachment is constructed before the assignment destroys the old one, so both are
    // briefly bound to the same dropdown. The old one's destructor must therefore leave the newer
    // callbacks in place.
    binding = std::make_unique<ChoiceAttachment> (other, style, &undo, juce::StringArray {});
    startFrom (0);
    EXPECT_TRUE (other.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (style.getIndex(), 1);
    juce::PopupMenu menu;
    other.buildMenu (menu);
    EXPECT_EQ (menu.getNumItems(), style.choices.size());
}

VELOR_TEST_LABELS (DropdownFixture, FollowsHostAutomation, "threads");
TEST_F (DropdownFixture, FollowsHostAutomation)
{
    EXPECT_EQ (dropdown.getText(), "Soft");
    EXPECT_EQ (help(), styleHelps[0]);

    // Changes the parameter from another thread, as a host may. Index 1 on the range 0 to 2 is
    // normalised to 0.5. The join makes sure the value is set before the checks go on.
    std::thread ([this]
                 { style.setValueNotifyingHost (style.convertTo0to1 (1.0f)); })
        .join();
    // The text is right without any messages being pumped, whereas the help has to wait for the
    // message loop.
    EXPECT_EQ (dropdown.getText(), "Hard");
    EXPECT_TRUE (velor::test::pumpMessagesUntil ([this]
                                                 { return help() == styleHelps[1]; }));
    EXPECT_EQ (dropdown.getDescription(), styleHelps[1]);
    EXPECT_EQ (dropdown.getIndex(), 1);
}

TEST_F (DropdownFixture, AChoiceWithoutHelpKeepsTheHelpShownBefore)
{
    struct Case
    {
        int index;
        juce::String help;
    };
    // The order of the cases matters, as no state is reset between them: choice 2 is selected
    // twice and expects the help of choice 1 the first time and that of choice 0 the second.
    for (const auto& c : { Case { 1, styleHelps[1] }, Case { 2, styleHelps[1] }, Case { 0, styleHelps[0] }, Case { 2, styleHelps[0] } })
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index);
        // Selecting on the message thread updates the help at once, so nothing is pumped before
        // the checks.
        dropdown.onSelect (c.index);
        EXPECT_EQ (style.getIndex(), c.index);
        EXPECT_EQ (help(), c.help);
        EXPECT_EQ (dropdown.getDescription(), c.help);
    }
}

TEST (GlassDropdown, TitleIsTheParameterNameCutToThirtyTwoCharacters)
{
    juce::AudioParameterChoice quality (juce::ParameterID { "quality", 1 }, "Oversampling quality of every saturating band", { "Off", "2x" }, 1);
    GlassDropdown dropdown;
    // Neither an undo manager nor help texts are required for a binding.
    ChoiceAttachment attachment (dropdown, quality, nullptr, {});
    EXPECT_EQ (dropdown.getTitle(), "Oversampling quality of every sa");
    EXPECT_EQ (dropdown.getText(), "2x");
    EXPECT_EQ (dropdown.getCount(), 2);
    // With no help to show, the property stays absent instead of being set to an empty string.
    EXPECT_FALSE (dropdown.getProperties().contains (velor::helpProperty));
}

TEST (GlassDropdown, SplitsANumberFromItsUnit)
{
    struct Case
    {
        const char* text;
        const char* number;
        const char* unit;
    };
    // A unit is split off at the first space, and only when digits and points alone stand before
    // it: "10 dB down" gives "10" and "dB down". A leading space, a minus sign or a letter in
    // front of the space, as in "1.5k Hz", leaves the text whole.
    const Case cases[] = {
        { "4x", "4x", "" },
        { "16 X", "16", "X" },
        { "2.5 ms", "2.5", "ms" },
        { "10 dB down", "10", "dB down" },
        { "Soft Clip", "Soft Clip", "" },
        { " 5 ms", " 5 ms", "" },
        { "1.5k Hz", "1.5k Hz", "" },
        { "-3 dB", "-3 dB", "" },
        { "Off", "Off", "" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto readout = GlassDropdown::splitReadout (c.text);
        EXPECT_EQ (readout.number, c.number) << c.text;
        EXPECT_EQ (readout.unit, c.unit) << c.text;
    }
}

TEST (GlassDropdown, TakesKeyboardFocusOnlyFromTheKeyboardAndShowsAPointingHand)
{
    GlassDropdown dropdown;
    EXPECT_TRUE (dropdown.getWantsKeyboardFocus());
    EXPECT_FALSE (dropdown.getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (dropdown.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (GlassDropdown, UnboundDropdownShowsNothingAndIgnoresKeys)
{
    GlassDropdown dropdown;
    dropdown.setBounds (0, 0, 100, 24);
    // Nothing has been assigned to the dropdown yet, so its initial callbacks must cope with a key
    // press.
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    int selected = -1;
    dropdown.getIndex = []
    { return 0; };
    dropdown.getCount = []
    { return 0; };
    dropdown.onSelect = [&] (int index)
    { selected = index; };
    // With a count of 0 there is no valid index to step to. Selected starts at -1, so a call with
    // index 0 or above would show.
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (selected, -1) << "no choices to step to";

    velor::test::showOnDesktop (dropdown);
    ASSERT_NE (dropdown.getAccessibilityHandler(), nullptr);
    EXPECT_EQ (dropdown.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "");
}

TEST_F (DropdownFixture, ClickAndAccessiblePressOpenTheMenuAndTheValueIsTheChoiceText)
{
    // Needs to come before the handler is fetched, because JUCE creates accessibility handlers
    // only for components in a window.
    velor::test::showOnDesktop (dropdown);
    startFrom (1);

    auto* handler = dropdown.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Style");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Hard");

    const std::function<void()> opens[] = {
        [&]
        { dropdown.mouseDown (velor::test::mouseAt (dropdown, { 50.0f, 12.0f })); },
        [&]
        { EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); },
        [&]
        { EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press)); },
    };
    for (const auto& open : opens)
    {
        open();
        EXPECT_TRUE (velor::test::pumpMessagesUntil ([]
                                                     { return velor::test::findOpenMenuWindow() != nullptr; }));
        auto* window = velor::test::findOpenMenuWindow();
        ASSERT_NE (window, nullptr);
        // The menu may be wider than the dropdown to fit its items, but not narrower.
        EXPECT_GE (window->getWidth(), dropdown.getWidth());
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        // Waits for the window to go, otherwise the next round could find this menu and pass
        // without opening its own.
        velor::test::pumpMessagesUntil ([]
                                        { return velor::test::findOpenMenuWindow() == nullptr; });
    }
    EXPECT_EQ (style.getIndex(), 1) << "dismissing chooses nothing";
}

TEST_F (DropdownFixture, TheMenuWearsTheDropdownsLookAndFeel)
{
    velor::LookAndFeel lookAndFeel;
    dropdown.setLookAndFeel (&lookAndFeel);
    velor::test::showOnDesktop (dropdown);

    dropdown.showMenu();
    EXPECT_TRUE (velor::test::pumpMessagesUntil ([]
                                                 { return velor::test::findOpenMenuWindow() != nullptr; }));
    auto* window = velor::test::findOpenMenuWindow();
    // The null test is part of the expectation, so a missing window fails the case without being
    // dereferenced and the clean-up below still runs.
    EXPECT_TRUE (window != nullptr && &window->getLookAndFeel() == &lookAndFeel);
    juce::PopupMenu::dismissAllActiveMenus();
    velor::test::pumpMessagesUntil ([]
                                    { return velor::test::findOpenMenuWindow() == nullptr; });
    // The look and feel is a local and dies before the fixture's dropdown, so it has to be
    // detached first.
    dropdown.setLookAndFeel (nullptr);
}
} // namespace
} // namespace quarn
