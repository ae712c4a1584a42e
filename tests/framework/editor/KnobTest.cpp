/*
 * Drives a Knob on one decibel parameter by calling its mouse, wheel, key, menu, text and
 * accessibility entry points directly, then reads the parameter to see what arrived. A simulated
 * drag is a press, a move past the three-pixel threshold and further moves measured from there.
 * GoogleTest builds a new fixture for each KnobFixture test, so values and open entries do not
 * carry over, but the system clipboard does. Tests that close the entry with a key pump the
 * message loop until it has gone.
 */
#include "support/EditorTestSupport.h"
#include "support/GestureCounter.h"
#include "support/MessagePump.h"

#include "framework/editor/base/Theme.h"
#include "framework/editor/controls/Knob.h"
#include "framework/processor/Params.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
using test::GestureCounter;

/** A knob on a free-standing -24..24 dB parameter, laid out in the black skin. */
struct KnobFixture : ::testing::Test
{
    // The members are initialised before this body runs, so the knob already exists when the skin
    // is applied. The bounds come last and fix the layout that the tests' pixel positions rely on.
    KnobFixture()
    {
        Accent accent {};
        applySkin (Skin::black, accent);
        knob.setBounds (0, 0, 92, 112);
    }

    // Half of the 92 by 112 bounds set in the constructor; the two must change together.
    juce::Point<float> centre() const { return { 46.0f, 56.0f }; }
    // JUCE makes getValue private in AudioParameterFloat, so the call goes through the base class,
    // where it is public. 0 dB reads as 0.5.
    float normalised() const { return static_cast<const juce::AudioProcessorParameter&> (*gain).getValue(); }

    std::unique_ptr<juce::AudioParameterFloat> gain = params::decibels ("gain", "Gain", -24.0f, 24.0f, 0.0f, 0.0f);
    juce::UndoManager undo;
    // Declared after the parameter and the undo manager it is given, so it is built after them and
    // destroyed before them.
    Knob knob { *gain, &undo, "Gain", Knob::Style::fromCentre };
};

TEST_F (KnobFixture, MovingUnderThreePixelsChangesNothingAndOpensNoGesture)
{
    GestureCounter gestures (*gain);
    knob.mouseDown (test::mouseAt (knob, centre(), {}, centre()));
    knob.mouseDrag (test::mouseAt (knob, centre().translated (0.0f, -2.0f), {}, centre()));
    knob.mouseUp (test::mouseAt (knob, centre().translated (0.0f, -2.0f), {}, centre()));
    EXPECT_FLOAT_EQ (gain->get(), 0.0f);
    // Read after press, move and release, so a press alone must not open a gesture either.
    EXPECT_EQ (gestures.begun, 0);
}

TEST_F (KnobFixture, TwoHundredTwentyPixelsCoverTheRangeInOneGesture)
{
    // setValue takes a normalised value, so this is -24 dB, with the whole range above it. It runs
    // before the counter is made, so only the drag is counted.
    knob.setValue (0.0f, false);
    GestureCounter gestures (*gain);
    const auto down = centre().translated (0.0f, 150.0f);
    // The pixels that cross the threshold are not travel: the value is measured from this point.
    // 110 of 220 pixels then give 0.5, where counting from the press would give 113 / 220 = 0.514.
    const auto start = down.translated (0.0f, -3.0f);
    knob.mouseDown (test::mouseAt (knob, down, {}, down));
    knob.mouseDrag (test::mouseAt (knob, start, {}, down));
    knob.mouseDrag (test::mouseAt (knob, start.translated (0.0f, -110.0f), {}, down));
    EXPECT_NEAR (normalised(), 0.5f, 1.0e-5f);
    knob.mouseDrag (test::mouseAt (knob, start.translated (0.0f, -220.0f), {}, down));
    EXPECT_NEAR (normalised(), 1.0f, 1.0e-5f);
    knob.mouseUp (test::mouseAt (knob, start.translated (0.0f, -220.0f), {}, down));
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST_F (KnobFixture, HorizontalTravelCountsAQuarterAndShiftATenth)
{
    const auto down = centre();
    const auto start = down.translated (3.0f, 0.0f);
    knob.mouseDown (test::mouseAt (knob, down, {}, down));
    knob.mouseDrag (test::mouseAt (knob, start, {}, down));
    // 88 pixels sideways count as 88 / 4 = 22, and 22 / 220 adds 0.1 to the starting 0.5.
    knob.mouseDrag (test::mouseAt (knob, start.translated (88.0f, 0.0f), {}, down));
    EXPECT_NEAR (normalised(), 0.6f, 1.0e-5f);
    knob.mouseUp (test::mouseAt (knob, start.translated (88.0f, 0.0f), {}, down));

    knob.setValue (0.5f, false);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    knob.mouseDown (test::mouseAt (knob, down, shift, down));
    knob.mouseDrag (test::mouseAt (knob, start, shift, down));
    // 220 pixels at a tenth also make 22, hence 0.6 again. The first move crossed the threshold
    // sideways, but the upward travel still counts in full from there.
    knob.mouseDrag (test::mouseAt (knob, start.translated (0.0f, -220.0f), shift, down));
    EXPECT_NEAR (normalised(), 0.6f, 1.0e-5f);
    knob.mouseUp (test::mouseAt (knob, start.translated (0.0f, -220.0f), shift, down));
}

TEST_F (KnobFixture, ReleasingShiftMidDragChangesSpeedWithoutAJump)
{
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const auto down = centre();
    const auto start = down.translated (0.0f, -3.0f);
    knob.mouseDown (test::mouseAt (knob, down, shift, down));
    knob.mouseDrag (test::mouseAt (knob, start, shift, down));
    knob.mouseDrag (test::mouseAt (knob, start.translated (0.0f, -110.0f), shift, down));
    const auto fineValue = normalised();
    // 110 pixels at a tenth are 11, and 11 / 220 adds 0.05.
    EXPECT_NEAR (fineValue, 0.55f, 1.0e-5f);

    // Same position, only the modifier differs. Rescaling the whole travel at full speed would
    // jump to 0.5 + 110 / 220 = 1.0.
    knob.mouseDrag (test::mouseAt (knob, start.translated (0.0f, -110.0f), {}, down));
    EXPECT_NEAR (normalised(), fineValue, 1.0e-6f);
    // Only the 22 pixels moved since shift was released count at full speed: 22 / 220 = 0.1.
    knob.mouseDrag (test::mouseAt (knob, start.translated (0.0f, -132.0f), {}, down));
    EXPECT_NEAR (normalised(), fineValue + 0.1f, 1.0e-5f);
    knob.mouseUp (test::mouseAt (knob, start.translated (0.0f, -132.0f), {}, down));
}

TEST_F (KnobFixture, AltOrCtrlClickResetsAndDoubleClickOpensTheEntry)
{
    knob.setValue (0.9f, false);
    // The reset happens on the press; no release is sent before the check.
    knob.mouseDown (test::mouseAt (knob, centre(), juce::ModifierKeys (juce::ModifierKeys::altModifier), centre()));
    EXPECT_FLOAT_EQ (gain->get(), 0.0f);

    // Once set, this callback takes precedence over the parameter's own default. It returns
    // decibels, not a normalised value.
    knob.defaultValue = []
    { return -6.0f; };
    knob.mouseDown (test::mouseAt (knob, centre(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), centre()));
    EXPECT_NEAR (gain->get(), -6.0f, 1.0e-4f);

    knob.mouseDoubleClick (test::mouseAt (knob, centre(), {}, centre(), 2));
    EXPECT_TRUE (knob.isTextEntryOpen());
}

TEST_F (KnobFixture, WheelCarriesFractionsOfANotch)
{
    juce::MouseWheelDetails third {};
    // A third of a notch plus a trace, so that three of them surely reach a whole one. Two add up
    // to about 0.156 of 0.234, and the value must not move yet.
    third.deltaY = 0.234375f / 3.0f + 1.0e-6f;
    const auto event = test::mouseAt (knob, centre(), {}, centre());
    knob.mouseWheelMove (event, third);
    knob.mouseWheelMove (event, third);
    EXPECT_FLOAT_EQ (gain->get(), 0.0f);
    knob.mouseWheelMove (event, third);
    EXPECT_NEAR (gain->get(), 1.0f, 1.0e-4f);

    juce::MouseWheelDetails down {};
    // A whole notch moves 1 dB, but with shift only 0.2 dB: 1.0 - 0.2 = 0.8.
    down.deltaY = -0.234375f;
    knob.mouseWheelMove (test::mouseAt (knob, centre(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier), centre()), down);
    EXPECT_NEAR (gain->get(), 0.8f, 1.0e-4f);
}

TEST_F (KnobFixture, KeysStepAndStopAtTheEnds)
{
    struct Case
    {
        int key;
        juce::ModifierKeys modifiers;
        float from, expected;
    };
    // Both values are normalised. Page up starts at 0.95 to show that the step stops at 1.0, and
    // delete returns to the default, 0 dB or 0.5.
    const Case cases[] = {
        { juce::KeyPress::upKey, {}, 0.5f, 0.52f },
        { juce::KeyPress::leftKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0.5f, 0.495f },
        { juce::KeyPress::pageUpKey, {}, 0.95f, 1.0f },
        { juce::KeyPress::homeKey, {}, 0.5f, 0.0f },
        { juce::KeyPress::endKey, {}, 0.5f, 1.0f },
        { juce::KeyPress::deleteKey, {}, 0.9f, 0.5f },
    };
    for (const auto& c : cases)
    {
        knob.setValue (c.from, false);
        EXPECT_TRUE (knob.keyPressed (juce::KeyPress (c.key, c.modifiers, 0)));
        EXPECT_NEAR (normalised(), c.expected, 1.0e-5f) << c.key;
    }
    // Returning false lets JUCE offer an unused key to the parent components.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('x')));
}

TEST_F (KnobFixture, InANarrowColumnTheValueFieldShowsTheLongestTextWhole)
{
    // How wide the readout's light ink runs in the value row: less than in a roomy knob when the
    // text had to be tightened, shrunk or clipped to fit.
    const auto inkWidth = [this]
    {
        const auto image = render::renderComponent (knob, 1.0f);
        // The limits start crossed over, so the first light pixel sets both. With no light pixel
        // the result is minus the image width, which cannot pass for a real measurement.
        auto left = image.getWidth(), right = -1;
        // Only the bottom 19 rows are scanned, so light ink in the dial does not count.
        for (int y = image.getHeight() - 19; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        return right - left + 1;
    };

    knob.setValue (1.0f, false);
    knob.setBounds (0, 0, 120, 118);
    const auto roomy = inkWidth();
    const juce::Rectangle<int> column (200, 0, 51, 118);
    knob.setBounds (column);
    // Proves that the column is too narrow for the text; otherwise the equality below could hold
    // without any widening.
    ASSERT_LT (inkWidth(), roomy) << "\"+24.0 dB\" does not fit the column";

    // Widens the knob past both sides of the column, around the same centre, until the text fits.
    knob.setBoundsInColumn (column);
    EXPECT_EQ (inkWidth(), roomy);
    EXPECT_EQ (knob.getBounds(), column.withSizeKeepingCentre (knob.getValueFieldWidth(), 118));

    // Beside the dial the mouse belongs to the neighbouring knobs; on the value field, to this one.
    const auto margin = (knob.getWidth() - column.getWidth()) / 2;
    // With no overhang, margin - 1 would lie outside the knob and the refused hit below would
    // prove nothing.
    ASSERT_GT (margin, 0);
    EXPECT_FALSE (knob.hitTest (margin - 1, 40));
    EXPECT_TRUE (knob.hitTest (margin, 40));
    EXPECT_TRUE (knob.hitTest (margin - 1, knob.getHeight() - 8));
}

TEST (Knob, TextEntryRefusesLettersAndHandsInfinityToTheParser)
{
    // Declared before the parameter, whose parser captures it by reference, so that it outlives
    // the parser.
    juce::StringArray parsed;
    juce::AudioParameterFloat gain (juce::ParameterID { "gain", 1 },
                                    "Gain",
                                    juce::NormalisableRange<float> (-60.0f, 12.0f),
                                    0.0f,
                                    juce::AudioParameterFloatAttributes()
                                        .withStringFromValueFunction ([] (float v, int)
                                                                      { return juce::String (v, 1) + " dB"; })
                                        .withValueFromStringFunction ([&parsed] (const juce::String& text)
                                                                      {
                                            parsed.add (text);
                                            return text.containsIgnoreCase ("inf") ? -60.0f : text.getFloatValue(); }));
    Knob knob (gain, nullptr, "Gain", Knob::Style::fromMinimum);

    EXPECT_FALSE (knob.setValueFromText ("loud"));
    EXPECT_FALSE (knob.setValueFromText ("   "));
    EXPECT_FLOAT_EQ (gain.get(), 0.0f);
    // The parameter already stood at 0 dB, which is also what getFloatValue makes of "loud". Only
    // the empty list proves that the parser was never asked.
    EXPECT_TRUE (parsed.isEmpty());

    // The text is trimmed before the parser sees it.
    EXPECT_TRUE (knob.setValueFromText (" -inf "));
    EXPECT_EQ (parsed, juce::StringArray { "-inf" });
    EXPECT_FLOAT_EQ (gain.get(), -60.0f);

    EXPECT_TRUE (knob.setValueFromText ("-6 dB"));
    EXPECT_FLOAT_EQ (gain.get(), -6.0f);
}

TEST_F (KnobFixture, PasteIsOfferedOnlyForShortTextWithADigit)
{
    // The last two cases bracket the length limit: 23 characters are accepted, 24 are not.
    const std::pair<const char*, bool> cases[] = {
        { "-3.5 dB", true },
        { "  7  ", true },
        { "loud", false },
        { "", false },
        { "12345678901234567890123", true },
        { "123456789012345678901234", false },
    };
    for (const auto& [clipboard, enabled] : cases)
    {
        juce::SystemClipboard::copyTextToClipboard (clipboard);
        // Built anew after each copy, because the item's enabled state depends on the clipboard at
        // that moment.
        auto menu = knob.createMenu();
        bool found = false;
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        {
            if (item.getItem().text == "Paste value")
            {
                found = true;
                EXPECT_EQ (item.getItem().isEnabled, enabled) << "clipboard: " << clipboard;
            }
        }
        // If the item were missing or renamed, the loop would check nothing and pass.
        EXPECT_TRUE (found);
    }
}

TEST_F (KnobFixture, MenuNamesTheParameterAndCopiesItsText)
{
    gain->setValueNotifyingHost (gain->convertTo0to1 (-6.0f));
    auto menu = knob.createMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        texts.add (item.getItem().text);
        // Runs the item's action directly, so the menu never has to be shown.
        if (item.getItem().text == "Copy value")
            item.getItem().action();
    }
    EXPECT_EQ (texts, (juce::StringArray { "Gain", "Reset to default", "Enter value...", "", "Copy value", "Paste value" }));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), gain->getCurrentValueAsText());
}

// Searches the direct children and returns null when no entry is open. The editor belongs to one
// opening of the entry, so look it up again after each showTextEntry.
juce::TextEditor* entryOf (Knob& knob)
{
    for (auto* child : knob.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
    return nullptr;
}

TEST_F (KnobFixture, ReturnCommitsTheEntryAndEscapeDiscardsIt)
{
    knob.showTextEntry();
    auto* editor = entryOf (knob);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "0.0 dB");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (4, 93, 84, 20));
    editor->setText ("+4.5");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The entry may close only after keyPressed has returned, so the loop runs until it has.
    EXPECT_TRUE (test::pumpMessagesUntil ([&]
                                          { return ! knob.isTextEntryOpen(); }));
    EXPECT_NEAR (gain->get(), 4.5f, 1.0e-4f);

    knob.showTextEntry();
    editor = entryOf (knob);
    ASSERT_NE (editor, nullptr);
    editor->setText ("12");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (test::pumpMessagesUntil ([&]
                                          { return ! knob.isTextEntryOpen(); }));
    // 12 lies within the range, so an unchanged 4.5 shows that the text was discarded, not refused
    // or clamped.
    EXPECT_NEAR (gain->get(), 4.5f, 1.0e-4f);
}

TEST_F (KnobFixture, DisablingDiscardsTheEntry)
{
    knob.showTextEntry();
    ASSERT_TRUE (knob.isTextEntryOpen());
    knob.setEnabled (false);
    // Checked without pumping messages: the entry must be gone when setEnabled returns.
    EXPECT_FALSE (knob.isTextEntryOpen());
    knob.showTextEntry();
    EXPECT_FALSE (knob.isTextEntryOpen());
}

TEST_F (KnobFixture, AccessibleValueIsNormalisedAndSettable)
{
    // Accessibility handlers exist only for components in a window.
    test::showOnDesktop (knob);
    auto* handler = knob.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 0.5);
    // The number is normalised, 0.75 * 48 - 24 = 12 dB, while the string setter below takes
    // decibel text.
    value->setValue (0.75);
    EXPECT_NEAR (gain->get(), 12.0f, 1.0e-4f);
    value->setValueAsString ("-12 dB");
    EXPECT_NEAR (gain->get(), -12.0f, 1.0e-4f);
    EXPECT_EQ (value->getCurrentValueAsString(), gain->getCurrentValueAsText());
}

} // namespace
} // namespace velor
