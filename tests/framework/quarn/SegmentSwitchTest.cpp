/*
 * Checks a segmented switch alone, attached to a parameter, through accessibility and beside a
 * footer that shows its help. Clicks, keys and accessibility presses change the selection and
 * report through onChange, while setSelected changes it silently. An attachment takes over
 * onChange to write the parameter inside a gesture, and moves the selection when the parameter
 * changes from outside. A single segment uses -1 for off and 0 for on, which is why its expected
 * values differ from those of the other switches.
 */
#include "support/EditorTestSupport.h"
#include "support/GestureCounter.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/controls/FooterBar.h"
#include "framework/quarn/controls/SegmentSwitch.h"
#include "framework/quarn/controls/SwitchAttachment.h"

#include <gtest/gtest.h>

namespace quarn
{
namespace
{
using velor::test::GestureCounter;

/** Records every onChange of a switch. */
struct ChangeLog
{
    // Takes over the switch's only onChange slot, so it can't be combined with a SwitchAttachment
    // on the same switch. The callback captures this, so the log must stay alive and in place
    // while the switch can still report.
    explicit ChangeLog (SegmentSwitch& s)
    {
        s.onChange = [this] (int index)
        { changes.push_back (index); };
    }
    std::vector<int> changes;
};

const juce::KeyPress returnKey (juce::KeyPress::returnKey), leftKey (juce::KeyPress::leftKey), rightKey (juce::KeyPress::rightKey);

/** A click at `x` in the middle row of the switch. */
void clickAt (SegmentSwitch& s, float x)
{
    // The height must already be set, since the row is derived from it. Press and release share
    // one point, so no drag is involved.
    const juce::Point<float> at (x, (float) s.getHeight() / 2.0f);
    s.mouseDown (velor::test::mouseAt (s, at, {}, at));
    s.mouseUp (velor::test::mouseAt (s, at, {}, at));
}

/** A switch laid out 22 pixels high. */
struct SizedSwitch : SegmentSwitch
{
    explicit SizedSwitch (juce::StringArray texts, int width = 100)
        : SegmentSwitch (std::move (texts), "Switch")
    {
        setBounds (0, 0, width, 22);
    }
};

/** A switch attached to a free-standing boolean parameter with an undo history. */
struct AttachedSwitch
{
    // The bounds are set here because clickAt relies on them. The attachment is made last, when
    // the switch, the parameter and the undo history it refers to exist.
    AttachedSwitch (juce::StringArray segments, bool initial)
        : parameter (juce::ParameterID { "flag", 1 }, "Flag", initial)
        , segmentSwitch (std::move (segments), "Flag")
    {
        segmentSwitch.setBounds (0, 0, 100, 22);
        attachment = std::make_unique<SwitchAttachment> (segmentSwitch, parameter, &undo);
    }

    // AudioParameterBool keeps its getValue() override private, so the call goes through the base
    // class, where it is public. The result is the normalised value, 0 or 1.
    float value() const { return static_cast<const juce::AudioProcessorParameter&> (parameter).getValue(); }

    juce::AudioParameterBool parameter;
    juce::UndoManager undo;
    SegmentSwitch segmentSwitch;
    // Declared last so that it is destroyed first, while the switch and the parameter it is
    // attached to are still alive.
    std::unique_ptr<SwitchAttachment> attachment;
};

TEST (SegmentSwitch, StartsOffWithOneSegmentAndAtTheFirstOtherwise)
{
    // A lone segment has no alternative to select, so off is expressed as -1 instead of an index.
    EXPECT_EQ (SizedSwitch ({ "AUTO" }).getSelected(), -1);
    EXPECT_EQ (SizedSwitch ({ "OFF", "ON" }).getSelected(), 0);
    EXPECT_EQ (SizedSwitch ({ "1", "2", "3" }).getSelected(), 0);
}

TEST (SegmentSwitch, RadioClicksSelectTheSegmentUnderTheMouseAndIgnoreTheSelectedOne)
{
    SizedSwitch s ({ "1", "2", "3", "4", "5" });
    ChangeLog log (s);
    struct Case
    {
        float x;
        int selected;
        // The whole log up to and including this click, so the cases depend on their order. At x =
        // 59.9 the position is 2.995 segments, which floors to 2; x = 50 gives 2.5, the same
        // segment, so nothing is added. x = 80 lies exactly on a boundary and belongs to the
        // segment on its right, 4.
        std::vector<int> changes;
    };
    // Segments are 20 pixels wide; the click picks floor(x / width * count).
    for (const auto& c : { Case { 5.0f, 0, {} }, Case { 59.9f, 2, { 2 } }, Case { 50.0f, 2, { 2 } }, Case { 99.5f, 4, { 2, 4 } }, Case { 80.0f, 4, { 2, 4 } }, Case { 0.0f, 0, { 2, 4, 0 } } })
    {
        clickAt (s, c.x);
        EXPECT_EQ (s.getSelected(), c.selected) << "x = " << c.x;
        EXPECT_EQ (log.changes, c.changes) << "x = " << c.x;
    }
}

TEST (SegmentSwitch, ProgrammaticSelectionClampsAndStaysSilent)
{
    SizedSwitch radio ({ "1", "2", "3" });
    SizedSwitch toggle ({ "AUTO" });
    ChangeLog radioLog (radio), toggleLog (toggle);
    struct Case
    {
        SegmentSwitch* s;
        int requested, selected;
    };
    // Three segments clamp to 0..2, so 9 becomes 2 and -5 becomes 0. One segment clamps to -1..0,
    // so 3 becomes 0 and -4 becomes -1. The cases share two switches, and each request is clamped
    // regardless of the selection before it.
    for (const auto& c : { Case { &radio, 2, 2 }, Case { &radio, 9, 2 }, Case { &radio, -5, 0 }, Case { &toggle, 0, 0 }, Case { &toggle, 3, 0 }, Case { &toggle, -4, -1 } })
    {
        c.s->setSelected (c.requested);
        EXPECT_EQ (c.s->getSelected(), c.selected) << "requested " << c.requested;
    }
    EXPECT_TRUE (radioLog.changes.empty());
    EXPECT_TRUE (toggleLog.changes.empty());
}

TEST (SegmentSwitch, ArrowsStepAndReportEvenWhenTheEndKeepsTheSelection)
{
    SizedSwitch s ({ "1", "2", "3" });
    ChangeLog log (s);
    // Already at segment 0, the left arrow can't move, yet it is consumed and reports 0. The three
    // right arrows then report 1, 2 and 2, the last one held by the end.
    EXPECT_TRUE (s.keyPressed (leftKey));
    EXPECT_TRUE (s.keyPressed (rightKey));
    EXPECT_TRUE (s.keyPressed (rightKey));
    EXPECT_TRUE (s.keyPressed (rightKey));
    EXPECT_EQ (s.getSelected(), 2);
    // Return steps forward like the right arrow but wraps, so it goes from the last segment 2 to
    // 0.
    EXPECT_TRUE (s.keyPressed (returnKey));
    EXPECT_EQ (log.changes, (std::vector<int> { 0, 1, 2, 2, 0 }));
    // A key the switch has no use for is not consumed and stays available to others.
    EXPECT_FALSE (s.keyPressed (juce::KeyPress ('a')));
}

TEST (SegmentSwitch, OneSegmentTogglesOnClickAndReturnAndLeavesTheArrows)
{
    SizedSwitch s ({ "AUTO" }, 52);
    ChangeLog log (s);
    clickAt (s, 10.0f);
    EXPECT_EQ (s.getSelected(), 0);
    clickAt (s, 10.0f);
    EXPECT_EQ (s.getSelected(), -1);
    EXPECT_TRUE (s.keyPressed (returnKey));
    EXPECT_EQ (s.getSelected(), 0);
    // With nothing to step between, the arrows are returned unconsumed and add nothing to the log.
    EXPECT_FALSE (s.keyPressed (leftKey));
    EXPECT_FALSE (s.keyPressed (rightKey));
    EXPECT_EQ (log.changes, (std::vector<int> { 0, -1, 0 }));
}

TEST (SegmentSwitch, OffOnFlipsWhereverItIsClicked)
{
    SizedSwitch s ({ "OFF", "ON" });
    ChangeLog log (s);
    clickAt (s, 10.0f); // on "OFF" while OFF is selected
    EXPECT_EQ (s.getSelected(), 1);
    clickAt (s, 90.0f); // on "ON" while ON is selected
    EXPECT_EQ (s.getSelected(), 0);
    clickAt (s, 90.0f);
    EXPECT_EQ (s.getSelected(), 1);
    EXPECT_EQ (log.changes, (std::vector<int> { 1, 0, 1 }));

    // Any other pair is a radio choice: its selected segment ignores the click.
    SizedSwitch pair ({ "OFF", "On" });
    ChangeLog pairLog (pair);
    // The texts differ from the flipping pair only in the lower-case n, so the match is
    // case-sensitive. x = 10 falls on the first segment, which is already selected.
    clickAt (pair, 10.0f);
    EXPECT_EQ (pair.getSelected(), 0);
    EXPECT_TRUE (pairLog.changes.empty());
}

TEST (SegmentSwitch, DisabledIgnoresClicksAndKeys)
{
    for (const auto& segments : { juce::StringArray { "AUTO" }, juce::StringArray { "OFF", "ON" }, juce::StringArray { "1", "2", "3" } })
    {
        SizedSwitch s (segments);
        ChangeLog log (s);
        const auto before = s.getSelected();
        s.setEnabled (false);
        // On a switch 100 pixels wide, x = 90 falls on segment 1 of two and segment 2 of three. An
        // enabled switch would therefore change in all three layouts, which makes the unchanged
        // selection meaningful.
        clickAt (s, 90.0f);
        s.keyPressed (returnKey);
        s.keyPressed (rightKey);
        // Calling select() directly is refused as well, so the enabled check is not limited to the
        // mouse and key handlers.
        s.select (1);
        EXPECT_EQ (s.getSelected(), before) << segments.joinIntoString (",");
        EXPECT_TRUE (log.changes.empty()) << segments.joinIntoString (",");
    }
}

TEST (SwitchAttachment, OneSegmentWritesOneExactlyWhenOn)
{
    AttachedSwitch a ({ "AUTO" }, false);
    GestureCounter gestures (a.parameter);
    // The attachment has already applied the parameter's false, which a lone segment shows as -1.
    EXPECT_EQ (a.segmentSwitch.getSelected(), -1);

    clickAt (a.segmentSwitch, 10.0f);
    EXPECT_EQ (a.segmentSwitch.getSelected(), 0);
    EXPECT_EQ (a.value(), 1.0f);
    clickAt (a.segmentSwitch, 10.0f);
    EXPECT_EQ (a.segmentSwitch.getSelected(), -1);
    EXPECT_EQ (a.value(), 0.0f);
    a.segmentSwitch.keyPressed (returnKey);
    EXPECT_EQ (a.value(), 1.0f);

    // Two clicks and one Return make three separate gestures, each closed again. A host relies on
    // such pairs to know when the user holds a parameter.
    EXPECT_EQ (gestures.begun, 3);
    EXPECT_EQ (gestures.ended, 3);
    EXPECT_EQ (gestures.values, (std::vector<float> { 1.0f, 0.0f, 1.0f }));
}

TEST (SwitchAttachment, EachClickIsOneUndoStepOfTheProcessor)
{
    velor::test::TestProduct product;
    auto& autoGain = *product.parameters.getParameter ("autoGain");
    SizedSwitch s ({ "AUTO" }, 52);
    SwitchAttachment attachment (s, autoGain, &product.undoManager);
    // The undo expectations below start from this: the parameter must be on at first, so three
    // clicks lead from 0 through -1 and 0 to -1.
    ASSERT_EQ (s.getSelected(), 0);

    clickAt (s, 10.0f);
    clickAt (s, 10.0f);
    clickAt (s, 10.0f);
    EXPECT_EQ (s.getSelected(), -1);
    // Undoing walks those clicks backwards, giving 0, -1 and 0. The selection follows because the
    // attachment listens to the parameter that the undo restores.
    for (const auto expected : { 0, -1, 0 })
    {
        ASSERT_TRUE (product.undoManager.undo());
        EXPECT_EQ (s.getSelected(), expected);
    }
    // Three undos emptied the history, so no click left a second step and attaching the switch
    // recorded none.
    EXPECT_FALSE (product.undoManager.canUndo());
}

TEST (SwitchAttachment, InitialValueSelects)
{
    // The temporary lives until the end of the full expression, so its switch is still attached
    // when the selection is read.
    EXPECT_EQ (AttachedSwitch ({ "AUTO" }, true).segmentSwitch.getSelected(), 0);
    EXPECT_EQ (AttachedSwitch ({ "AUTO" }, false).segmentSwitch.getSelected(), -1);
    EXPECT_EQ (AttachedSwitch ({ "OFF", "ON" }, true).segmentSwitch.getSelected(), 1);
    EXPECT_EQ (AttachedSwitch ({ "OFF", "ON" }, false).segmentSwitch.getSelected(), 0);
}

TEST (SwitchAttachment, ClickingTheSelectedRadioSegmentWritesNothing)
{
    // A true boolean selects segment 1 even with three segments. x = 50 is position 1.5 of 3, so
    // the click lands on that same segment.
    AttachedSwitch a ({ "A", "B", "C" }, true);
    GestureCounter gestures (a.parameter);
    ASSERT_EQ (a.segmentSwitch.getSelected(), 1);
    clickAt (a.segmentSwitch, 50.0f);
    EXPECT_EQ (gestures.begun, 0);
    EXPECT_TRUE (gestures.values.empty());
}

TEST (SwitchAttachment, RightArrowOnTheLastSegmentWritesTheSameValueAsOneMoreGesture)
{
    AttachedSwitch a ({ "OFF", "ON" }, false);
    GestureCounter gestures (a.parameter);
    // The first arrow moves from 0 to 1. The second is held at the end but is still reported, and
    // the attachment turns each report into a full gesture without comparing values.
    a.segmentSwitch.keyPressed (rightKey);
    EXPECT_EQ (a.segmentSwitch.getSelected(), 1);
    a.segmentSwitch.keyPressed (rightKey);
    EXPECT_EQ (a.segmentSwitch.getSelected(), 1);
    EXPECT_EQ (a.value(), 1.0f);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);
    EXPECT_EQ (gestures.values, (std::vector<float> { 1.0f, 1.0f }));
}

TEST (SwitchAttachment, FollowsHostAutomation)
{
    AttachedSwitch toggle ({ "AUTO" }, false);
    AttachedSwitch radio ({ "1", "2", "3" }, false);
    for (auto* a : { &toggle, &radio })
    {
        GestureCounter gestures (a->parameter);
        a->parameter.setValueNotifyingHost (1.0f);
        // A value of 1 is index 0 on a lone segment but index 1 on several; a value of 0 is -1 and
        // 0 respectively.
        EXPECT_EQ (a->segmentSwitch.getSelected(), a == &toggle ? 0 : 1);
        a->parameter.setValueNotifyingHost (0.0f);
        EXPECT_EQ (a->segmentSwitch.getSelected(), a == &toggle ? -1 : 0);
        // Following the host writes nothing back.
        EXPECT_EQ (gestures.begun, 0);
        // The two values counted are the test's own host writes; an echo from the attachment would
        // raise the number.
        EXPECT_EQ (gestures.values.size(), 2u);
    }
}

TEST (SwitchAttachment, HalfOrMoreSelectsSegmentOne)
{
    juce::AudioParameterFloat amount (juce::ParameterID { "amount", 1 }, "Amount", 0.0f, 1.0f, 0.0f);
    SizedSwitch s ({ "1", "2", "3", "4" });
    SwitchAttachment attachment (s, amount, nullptr);
    // The split is at 0.5 inclusive: 0.49 gives segment 0, while 0.5, 0.75 and 1 all give segment
    // 1. Segments 2 and 3 are not selected by any value.
    for (const auto& [value, selected] : { std::pair { 0.49f, 0 }, std::pair { 0.5f, 1 }, std::pair { 1.0f, 1 }, std::pair { 0.0f, 0 }, std::pair { 0.75f, 1 } })
    {
        amount.setValueNotifyingHost (value);
        EXPECT_EQ (s.getSelected(), selected) << "value " << value;
    }
    // Only the first two segments are reachable: choosing a later one writes 0, which selects the first.
    s.select (3);
    // The loop ended at 0.75 with segment 1 selected, so both the 0 here and the return to the
    // first segment come from the select() call.
    EXPECT_EQ (amount.get(), 0.0f);
    EXPECT_EQ (s.getSelected(), 0);
}

TEST (SwitchAttachment, ReleasesTheSwitchWhenDestroyed)
{
    juce::AudioParameterBool flag (juce::ParameterID { "flag", 1 }, "Flag", false);
    SizedSwitch s ({ "AUTO" });
    {
        // The inner scope ends the attachment before the switch, which is the order the attachment
        // needs, as it clears onChange when destroyed.
        SwitchAttachment attachment (s, flag, nullptr);
        EXPECT_TRUE (s.onChange != nullptr);
    }
    EXPECT_TRUE (s.onChange == nullptr);
    // The click can still toggle the switch, but with the callback gone it no longer reaches the
    // parameter.
    clickAt (s, 10.0f);
    EXPECT_FALSE (flag.get());
}

TEST (SegmentSwitchAccessibility, RolesAndStatesByNumberOfSegments)
{
    struct Case
    {
        juce::StringArray segments;
        juce::AccessibilityRole role;
        int checkedAt; // the selection that reports checked; unused for the choice role
    };
    for (const auto& c : { Case { { "AUTO" }, juce::AccessibilityRole::toggleButton, 0 },
                           Case { { "OFF", "ON" }, juce::AccessibilityRole::toggleButton, 1 },
                           Case { { "A", "B" }, juce::AccessibilityRole::toggleButton, 1 },
                           Case { { "1", "2", "3" }, juce::AccessibilityRole::comboBox, 0 } })
    {
        const auto name = c.segments.joinIntoString (",");
        SizedSwitch s (c.segments);
        ChangeLog log (s);
        // Accessibility handlers exist only for components in a window.
        velor::test::showOnDesktop (s);
        auto* handler = s.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << name;
        EXPECT_EQ (handler->getRole(), c.role) << name;

        if (c.role == juce::AccessibilityRole::comboBox)
        {
            ASSERT_NE (handler->getValueInterface(), nullptr);
            // The value is the text of the selected segment, not its index; "1" is the text of
            // index 0.
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "1");
            EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
            // A press advances one segment and wraps at the end, like Return, so a press alone can
            // reach all the choices.
            for (const auto* expected : { "2", "3", "1" })
            {
                EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
                EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), expected);
            }
            EXPECT_EQ (log.changes, (std::vector<int> { 1, 2, 0 }));
            EXPECT_FALSE (handler->getCurrentState().isCheckable());
            continue;
        }

        // Two-state switches express their state through the checked flag alone.
        EXPECT_EQ (handler->getValueInterface(), nullptr) << name;
        // The state is read before each press, so it is compared for the initial selection and
        // after one and two presses. The plain pair "A", "B" ignores clicks on its selected
        // segment, yet a press flips it like the others.
        for (int press = 0; press < 3; ++press)
        {
            const auto state = handler->getCurrentState();
            EXPECT_TRUE (state.isCheckable()) << name;
            EXPECT_EQ (state.isChecked(), s.getSelected() == c.checkedAt) << name << " press " << press;
            handler->getActions().invoke (juce::AccessibilityActionType::press);
        }
        EXPECT_EQ (log.changes.size(), 3u) << name;
        // Two successive reports must differ, which shows that a press alternates between the two
        // states.
        EXPECT_NE (log.changes[0], log.changes[1]) << name;
    }
}

/** A switch with help of its own beside a footer that watches the content it sits in. */
struct SegmentHelpFixture : ::testing::Test
{
    // 90 pixels over three segments makes each 30 wide, which the hover positions rely on. The
    // footer is given the content to watch and also sits inside it.
    SegmentHelpFixture()
    {
        content.setSize (400, 200);
        content.addAndMakeVisible (bands);
        bands.setBounds (10, 10, 90, 22);
        content.addAndMakeVisible (footer);
        footer.setBounds (0, 168, 400, 32);
    }

    /** Moves the mouse over the switch as JUCE delivers it: the switch first, then the footer. */
    void hover (float x)
    {
        const auto e = velor::test::mouseAt (bands, { x, 11.0f });
        bands.mouseMove (e);
        footer.mouseMove (e);
    }

    // x = 120 lies outside the 90-pixel switch. The switch gets the event first, so it has put its
    // own help back before the footer reacts.
    void leave()
    {
        const auto e = velor::test::mouseAt (bands, { 120.0f, 11.0f });
        bands.mouseExit (e);
        footer.mouseExit (e);
    }

    // Reads the property directly, to check what the switch stores apart from what the footer
    // displays.
    juce::String help() const { return bands.getProperties()[velor::helpProperty].toString(); }

    // Declared first, as the footer is constructed from it, and so destroyed after the two
    // children it holds.
    juce::Component content;
    SegmentSwitch bands { { "1", "2", "3" }, "Bands" };
    velor::FooterBar footer { content };
};

TEST_F (SegmentHelpFixture, HelpFollowsTheHoveredSegment)
{
    velor::setHelp (bands, "Bands: how many bands split the signal");
    // Two texts for three segments: the last segment is deliberately left without one, to exercise
    // the fallback to the switch's own help.
    bands.setSegmentHelp ({ "One band: the whole signal", "Two bands: lows and highs" });

    struct Case
    {
        // With 30-pixel segments, 5 and 29 fall on the first, 45 on the second and 85 on the
        // third. The last case returns from the fallback to a segment text.
        float x;
        const char* shown;
    };
    for (const auto& c : { Case { 5.0f, "One band: the whole signal" },
                           Case { 45.0f, "Two bands: lows and highs" },
                           Case { 85.0f, "Bands: how many bands split the signal" },
                           Case { 29.0f, "One band: the whole signal" } })
    {
        hover (c.x);
        EXPECT_EQ (help(), c.shown) << "x = " << c.x;
        EXPECT_EQ (bands.getDescription(), c.shown) << "x = " << c.x;
        EXPECT_EQ (footer.getHelpText(), c.shown) << "x = " << c.x;
    }

    // Leaving puts the switch's own help back in both the property and the description, while the
    // footer goes blank.
    leave();
    EXPECT_EQ (help(), "Bands: how many bands split the signal");
    EXPECT_EQ (bands.getDescription(), "Bands: how many bands split the signal");
    EXPECT_TRUE (footer.getHelpText().isEmpty());
}

TEST_F (SegmentHelpFixture, WithoutSegmentHelpTheOwnHelpStays)
{
    velor::setHelp (bands, "Bands: how many bands split the signal");
    for (const auto x : { 5.0f, 45.0f, 85.0f })
    {
        hover (x);
        EXPECT_EQ (footer.getHelpText(), "Bands: how many bands split the signal");
    }
    leave();
    EXPECT_EQ (help(), "Bands: how many bands split the signal");
}

TEST_F (SegmentHelpFixture, ASwitchWithoutOwnHelpLosesTheSegmentHelpOnLeaving)
{
    bands.setSegmentHelp ({ "One band: the whole signal" });
    hover (5.0f);
    EXPECT_EQ (footer.getHelpText(), "One band: the whole signal");
    hover (45.0f);
    // The second segment has no text and the switch has no help to fall back on, so the property
    // is removed, not left behind as an empty string.
    EXPECT_FALSE (bands.getProperties().contains (velor::helpProperty));
    EXPECT_TRUE (footer.getHelpText().isEmpty());
    hover (5.0f);
    leave();
    EXPECT_FALSE (bands.getProperties().contains (velor::helpProperty));
    EXPECT_TRUE (bands.getDescription().isEmpty());
}

TEST_F (SegmentHelpFixture, HelpSetByTheOwnerWhileHoveringIsKept)
{
    bands.setSegmentHelp ({ "One band: the whole signal" });
    hover (5.0f);
    // This overwrites the segment text currently stored in the property. The next move must
    // recognise the new text as the owner's and remember it as the help to restore.
    velor::setHelp (bands, "Bands: renamed while the mouse was over it");
    // Still inside the first segment, yet the segment text must be written again, since the owner
    // has just replaced it.
    hover (6.0f);
    EXPECT_EQ (help(), "One band: the whole signal");
    leave();
    EXPECT_EQ (help(), "Bands: renamed while the mouse was over it");
}
} // namespace
} // namespace quarn
