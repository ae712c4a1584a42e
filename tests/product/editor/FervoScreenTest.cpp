/*
 * Drives a FervoScreen with synthetic mouse, wheel and key events and checks what reaches the
 * parameters, the band selection, the undo history and the accessible texts. ScreenRig supplies
 * the processor, the selection and the screen; tests take points from getGeometry(), which has to
 * be read again whenever a layout or a moved crossover changes it. Two tests build their own
 * screen, one to destroy it during a drag and one to count its paints. The pure text functions of
 * BandCardText are checked directly.
 */
#include "ScreenRig.h"
#include "support/GestureCounter.h"
#include "support/MessagePump.h"

#include "framework/editor/base/HelpText.h"
#include "product/editor/BandCardText.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
using test::ScreenRig;

// Frequencies set through the parameters are compared relative to their size.
constexpr float relativeTolerance = 1.0e-4f;
// Leaves room for rounding in float coordinates, far below a visible shift.
constexpr float pixelTolerance = 1.0e-3f;

using velor::test::GestureCounter;

void expectHz (float actual, float expected, const juce::String& what)
{
    // The permitted error grows with the frequency: 0.08 Hz at 800 Hz, but 0.015 Hz at 150 Hz. The
    // expected value must be positive, or the tolerance would be negative.
    EXPECT_NEAR (actual, expected, relativeTolerance * expected) << what;
}

TEST (FervoScreen, CardsNeverOverlapAndStayInsideTheDisplay)
{
    // The array holds a frequency for each possible crossover, but n bands are divided by the
    // first n - 1 of them. In the cases with two bands, the last three entries have no band to
    // divide.
    const struct
    {
        const char* name;
        int bands;
        std::array<float, numCrossovers> crossovers;
    } cases[] {
        { "one band", 1, { 150.0f, 800.0f, 3000.0f, 8000.0f } },
        { "two wide", 2, { 1000.0f, 8000.0f, 9000.0f, 10000.0f } },
        { "two, a narrow low band", 2, { 25.0f, 8000.0f, 9000.0f, 10000.0f } },
        { "three wide", 3, { 150.0f, 2000.0f, 9000.0f, 10000.0f } },
        { "four as set by default", 4, { 150.0f, 800.0f, 3000.0f, 8000.0f } },
        { "five wide", 5, { 150.0f, 800.0f, 3000.0f, 8000.0f } },
        { "five narrow at the bottom", 5, { 20.0f, 25.0f, 32.0f, 40.0f } },
        { "five narrow at the top", 5, { 9000.0f, 11000.0f, 13000.0f, 16000.0f } },
        { "five narrow in the middle", 5, { 900.0f, 1150.0f, 1450.0f, 1850.0f } },
    };

    // Both widths are tried with the same crossovers, since a band that has room for its card on a
    // wide display may be too narrow on a smaller one.
    for (const auto& [width, height] : { std::pair { 872, 556 }, std::pair { 760, 420 } })
    {
        ScreenRig rig (width, height);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (width) + " wide");
            rig.layout (c.bands, c.crossovers);
            const auto geometry = rig.screen.getGeometry();
            const auto plot = rig.screen.getPlot();
            ASSERT_EQ (geometry.numBands, c.bands);

            for (int i = 0; i < c.bands; ++i)
            {
                // Cards may leave the centre of their band to make room, but they must keep their
                // order, the gap to the left neighbour and the insets at the plot's edges. The
                // tolerance is given in the card's favour on each side.
                const auto& card = geometry.cards[(size_t) i];
                EXPECT_GE (card.getX(), plot.getX() + BandCardLayout::leftInset - pixelTolerance) << "card " << i;
                EXPECT_LE (card.getRight(), plot.getRight() - BandCardLayout::rightInset + pixelTolerance) << "card " << i;
                EXPECT_EQ (card.getY(), BandCardLayout::top);
                EXPECT_EQ (card.getHeight(), BandCardLayout::height);
                EXPECT_GT (card.getWidth(), 0.0f);
                // The first card has no left neighbour; its left side is bounded by the plot's
                // inset alone.
                if (i > 0)
                {
                    EXPECT_GE (card.getX(), geometry.cards[(size_t) i - 1].getRight() + BandCardLayout::gap - pixelTolerance) << "cards " << i - 1 << " and " << i;
                }
            }
        }
    }
}

// The counterpart to the crowded layouts: where a band is wide enough, its card takes the full
// maxWidth and sits at the mean of the band's left and right edge.
TEST (FervoScreen, CardsWithRoomSitCentredOnTheirBands)
{
    ScreenRig rig;
    rig.layout (3, { 150.0f, 2000.0f, 9000.0f, 10000.0f });
    const auto geometry = rig.screen.getGeometry();
    for (int i = 0; i < 2; ++i)
    {
        const auto& span = geometry.spans[(size_t) i];
        EXPECT_NEAR (geometry.cards[(size_t) i].getCentreX(), (span.left + span.right) * 0.5f, pixelTolerance) << "band " << i;
        EXPECT_EQ (geometry.cards[(size_t) i].getWidth(), BandCardLayout::maxWidth);
    }
}

// Where targets overlap, a fixed precedence decides, and these points sit on the borders between
// them. A crossover line is caught at 4 pixels but not at 5.5, and not at the height of the cards.
// The area under the plate yields no target at all.
TEST (FervoScreen, HitTestFollowsTheOrderOfTargets)
{
    ScreenRig rig;
    rig.layout (3);
    rig.selection.set (1);
    const auto geometry = rig.screen.getGeometry();
    const auto plate = rig.screen.getPlateArea().toFloat();
    const auto line0 = geometry.crossoverX[0];

    // An empty ScreenHit stands for no target. The remove cross exists on the selected band, 1, so
    // the same corner of card 2 counts as part of that card.
    const struct
    {
        const char* name;
        juce::Point<float> point;
        ScreenHit expected;
    } cases[] {
        { "handle", geometry.handle (0), { ScreenTarget::Crossover, 0 } },
        { "near the handle", geometry.handle (1).translated (9.0f, 8.0f), { ScreenTarget::Crossover, 1 } },
        { "line below the cards", { line0 + 4.0f, 100.0f }, { ScreenTarget::Crossover, 0 } },
        { "line just off", { line0 + 5.5f, 100.0f }, { ScreenTarget::BandArea, 1 } },
        { "line above the cards' bottom", { line0 + 2.0f, 70.0f }, { ScreenTarget::BandArea, 1 } },
        { "line beside the plate", { line0 + 2.0f, plate.getY() - 1.0f }, { ScreenTarget::Crossover, 0 } },
        { "card 0", geometry.cards[0].getCentre(), { ScreenTarget::Card, 0 } },
        { "card 2", geometry.cards[2].getCentre(), { ScreenTarget::Card, 2 } },
        { "remove cross of the selected band", geometry.removeBox (1).getCentre(), { ScreenTarget::RemoveBand, 1 } },
        { "same corner of an unselected card", geometry.removeBox (2).getCentre(), { ScreenTarget::Card, 2 } },
        { "band area", rig.inBandArea (2), { ScreenTarget::BandArea, 2 } },
        { "inside the plate", plate.getCentre(), {} },
        { "below the plot", { 300.0f, rig.screen.getPlot().getBottom() + 10.0f }, {} },
    };

    for (const auto& c : cases)
    {
        // From a neutral place, so that no add buttons exist.
        rig.screen.mouseExit (velor::test::mouseAt (rig.screen, {}));
        rig.move (c.point);
        EXPECT_EQ (rig.screen.getHover(), c.expected) << c.name << ": got " << (int) rig.screen.getHover().target << " " << rig.screen.getHover().index;
        // The help text has to change together with the hover, so it is compared for each target,
        // including the empty one.
        EXPECT_EQ (rig.screen.getProperties()[velor::helpProperty].toString(), FervoScreen::helpFor (c.expected)) << c.name;
    }
}

// An add button comes into being when its band is hovered and stays while the pointer moves from
// the card onto it. Therefore each approach below goes over the card first.
TEST (FervoScreen, AddButtonsExistBesideAHoveredBandThatCanSplitAndSayWhenNoneCanBeAdded)
{
    ScreenRig rig;
    rig.layout (3, { 150.0f, 2000.0f, 9000.0f, 10000.0f });
    const auto geometry = rig.screen.getGeometry();
    const auto left = geometry.addButton (1, false).getCentre(), right = geometry.addButton (1, true).getCentre();

    rig.move (right);
    EXPECT_NE (rig.screen.getHover().target, ScreenTarget::SplitRight) << "no button before its band is hovered";

    rig.move (geometry.cards[1].getCentre());
    rig.move (left);
    EXPECT_EQ (rig.screen.getHover(), (ScreenHit { ScreenTarget::SplitLeft, 1 }));
    EXPECT_EQ (rig.screen.getProperties()[velor::helpProperty].toString(), "Add band: splits this band in two, the new one on the left (a copy of its settings)");
    rig.move (geometry.cards[1].getCentre());
    rig.move (right);
    EXPECT_EQ (rig.screen.getHover(), (ScreenHit { ScreenTarget::SplitRight, 1 }));

    // The press alone splits the band. Band 1 becomes bands 1 and 2, and as the right button was
    // used, the new upper one, 2, is selected. The hover is emptied because the targets under the
    // resting pointer have changed.
    rig.down (right);
    EXPECT_EQ (rig.valueOf ("bands"), 4.0f);
    EXPECT_EQ (rig.selection.get(), 2) << "the upper half is selected";
    EXPECT_EQ (rig.screen.getHover(), ScreenHit {});

    // With five bands nothing splits: the buttons and the key say so, and a click adds nothing.
    const juce::String allInUse = "Add band: all five bands are in use. Remove one (x on the selected card) to split another";
    rig.layout (5);
    const auto full = rig.screen.getGeometry();
    rig.move (full.cards[2].getCentre());
    rig.move (full.addButton (2, true).getCentre());
    // At the full count the button still takes part in the hit test, so that its help can explain
    // why nothing can be added, while a press on it leaves the count at five.
    EXPECT_EQ (rig.screen.getHover(), (ScreenHit { ScreenTarget::SplitRight, 2 }));
    EXPECT_EQ (rig.screen.getProperties()[velor::helpProperty].toString(), allInUse);
    rig.down (full.addButton (2, true).getCentre());
    EXPECT_EQ (rig.valueOf ("bands"), 5.0f);
    EXPECT_FALSE (rig.screen.getAddKey().isEnabled());
    EXPECT_EQ (rig.screen.getAddKey().getProperties()[velor::helpProperty].toString(), allInUse);

    // One band fewer must enable the key again and bring back its usual help.
    rig.layout (4);
    EXPECT_TRUE (rig.screen.getAddKey().isEnabled());
    EXPECT_TRUE (rig.screen.getAddKey().getProperties()[velor::helpProperty].toString().startsWith ("Add band: splits the widest band"));
}

// Small wheel events add up until they make a whole notch; the remainder is kept for the next
// event in the same direction and dropped when the direction turns. A gesture is made when the
// value moves, never for a partial event.
TEST (FervoScreen, WheelStepsAddUpAcrossEventsAndDropTheRestWhenReversed)
{
    ScreenRig rig;
    rig.layout (3);
    GestureCounter gestures (*rig.processor.parameters.getParameter ("xover1"));
    const auto semitone = std::pow (2.0f, 1.0f / 12.0f);

    // Over the handle wherever the steps have moved it.
    const auto wheel = [&] (float deltaY, juce::ModifierKeys mods = {})
    {
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        rig.screen.mouseWheelMove (velor::test::mouseAt (rig.screen, rig.screen.getGeometry().handle (0), mods), details);
    };

    // The table takes a delta of 0.234375 as one notch, so 0.1 is about 0.43 of one. Three events
    // make 1.28: one step, with 0.28 left. Turning round drops that rest, so it again takes three
    // events to step down. The value 0.46875 is two notches, which arrive as one gesture, and
    // Shift scales a notch to 0.2 semitone.
    const struct
    {
        const char* name;
        float delta;
        bool fine;
        float expectedHz;
        int expectedGestures;
    } steps[] {
        { "a third of a notch", 0.1f, false, 150.0f, 0 },
        { "two thirds", 0.1f, false, 150.0f, 0 },
        { "past one notch", 0.1f, false, 150.0f * semitone, 1 },
        { "reversed: the rest is dropped", -0.1f, false, 150.0f * semitone, 1 },
        { "reversed again: two thirds", -0.1f, false, 150.0f * semitone, 1 },
        { "one notch down", -0.1f, false, 150.0f, 2 },
        { "two notches at once", 0.46875f, false, 150.0f * semitone * semitone, 3 },
        { "Shift: a fifth of a semitone", 0.234375f, true, 150.0f * semitone * semitone * std::pow (2.0f, 0.2f / 12.0f), 4 },
    };
    for (const auto& s : steps)
    {
        wheel (s.delta, s.fine ? juce::ModifierKeys::shiftModifier : 0);
        expectHz (rig.valueOf ("xover1"), s.expectedHz, s.name);
        EXPECT_EQ (gestures.begun, s.expectedGestures) << s.name;
        // A wheel step has no release to end it, so its gesture must be closed by the time the
        // event returns.
        EXPECT_EQ (gestures.ended, gestures.begun) << s.name;
    }

    // Elsewhere the wheel drops what had added up and leaves the crossovers alone.
    wheel (0.2f);
    // The two events of 0.2 are about 0.85 of a notch each. Had the first survived the wheel over
    // the band area, they would add up to 1.7 and move the crossover.
    rig.screen.mouseWheelMove (velor::test::mouseAt (rig.screen, rig.inBandArea (2)), { 0.0f, 0.2f, false, false, false });
    wheel (0.2f);
    expectHz (rig.valueOf ("xover1"), 150.0f * semitone * semitone * std::pow (2.0f, 0.2f / 12.0f), "no step from two partial events split by a wheel elsewhere");
}

// The value is held at the limits however far the pointer goes, and leaving one limit for the
// other remains a single gesture until the release.
TEST (FervoScreen, DragStaysWithinTheLimitsAndIsOneGestureAndOneUndoStep)
{
    ScreenRig rig;
    rig.layout (3);
    auto& parameter = *rig.processor.parameters.getParameter ("xover2");
    GestureCounter gestures (parameter);
    // Crossover indices start at 0, so index 1 belongs to "xover2". The limits are read before the
    // drag, as they are what the drag is measured against.
    const auto [lo, hi] = rig.processor.getCrossoverLimits (1);
    const auto start = rig.screen.getGeometry().handle (1);

    rig.down (start);
    EXPECT_TRUE (rig.screen.isDragging());
    EXPECT_EQ (rig.selection.get(), 2) << "pressed on the handle's centre, which counts as its right";
    rig.drag (start.translated (3000.0f, 0.0f), start);
    expectHz (rig.valueOf ("xover2"), hi, "dragged far right");
    rig.drag (start.translated (4000.0f, 0.0f), start);
    expectHz (rig.valueOf ("xover2"), hi, "still further right");
    rig.drag (start.translated (-4000.0f, 0.0f), start);
    expectHz (rig.valueOf ("xover2"), lo, "dragged far left");
    rig.up (start.translated (-4000.0f, 0.0f), start);

    EXPECT_FALSE (rig.screen.isDragging());
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // A single undo must bring back 800 Hz and leave nothing more to undo. This also shows that
    // neither the layout nor the selection made by the press has left a step in the history.
    rig.processor.undoManager.undo();
    expectHz (rig.valueOf ("xover2"), 800.0f, "one undo restores the value before the drag");
    EXPECT_FALSE (rig.processor.undoManager.canUndo());
}

// A gesture left open would keep the host believing that the parameter is still being touched. The
// screen's destruction has to end it, because no mouse release will come.
TEST (FervoScreen, ClosingDuringADragEndsItsGesture)
{
    FervoProcessor processor;
    BandSelection selection (processor);
    GestureCounter gestures (*processor.parameters.getParameter ("xover1"));
    {
        // The inner scope destroys the screen while the processor and the counter live on, so the
        // end of the gesture can still be observed. The press by itself has begun it; no drag is
        // needed.
        FervoScreen screen (processor, selection);
        screen.setSize (872, 556);
        auto* bands = processor.parameters.getParameter ("bands");
        bands->setValueNotifyingHost (bands->convertTo0to1 (2.0f));
        const auto handle = screen.getGeometry().handle (0);
        screen.mouseDown (velor::test::mouseAt (screen, handle, {}, handle));
        ASSERT_TRUE (screen.isDragging());
    }
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST (FervoScreen, ShiftDragMovesAFractionAsFar)
{
    // Despite its name this holds the octaves across the whole plot, log2 (1000) or about 9.97;
    // the division by the plot's width follows in the expected value. On a plot 800 pixels wide,
    // 40 pixels would be about 0.5 octave, from 800 to about 1130 Hz, and with Shift 0.15 of that,
    // to about 842.5 Hz.
    const auto octavesPerPixel = std::log2 (1000.0f);
    for (const auto& [fine, factor] : { std::pair { false, 1.0f }, std::pair { true, 0.15f } })
    {
        // A new rig for each pass, so both drags start from 800 Hz.
        ScreenRig rig;
        rig.layout (3);
        const auto start = rig.screen.getGeometry().handle (1);
        const auto mods = fine ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        rig.down (start);
        rig.drag (start.translated (40.0f, 0.0f), start, mods);
        rig.up (start.translated (40.0f, 0.0f), start);
        expectHz (rig.valueOf ("xover2"), 800.0f * std::pow (2.0f, 40.0f * octavesPerPixel / rig.screen.getPlot().getWidth() * factor), fine ? "Shift" : "plain");
    }
}

// A line separates two bands, and the side of the press decides which one is meant: 3 pixels to
// the left selects the band below the crossover, 3 to the right the one above. The selection must
// change without any movement.
TEST (FervoScreen, PressingALineSelectsTheBandOnThatSide)
{
    ScreenRig rig;
    rig.layout (3);
    const auto handle = rig.screen.getGeometry().handle (0);
    for (const auto& [dx, band] : { std::pair { -3.0f, 0 }, std::pair { 3.0f, 1 } })
    {
        rig.down (handle.translated (dx, 0.0f));
        rig.up (handle.translated (dx, 0.0f), handle.translated (dx, 0.0f));
        EXPECT_EQ (rig.selection.get(), band) << dx;
    }
}

TEST (FervoScreen, DoubleClickSetsTheDefaultAsOneGesture)
{
    ScreenRig rig;
    // The crossover starts at 300 Hz, away from its default of 150 Hz, so that the reset is a
    // visible change. The handler is called directly with a click count of 2, without the presses
    // that would come before it.
    rig.layout (3, { 300.0f, 2000.0f, 3000.0f, 8000.0f });
    GestureCounter gestures (*rig.processor.parameters.getParameter ("xover1"));
    const auto handle = rig.screen.getGeometry().handle (0);
    rig.screen.mouseDoubleClick (velor::test::mouseAt (rig.screen, handle, {}, handle, 2));
    expectHz (rig.valueOf ("xover1"), 150.0f, "the default");
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST (FervoScreen, RemovingABandSelectsTheOneBelowIt)
{
    const struct
    {
        // After a removal the selection moves one down, except for band 0, which has none below it
        // and stays at 0.
        int removed, expectedSelection;
    } cases[] { { 0, 0 }, { 3, 2 }, { 1, 0 } };

    for (const auto& c : cases)
    {
        ScreenRig rig;
        rig.layout (4);
        rig.selection.set (c.removed);
        // The selection is set from outside, so a frame has to run before the screen offers the
        // remove cross on that band.
        rig.frame();
        rig.down (rig.screen.getGeometry().removeBox (c.removed).getCentre());
        EXPECT_EQ (rig.valueOf ("bands"), 3.0f) << "removed " << c.removed;
        EXPECT_EQ (rig.selection.get(), c.expectedSelection) << "removed " << c.removed;
        // Removing a band is undone as a whole: one undo brings the count back to four.
        rig.processor.undoManager.undo();
        EXPECT_EQ (rig.valueOf ("bands"), 4.0f) << "one undo step";
    }
}

TEST (FervoScreen, ClicksSelectBandsButNotThroughThePlate)
{
    ScreenRig rig;
    rig.layout (3);
    rig.down (rig.screen.getGeometry().cards[2].getCentre());
    EXPECT_EQ (rig.selection.get(), 2);
    rig.down (rig.inBandArea (0));
    EXPECT_EQ (rig.selection.get(), 0);
    // A band lies behind the plate as well, but the plate covers it, so this press must leave band
    // 0 selected.
    rig.down (rig.screen.getPlateArea().toFloat().getCentre());
    EXPECT_EQ (rig.selection.get(), 0);
    // Card 1 would be selected by a left press; the selection staying at 0 shows that the button
    // is looked at.
    rig.screen.mouseDown (velor::test::mouseAt (rig.screen, rig.screen.getGeometry().cards[1].getCentre(), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rig.selection.get(), 0) << "right presses do nothing";
}

TEST (FervoScreen, AddKeySplitsTheWidestBandAndIsOffWithFiveBands)
{
    ScreenRig rig;
    rig.layout (2, { 150.0f, 800.0f, 3000.0f, 8000.0f });
    EXPECT_TRUE (rig.screen.getAddKey().isEnabled());
    // The key acts on the press, without a release. With one split at 150 Hz the upper band is the
    // wider one, so band 1 is divided and its upper half becomes band 2. The other crossovers do
    // not count with two bands.
    rig.screen.getAddKey().mouseDown (velor::test::mouseAt (rig.screen.getAddKey(), { 10.0f, 10.0f }));
    EXPECT_EQ (rig.valueOf ("bands"), 3.0f);
    EXPECT_EQ (rig.selection.get(), 2) << "the upper half of the widest band";

    rig.layout (5);
    EXPECT_FALSE (rig.screen.getAddKey().isEnabled());
}

// A card shows what the style makes of the drive, not the raw parameter: 20 dB reads as +12.0 for
// Fold, and Crush turns 0 to 36 dB into 16 down to 3 bits. Solo goes in front of the text, while
// bypass replaces it entirely, solo included.
TEST (FervoScreen, CardsTellTheRealDriveOfEachStyle)
{
    const struct
    {
        int style;
        float drive;
        bool solo, bypass;
        const char* expected;
    } cases[] {
        { 4, 20.0f, false, false, "FOLD  +12.0 dB" },
        { 6, 36.0f, false, false, "CRUSH  3.0 BIT" },
        { 6, 0.0f, false, false, "CRUSH  16.0 BIT" },
        { 0, 9.0f, false, false, "TUBE  +9.0 dB" },
        { 3, 0.0f, false, false, "CLIP  0.0 dB" },
        { 1, 12.0f, true, false, "SOLO  TAPE  +12.0 dB" },
        { 1, 12.0f, true, true, "BYPASS" },
    };

    ScreenRig rig;
    // The texts are read through accessibility handlers, which a component has only while it is in
    // a window.
    rig.showOnDesktop();
    rig.layout (2);
    for (const auto& c : cases)
    {
        rig.set (bandParameterId ("style", 1), (float) c.style);
        rig.set (bandParameterId ("drive", 1), c.drive);
        rig.set (bandParameterId ("solo", 1), c.solo ? 1.0f : 0.0f);
        rig.set (bandParameterId ("bandBypass", 1), c.bypass ? 1.0f : 0.0f);
        // Titles count from 1, so "Band 2" is the item for parameter index 1. With two bands its
        // name is High, which is why that word starts the expected text.
        const auto* item = rig.screen.getChildComponent (0);
        for (auto* child : rig.screen.getChildren())
            if (child->getTitle() == "Band 2")
                item = child;
        ASSERT_NE (item, nullptr);
        auto* handler = const_cast<juce::Component*> (item)->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "High, " + juce::String (c.expected)) << c.expected;
    }
    // The literal is split in two because a hex escape takes in every hex digit that follows:
    // joined, the 3 would become part of the last escape.
    EXPECT_EQ (BandCardText::driveText (2, -3.0f), juce::String::fromUTF8 ("\xe2\x88\x92"
                                                                           "3.0 dB"))
        << "a true minus sign";
}

TEST (FervoScreen, CardNamesFollowTheBandCount)
{
    // A band's name depends on the count as well as on its index: index 1 is High of two, Mid of
    // three and Low Mid of four or five. Rows are found by n - 1.
    const juce::StringArray expected[] {
        { "Full" },
        { "Low", "High" },
        { "Low", "Mid", "High" },
        { "Low", "Low Mid", "High Mid", "High" },
        { "Low", "Low Mid", "Mid", "High Mid", "High" },
    };
    for (int n = 1; n <= maxBands; ++n)
        for (int band = 0; band < n; ++band)
            EXPECT_EQ (BandCardText::bandName (band, n), expected[n - 1][band]) << n << " bands";
}

TEST (FervoScreen, FrequencyTexts)
{
    const struct
    {
        // Texts keep three significant digits and change to kHz above the hundreds: 86.54 becomes
        // 86.5 Hz, 999.4 becomes 999 Hz, and 12345 becomes 12.3 kHz.
        float hz;
        const char* text;
    } cases[] { { 86.54f, "86.5 Hz" }, { 150.0f, "150 Hz" }, { 999.4f, "999 Hz" }, { 3000.0f, "3.00 kHz" }, { 12345.0f, "12.3 kHz" } };
    for (const auto& c : cases)
        EXPECT_EQ (BandCardText::frequencyText (c.hz), c.text);
}

// Two limits are at work. Reading clamps to the bands in use, so 4 reads as 1 with two bands and
// -2 reads as 0. Writing through set() clamps to the highest possible band, so 9 is stored as 4
// even though two bands are in use.
TEST (FervoScreen, StoredBandBeyondTheCountSelectsTheLastAndSurvivesTheState)
{
    ScreenRig rig;
    rig.layout (2);
    rig.processor.parameters.state.setProperty ("fervoBand", 4, nullptr);
    EXPECT_EQ (rig.selection.get(), 1);
    EXPECT_EQ ((int) rig.processor.parameters.state.getProperty ("fervoBand"), 4) << "the clamp happens on read";
    rig.processor.parameters.state.setProperty ("fervoBand", -2, nullptr);
    EXPECT_EQ (rig.selection.get(), 0);
    rig.selection.set (9);
    EXPECT_EQ ((int) rig.processor.parameters.state.getProperty ("fervoBand"), 4);

    rig.layout (4);
    // The band picked here must survive a save and a restore into another processor. Reading 2
    // there also needs the band count to come back, as the value would be clamped with fewer than
    // three bands.
    rig.down (rig.screen.getGeometry().cards[2].getCentre());
    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);

    FervoProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (BandSelection (restored).get(), 2);
}

TEST (FervoScreen, FocusedCrossoversMoveWithKeysAndBandsSelectWithReturn)
{
    ScreenRig rig;
    rig.showOnDesktop();
    rig.layout (3);
    juce::Component* crossover = nullptr;
    juce::Component* band = nullptr;
    juce::StringArray visible;
    // The list is gathered in child order and leaves out children that are hidden or take no
    // focus, so items for bands and crossovers not in use must not appear in it.
    for (auto* child : rig.screen.getChildren())
    {
        if (child->isVisible() && child->getWantsKeyboardFocus())
            visible.add (child->getTitle());
        if (child->getTitle() == "Crossover 2")
            crossover = child;
        if (child->getTitle() == "Band 3")
            band = child;
    }
    EXPECT_EQ (visible, (juce::StringArray { "Add band", "Band 1", "Band 2", "Band 3", "Crossover 1", "Crossover 2" }));
    ASSERT_NE (crossover, nullptr);
    ASSERT_NE (band, nullptr);
    ASSERT_NE (crossover->getAccessibilityHandler(), nullptr);
    ASSERT_NE (band->getAccessibilityHandler(), nullptr);

    EXPECT_EQ (crossover->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "800 Hz");
    // The arrow keys move by the same amounts as the wheel: a semitone, or a fifth of one with
    // Shift. From 800 Hz that is about 847.6 Hz, then back to about 837.8 Hz.
    EXPECT_TRUE (crossover->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    expectHz (rig.valueOf ("xover2"), 800.0f * std::pow (2.0f, 1.0f / 12.0f), "a semitone up");
    EXPECT_TRUE (crossover->keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    expectHz (rig.valueOf ("xover2"), 800.0f * std::pow (2.0f, 0.8f / 12.0f), "a fifth of one down");
    // A key the crossover has no use for must be reported as not handled, so that it can be passed
    // on.
    EXPECT_FALSE (crossover->keyPressed (juce::KeyPress ('a')));

    EXPECT_TRUE (band->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rig.selection.get(), 2);
    EXPECT_TRUE (band->getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString().endsWith ("selected"));
}

using CountingScreen = velor::test::PaintCounting<FervoScreen>;

// Frames run all the time while the window is open, so a frame without changes must not cause a
// paint. The costly backdrop is counted separately: it is rendered once and reused even when the
// rest is drawn again.
TEST (FervoScreen, AnIdleFrameRepaintsNothing)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    FervoProcessor processor;
    BandSelection selection (processor);
    CountingScreen screen (processor, selection);
    screen.setSize (480, 300);
    velor::test::showBeyondTheScreen (screen);

    auto t = juce::Time::getMillisecondCounterHiRes() * 0.001;
    // Sixty frames, each followed by 16 ms of the message loop, in which pending paints are
    // delivered. The frame time is carried over in t, so successive calls continue the same clock.
    const auto runSecond = [&]
    {
        for (int i = 0; i < 60; ++i)
        {
            t = velor::test::runFrames (1, t);
            velor::test::pumpMessagesUntil ([]
                                            { return false; },
                                            16);
        }
    };

    // The first second takes up the paints of the opening window. The counter is reset after it,
    // so the next second shows the idle state alone.
    runSecond();
    ASSERT_GT (screen.paints, 0) << "the window never painted";
    screen.paints = 0;
    runSecond();
    EXPECT_EQ (screen.paints, 0);
    EXPECT_EQ (screen.getBackgroundRenderCount(), 1);

    auto* drive = processor.parameters.getParameter ("drive");
    // A normalised value, sent as the host would; the frames that follow have to notice it and
    // repaint.
    drive->setValueNotifyingHost (0.8f);
    runSecond();
    EXPECT_GT (screen.paints, 0) << "a changed drive repaints";
    EXPECT_EQ (screen.getBackgroundRenderCount(), 1) << "the backdrop stays cached";
}
} // namespace
} // namespace fervo
