/*
 * Checks how two slots of parameter settings are swapped and copied, and how parameter gestures
 * are grouped into undo steps. Each test builds its own TestProduct, so slots, values and undo
 * history start fresh. The A/B tests create their counters after the setup edits, so that these
 * see just the calls under test. Where such a test looks at undo, it clears the history first for
 * the same reason.
 */
#include "framework/processor/Snapshot.h"
#include "support/ChangeCounter.h"
#include "support/TestLabels.h"
#include "support/TestProduct.h"
#include "support/UndoSteps.h"

#include <gtest/gtest.h>

#include <thread>

namespace velor
{
namespace
{
using test::ChangeCounter;
using test::HostCounter;
using test::TestProduct;

using velor::test::countUndoSteps;
} // namespace

TEST (ABCompare, SwitchingToTheLiveSlotDoesNothing)
{
    TestProduct product;
    ChangeCounter changes (product.abCompare);
    HostCounter host (product);

    // Slot 0 is live from the start and -3 is taken as slot 0 too, so neither call may notify
    // anyone.
    for (auto slot : { 0, -3 })
        product.abCompare.switchTo (slot);

    EXPECT_EQ (product.abCompare.getActiveSlot(), 0);
    EXPECT_EQ (changes.count(), 0);
    EXPECT_EQ (host.changes, 0);
}

TEST (ABCompare, FirstSwitchToBShowsTheSameSettings)
{
    TestProduct product;
    product.edit ("drive", 12.0f);
    product.edit ("xover", 1234.0f);
    product.undoManager.clearUndoHistory();

    ChangeCounter changes (product.abCompare);
    HostCounter host (product);
    // An index above the range lands on slot 1. At this first switch the slot takes over the live
    // settings, so listeners hear of the new slot while no parameter moves and no undo step
    // arises.
    product.abCompare.switchTo (7);

    EXPECT_EQ (product.abCompare.getActiveSlot(), 1);
    EXPECT_EQ (changes.count(), 1);
    EXPECT_EQ (host.changes, 0);
    EXPECT_FALSE (product.undoManager.canUndo());

    product.abCompare.switchTo (0);
    EXPECT_EQ (host.changes, 0) << "both slots hold the settings of the first switch";
    EXPECT_NEAR (product.valueOf ("drive"), 12.0f, 1e-5f);
}

TEST (ABCompare, EachSlotKeepsItsOwnSettings)
{
    TestProduct product;
    product.edit ("drive", 12.0f);
    product.abCompare.switchTo (1);
    product.edit ("drive", 3.0f);

    product.abCompare.switchTo (0);
    EXPECT_NEAR (product.valueOf ("drive"), 12.0f, 1e-5f);
    product.abCompare.switchTo (1);
    EXPECT_NEAR (product.valueOf ("drive"), 3.0f, 1e-5f);
}

TEST (ABCompare, BypassIsNeverPartOfASetting)
{
    TestProduct product;
    auto* bypass = product.getBypassParameter();
    bypass->setValueNotifyingHost (1.0f);
    product.abCompare.switchTo (1);
    EXPECT_EQ (bypass->getValue(), 1.0f);

    // Slot 0 was left while bypass was 1. If its settings included bypass, switching back would
    // turn this 0 into 1 again.
    bypass->setValueNotifyingHost (0.0f);
    product.abCompare.switchTo (0);
    EXPECT_EQ (bypass->getValue(), 0.0f);

    const auto snapshot = captureSnapshot (product.parameters);
    EXPECT_FALSE (snapshot.getChildWithProperty ("id", "bypass").isValid());
    EXPECT_EQ (snapshot.getNumChildren(), product.getParameters().size() - 1);
}

TEST (ABCompare, ValuesWithinToleranceAreNotSentToTheHost)
{
    TestProduct product;
    auto* drive = product.parameters.getParameter ("drive");
    const auto current = drive->getValue();

    // Offsets are in normalised units, while the snapshot stores real ones. An offset of 0.5e-7
    // must be ignored and 1.0e-5 must be sent, so the tolerance lies between them.
    const struct
    {
        float normalisedOffset;
        int expectedChanges;
    } cases[] { { 0.0f, 0 }, { 0.5e-7f, 0 }, { 1.0e-5f, 1 } };

    for (const auto& c : cases)
    {
        juce::ValueTree snapshot ("SNAPSHOT");
        snapshot.appendChild (juce::ValueTree ("PARAM", { { "id", "drive" }, { "value", (double) drive->convertFrom0to1 (current + c.normalisedOffset) } }), nullptr);

        HostCounter host (product);
        applySnapshot (product.parameters, snapshot);
        EXPECT_EQ (host.changes, c.expectedChanges) << c.normalisedOffset;
        EXPECT_EQ (host.gestures, c.expectedChanges) << "every change is a complete gesture";
        // Put drive back so that the next offset is measured from the same value. The counts are
        // already checked, and the next case gets a new counter.
        drive->setValueNotifyingHost (current);
    }
}

TEST (ABCompare, CopyThenSwitchGivesTheSettingsCopied)
{
    TestProduct product;
    product.edit ("drive", 12.0f);
    product.edit ("style", 2.0f);

    ChangeCounter changes (product.abCompare);
    HostCounter host (product);
    product.abCompare.copyLiveToOther();
    EXPECT_EQ (changes.count(), 1);
    EXPECT_EQ (host.changes, 0);
    EXPECT_EQ (product.abCompare.getActiveSlot(), 0);

    // Made after the copy, so slot 1 still holds 12 and not 20.
    product.edit ("drive", 20.0f);
    product.abCompare.switchTo (1);
    EXPECT_NEAR (product.valueOf ("drive"), 12.0f, 1e-5f);
    EXPECT_EQ (product.valueOf ("style"), 2.0f);
}

TEST (ABCompare, ASwitchIsOneUndoStepPerChangedParameter)
{
    TestProduct product;
    // Leaves drive at 9 and style at 0 behind in slot 0, so the edits below belong to slot 1 and
    // all three parameters differ on the way back.
    product.abCompare.switchTo (1);
    product.edit ("drive", 20.0f);
    product.edit ("style", 2.0f);
    product.edit ("xover", 2000.0f);
    product.undoManager.clearUndoHistory();

    product.abCompare.switchTo (0);
    EXPECT_EQ (countUndoSteps (product.undoManager), 3);

    // Parameters change in processor order, so the last step is the crossover.
    ASSERT_TRUE (product.undoManager.undo());
    EXPECT_NEAR (product.valueOf ("xover"), 2000.0f, 0.01f);
    EXPECT_EQ (product.valueOf ("style"), 0.0f);
    EXPECT_NEAR (product.valueOf ("drive"), 9.0f, 1e-5f);
}

TEST (Undo, OverlappingGesturesFormOneStep)
{
    TestProduct product;
    auto* drive = product.parameters.getParameter ("drive");
    auto* gain = product.parameters.getParameter ("gain");

    drive->beginChangeGesture();
    drive->setValueNotifyingHost (0.8f);
    // Gain begins before drive ends, so a gesture stays open until gain ends and both changes fall
    // into one step. The two later edits add one step each, which makes three.
    gain->beginChangeGesture();
    drive->endChangeGesture();
    gain->setValueNotifyingHost (0.1f);
    gain->endChangeGesture();

    product.edit ("drive", 30.0f);
    product.edit ("drive", 31.0f);

    EXPECT_EQ (countUndoSteps (product.undoManager), 3);
    // Two undos take back 31 and then 30, which leaves the 0.8 set within the overlapping
    // gestures.
    product.undoManager.undo();
    product.undoManager.undo();
    EXPECT_NEAR (drive->getValue(), 0.8f, 1e-6f);
    product.undoManager.undo();
    EXPECT_EQ (drive->getValue(), drive->getDefaultValue());
    EXPECT_EQ (gain->getValue(), gain->getDefaultValue());
}

TEST (Undo, AGestureBeginWithoutItsEndStartsANewStep)
{
    TestProduct product;
    auto* drive = product.parameters.getParameter ("drive");

    drive->beginChangeGesture();
    drive->setValueNotifyingHost (0.3f);
    // The first gesture is still open here. This second begin closes the step holding 0.3, so 0.6
    // goes into a step of its own.
    drive->beginChangeGesture();
    drive->setValueNotifyingHost (0.6f);
    drive->endChangeGesture();

    EXPECT_EQ (countUndoSteps (product.undoManager), 2);
}

VELOR_TEST_LABELS (Undo, GesturesFromOtherThreadsAreIgnored, "threads");
TEST (Undo, GesturesFromOtherThreadsAreIgnored)
{
    TestProduct product;
    auto* drive = product.parameters.getParameter ("drive");

    // Joining at once makes the begin finish before the value is set, so the order of the calls is
    // fixed.
    std::thread ([drive]
                 { drive->beginChangeGesture(); })
        .join();
    drive->setValueNotifyingHost (0.7f);
    std::thread ([drive]
                 { drive->endChangeGesture(); })
        .join();

    EXPECT_FALSE (product.undoManager.canUndo()) << "the change reaches the tree only at its next sync";
}
} // namespace velor
