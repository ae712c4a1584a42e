/*
 * Checks a saturator's editor window from the inside: its layout, the tie between the Output knob
 * and AUTO, band selection, the stored finish, spectrum settings, closing with popups open, and
 * its look against reference pictures. Most tests share a fixture, which writes parameters through
 * set(), plays made-up mouse events into the components and reads the result back from the
 * processor. Time is mostly driven by hand, with frame() or runFrames() for the display and
 * timerCallback() for the refresh; the message loop is pumped where a callback arrives later. Undo
 * history and gesture counters start after the setup, so that they record just the action under
 * test. The spectrum settings are shared by all windows, so the test that changes them has to put
 * them back.
 */
#include "support/EditorTestSupport.h"
#include "support/GestureCounter.h"
#include "support/MenuWindows.h"
#include "support/MessagePump.h"
#include "support/ReferencePictures.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/controls/Knob.h"
#include "product/editor/FervoEditor.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
using velor::test::GestureCounter;
using velor::test::mouseAt;

/** The titles of the knobs a user can see: hidden bands' controls stay attached but invisible. */
juce::StringArray knobTitles (juce::Component& root)
{
    juce::StringArray titles;
    for (auto* child : root.getChildren())
    {
        // Skips the whole subtree, so a visible knob inside a hidden parent is left out as well.
        if (! child->isVisible())
            continue;
        if (dynamic_cast<velor::Knob*> (child) != nullptr)
            titles.add (child->getTitle());
        // Goes depth first in child order, so the result depends on the order in which the
        // components were added.
        titles.addArray (knobTitles (*child));
    }
    return titles;
}

using velor::test::findByTitle;

// Lists the top level without entering submenus; an entry that opens a submenu appears by its own
// text. That makes neighbouring indices neighbouring entries of the menu.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    return texts;
}

// Searches submenus too and returns the first match, or null. The item belongs to `menu`, so the
// pointer is good only while that menu lives.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

/** A saturator with its editor, the band layout and undo history set up by `layout`. */
struct FervoEditorFixture : ::testing::Test
{
    // The id must exist, since the pointer is dereferenced unchecked.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }

    // Gives the value in the parameter's own units, as set() takes it, rather than in the host's 0
    // to 1.
    float valueOf (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Writes inside a begin and end of gesture, as a control does, so a GestureCounter attached
    // beforehand would count it.
    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (value));
        p.endChangeGesture();
    }

    void layout (int bands)
    {
        set ("bands", (float) bands);
        // Cleared after the change, so that a later undo() cannot reach back past the setup. The
        // frame then comes 1/60 s after the last one, before a test reads the screen's geometry.
        processor.undoManager.clearUndoHistory();
        editor->getScreen().frame (time += 1.0 / 60.0);
    }

    /** Drags the Output knob up by `pixels` as one press, move and release. */
    void turnOutput (float pixels)
    {
        // Screen coordinates grow downwards, so moving up subtracts: 60 ends 60 pixels above the
        // centre, and -40 ends 40 below it. Each event carries the same press position, and a 3
        // pixel move precedes the full one.
        auto& knob = editor->getOutputKnob();
        const auto down = knob.getLocalBounds().getCentre().toFloat();
        const auto to = down.translated (0.0f, -pixels);
        knob.mouseDown (mouseAt (knob, down, {}, down));
        knob.mouseDrag (mouseAt (knob, down.translated (0.0f, -3.0f), {}, down));
        knob.mouseDrag (mouseAt (knob, to, {}, down));
        knob.mouseUp (mouseAt (knob, to, {}, down));
    }

    // The order of these members matters. Skin and display are in place before the editor is
    // built, and destruction runs backwards, so the editor goes before the processor it refers to.
    velor::test::ScopedSkin skin { velor::Skin::black };
    // Large enough for the window at 300 %, 2880 x 1920; a smaller screen would lower the upper
    // limit that the scale test expects.
    velor::test::ScopedDisplay display { { 0, 0, 3840, 2160 } };
    FervoProcessor processor;
    // Held by pointer so that a test can close the window with reset() while the processor lives
    // on.
    std::unique_ptr<FervoEditor> editor = std::make_unique<FervoEditor> (processor);
    double time = 50.0;
};

// Works without the fixture, because the black skin has to come from createEditor() itself and not
// from a ScopedSkin.
TEST (FervoEditor, OpensInTheBlackSkinWithTheDisplayPlateAndOutputColumn)
{
    FervoProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* fervoEditor = dynamic_cast<FervoEditor*> (editor.get());
    ASSERT_NE (fervoEditor, nullptr);
    EXPECT_TRUE (velor::forcedSkin.set);
    EXPECT_EQ (velor::theme().skin, velor::Skin::black);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_EQ (knobTitles (*editor), (juce::StringArray { "Drive", "Bias", "Emph", "Sag", "Tone", "Mix", "Output" }));

    const auto& children = fervoEditor->content.getChildren();
    const auto indexOf = [&] (juce::Component& c)
    { return children.indexOf (&c); };
    // indexOf() gives -1 for a component that is no child, which would satisfy the "less than"
    // checks below; this rules it out first. Higher indices are drawn in front.
    EXPECT_GE (indexOf (fervoEditor->getScreen()), 0);
    EXPECT_LT (indexOf (fervoEditor->getScreen()), indexOf (fervoEditor->getPlate())) << "the plate lies over the screen";
    EXPECT_LT (indexOf (fervoEditor->getPlate()), indexOf (fervoEditor->getOutputStrip()));
    EXPECT_EQ (fervoEditor->getAutoGainSwitch().getParentComponent(), &fervoEditor->getOutputStrip());
    EXPECT_EQ (fervoEditor->getOutputKnob().getParentComponent(), &fervoEditor->getOutputStrip());
    EXPECT_EQ (fervoEditor->getAutoGainSwitch().getSegments(), juce::StringArray { "AUTO" });
    EXPECT_EQ (fervoEditor->getAutoGainSwitch().getTitle(), "Auto gain");
    EXPECT_EQ (fervoEditor->getOutputKnob().getProperties()["velorHelp"].toString(), "Output: level after processing. Turning it switches AUTO off");
    EXPECT_EQ (fervoEditor->getAutoGainSwitch().getProperties()["velorHelp"].toString(), "Auto gain: keeps loudness steady as you change Drive, for fair comparison");
}

TEST_F (FervoEditorFixture, LayoutGivesTheOutputColumnEightyEightPixelsAndTheRestToScreenAndPlate)
{
    const struct
    {
        const char* name;
        // The plate's area is relative to the screen, the other rectangles to the content: with
        // the area starting at x = 10, the plate still lies at -302. In the first case the column
        // takes 88 of 960 pixels, leaving 872. The strip is inset by 6 and 10, giving x = 872 + 6
        // = 878, y = 52 + 10 = 62, width 76 and height 536. The plate keeps 605 x 140, with x =
        // 436 - 302 = 134 and y = 556 - 166 = 390. Sizes that would turn negative become 0.
        juce::Rectangle<int> area, screen, plateArea, strip;
    } cases[] {
        { "the window at its base size", { 0, 52, 960, 556 }, { 0, 52, 872, 556 }, { 134, 390, 605, 140 }, { 878, 62, 76, 536 } },
        { "narrower than the column", { 10, 0, 50, 300 }, { 10, 0, 0, 300 }, { -302, 134, 605, 140 }, { 16, 10, 38, 280 } },
        { "narrower than the strip's margins", { 0, 0, 8, 300 }, { 0, 0, 0, 300 }, { -302, 134, 605, 140 }, { 6, 10, 0, 280 } },
        { "twenty high", { 0, 0, 400, 20 }, { 0, 0, 312, 20 }, { -146, -146, 605, 140 }, { 318, 10, 76, 0 } },
        { "lower than twenty", { 0, 5, 400, 7 }, { 0, 5, 312, 7 }, { -146, -159, 605, 140 }, { 318, 15, 76, 0 } },
        { "odd width truncates toward zero", { 0, 0, 89, 200 }, { 0, 0, 1, 200 }, { -302, 34, 605, 140 }, { 7, 10, 76, 180 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor->layoutContent (c.area);
        EXPECT_EQ (editor->getScreen().getBounds(), c.screen);
        EXPECT_EQ (editor->getPlate().getBounds(), c.screen);
        EXPECT_EQ (editor->getScreen().getPlateArea(), c.plateArea);
        EXPECT_EQ (editor->getOutputStrip().getBounds(), c.strip);
    }
}

// Writing the output parameter in the setup leaves AUTO on; it is the knob's gesture that switches
// it off. That is why the test drags the knob rather than calling set().
TEST_F (FervoEditorFixture, TurningOutputWithAutoOnSwitchesAutoOffOnceAsOneUndoStep)
{
    set ("autoGain", 1.0f);
    set ("output", 0.0f);
    processor.undoManager.clearUndoHistory();
    // Attached after the setup, so that the writes above are not counted.
    GestureCounter autoGestures (parameter ("autoGain"));
    GestureCounter outputGestures (parameter ("output"));

    turnOutput (60.0f);
    EXPECT_GT (valueOf ("output"), 0.0f);
    EXPECT_EQ (valueOf ("autoGain"), 0.0f);
    // -1 means that no segment is lit, which is how this one-segment switch shows "off".
    EXPECT_EQ (editor->getAutoGainSwitch().getSelected(), -1) << "the switch follows";
    EXPECT_EQ (autoGestures.begun, 1);
    EXPECT_EQ (autoGestures.ended, 1);
    EXPECT_EQ (autoGestures.values, std::vector<float> { 0.0f });
    EXPECT_EQ (outputGestures.begun, 1);
    EXPECT_EQ (outputGestures.ended, 1);

    processor.undoManager.undo();
    EXPECT_EQ (valueOf ("output"), 0.0f);
    EXPECT_EQ (valueOf ("autoGain"), 1.0f) << "one undo step brings both back";
    // An empty history after a single undo shows that the knob and AUTO did not leave two steps
    // behind.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (FervoEditorFixture, TurningOutputWithAutoOffChangesNothingElse)
{
    set ("autoGain", 0.0f);
    processor.undoManager.clearUndoHistory();
    GestureCounter autoGestures (parameter ("autoGain"));
    turnOutput (-40.0f);
    EXPECT_LT (valueOf ("output"), 0.0f);
    EXPECT_EQ (autoGestures.begun, 0);
    // The list also catches a write outside a gesture, such as setting an AUTO that is already off
    // to 0 again.
    EXPECT_TRUE (autoGestures.values.empty());
}

TEST_F (FervoEditorFixture, AutoSwitchWritesAndFollowsTheParameter)
{
    set ("autoGain", 0.0f);
    GestureCounter gestures (parameter ("autoGain"));
    auto& autoSwitch = editor->getAutoGainSwitch();
    const auto centre = autoSwitch.getLocalBounds().getCentre().toFloat();
    // There is no release: the switch has to act on the press.
    autoSwitch.mouseDown (mouseAt (autoSwitch, centre, {}, centre));
    EXPECT_EQ (valueOf ("autoGain"), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // A bare write without a gesture, as host automation makes it. The switch may follow later
    // through the message loop, hence the wait.
    parameter ("autoGain").setValueNotifyingHost (0.0f);
    velor::test::pumpMessagesUntil ([&]
                                    { return autoSwitch.getSelected() == -1; });
    // Checked again because the wait's result is dropped, and a timeout would otherwise pass
    // unnoticed.
    EXPECT_EQ (autoSwitch.getSelected(), -1) << "host automation reaches the switch";
}

// Bands count from 0. The geometry is fetched anew for each click, since a split or a merge moves
// the cards.
TEST_F (FervoEditorFixture, ClicksOnTheScreenSelectSplitAndMergeBands)
{
    layout (3);
    auto& screen = editor->getScreen();
    const auto click = [&] (juce::Component& c, juce::Point<float> p)
    {
        c.mouseDown (mouseAt (c, p, {}, p));
        c.mouseUp (mouseAt (c, p, {}, p));
    };

    click (screen, screen.getGeometry().cards[2].getCentre());
    EXPECT_EQ ((int) processor.parameters.state.getProperty (BandSelection::property), 2);
    click (screen, screen.getGeometry().cards[0].getCentre());
    EXPECT_EQ ((int) processor.parameters.state.getProperty (BandSelection::property), 0);

    auto& addKey = screen.getAddKey();
    click (addKey, addKey.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (valueOf ("bands"), 4.0f) << "split";
    click (screen, screen.getGeometry().cards[1].getCentre());
    // Gives the screen a frame with the new selection before the box that removes band 1 is
    // clicked.
    screen.frame (time += 1.0 / 60.0);
    click (screen, screen.getGeometry().removeBox (1).getCentre());
    EXPECT_EQ (valueOf ("bands"), 3.0f) << "merged";
    // The split and the merge are separate steps, so one undo takes the count from 3 back to 4 and
    // not to 3 bands before the split.
    processor.undoManager.undo();
    EXPECT_EQ (valueOf ("bands"), 4.0f) << "the merge is one undo step";
}

TEST_F (FervoEditorFixture, StoredBandBeyondTheCountReadsAsTheLastBandAndStaysStored)
{
    // Index 4 would need five bands. With two, reading limits it to 2 - 1 = 1, while the property
    // itself keeps the 4.
    processor.parameters.state.setProperty (BandSelection::property, 4, nullptr);
    layout (2);
    // Runs the editor's periodic refresh as well, to show that it does not write the limited index
    // back.
    editor->timerCallback();
    EXPECT_EQ (BandSelection (processor).get(), 1) << "band index 1, the last of two";
    EXPECT_EQ ((int) processor.parameters.state.getProperty (BandSelection::property), 4);
}

TEST_F (FervoEditorFixture, FinishFollowsTheStateAndIsPurpleWithoutAProperty)
{
    ASSERT_FALSE (processor.parameters.state.hasProperty ("quarnFinish"));
    const std::function<quarn::Finish()>* sources[] = { &editor->getPlate().finishSource, &editor->getOutputStrip().finishSource, &editor->getAutoGainSwitch().finishSource };
    for (const auto* source : sources)
    {
        // Calling an empty std::function would throw, so each source is first checked to be set.
        ASSERT_TRUE (*source);
        EXPECT_EQ ((*source)(), quarn::Finish::Purple);
    }
    // The same sources are asked again with no message pumped in between, so they must read the
    // state at each call and not keep a finish from construction.
    processor.parameters.state.setProperty ("quarnFinish", 0, nullptr);
    for (const auto* source : sources)
        EXPECT_EQ ((*source)(), quarn::Finish::Black);
}

TEST_F (FervoEditorFixture, AStateRestoredIntoTheOpenWindowShowsItsFinish)
{
    const auto panelPixel = [this]
    {
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        // The panel's area is relative to the plate. The difference of the two screen positions
        // moves it into the editor's coordinates, which the snapshot uses.
        const auto panel = editor->getPlate().getPanelArea() + editor->getPlate().getScreenPosition() - editor->getScreenPosition();
        return snapshot.getPixelAt (panel.getX() + 300, panel.getY() + 8);
    };
    // Taken before the restore, while the state has no finish property.
    const auto purple = panelPixel();

    // A second processor writes the state, so that the restore takes the same way as a host's
    // saved session and not a direct property change.
    FervoProcessor other;
    other.parameters.state.setProperty ("quarnFinish", 0, nullptr);
    juce::MemoryBlock state;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    for (const auto* source : { &editor->getPlate().finishSource, &editor->getOutputStrip().finishSource, &editor->getAutoGainSwitch().finishSource })
        EXPECT_EQ ((*source)(), quarn::Finish::Black);
    // The sources are right at once, but the picture is taken after a tick, in which the plate has
    // to notice the new finish.
    editor->timerCallback();
    EXPECT_NE (panelPixel(), purple) << "the plate keeps the finish it had before the restore";
}

TEST_F (FervoEditorFixture, SettingsMenuHasColourThenSpectrum)
{
    const auto menu = editor->getHeader().createSettingsMenu();
    const auto texts = itemTexts (menu);
    const auto colour = texts.indexOf ("Colour");
    // Must hold before the next line, which looks at the entry after it. An index past the end
    // yields an empty string, so a missing entry fails the comparison.
    ASSERT_GE (colour, 0) << texts.joinIntoString (", ").toStdString();
    EXPECT_EQ (texts[colour + 1], "Spectrum");
    const auto* spectrum = findItem (menu, "Spectrum");
    ASSERT_NE (spectrum, nullptr);
    EXPECT_TRUE (spectrum->isEnabled);
    ASSERT_NE (spectrum->subMenu, nullptr);
    EXPECT_GT (spectrum->subMenu->getNumItems(), 0);

    // Runs the entry's action directly, with no menu window opened.
    findItem (menu, "Black")->action();
    EXPECT_EQ (quarn::readFinish (processor.parameters.state), quarn::Finish::Black);
}

TEST_F (FervoEditorFixture, SpectrumSettingsComeBackInTheNextSession)
{
    // The menu is built while the editor exists; its actions then set four values that differ from
    // the ones a reset leaves.
    const auto menu = editor->getHeader().createSettingsMenu();
    for (const auto* text : { "Show post only", "Speed: fast", "Range: 90 dB", "Slope: 3 dB/oct" })
    {
        const auto* item = findItem (menu, text);
        ASSERT_NE (item, nullptr) << text;
        item->action();
    }
    // Closes the first window before the settings are reset and read back, so that nothing is left
    // of the old session but the file.
    editor.reset();

    // The next session starts with the defaults and reads the file as its first window opens.
    velor::AnalyzerSettings::reset();
    auto& settings = velor::settingsFile (processor.presetManager.getVendor());
    settings.reload();
    editor = std::make_unique<FervoEditor> (processor);
    EXPECT_EQ (velor::AnalyzerSettings::view(), velor::AnalyzerSettings::postOnly);
    EXPECT_EQ (velor::AnalyzerSettings::speed(), velor::AnalyzerSettings::fast);
    EXPECT_EQ (velor::AnalyzerSettings::range(), 90.0f);
    EXPECT_EQ (velor::AnalyzerSettings::slope(), 3.0f);
    // The fallback comes back when the key is absent, so this shows that choosing spectrum
    // settings stored no skin.
    EXPECT_EQ (settings.getValue ("skin", "unchanged"), "unchanged");

    // A second window shares what the first shows rather than reading the file again.
    velor::AnalyzerSettings::setSpeed (velor::AnalyzerSettings::slow);
    FervoProcessor other;
    FervoEditor second (other);
    EXPECT_EQ (velor::AnalyzerSettings::speed(), velor::AnalyzerSettings::slow);

    // The settings file and the static values outlive this test, so both are cleaned: the keys
    // leave the file, and reset() restores the defaults in memory.
    for (const auto* key : { "spectrumView", "spectrumSpeed", "spectrumRange", "spectrumSlope" })
        settings.removeValue (key);
    settings.saveIfNeeded();
    velor::AnalyzerSettings::reset();
}

// The menu is an object of its own and outlives the editor here, so its action must not reach
// through the destroyed window. It has to change the processor's state alone.
TEST_F (FervoEditorFixture, ColourChosenAfterTheEditorClosedStillChangesTheStoredFinish)
{
    const auto menu = editor->getHeader().createSettingsMenu();
    editor.reset();
    findItem (menu, "Black")->action();
    EXPECT_EQ (quarn::readFinish (processor.parameters.state), quarn::Finish::Black);
}

TEST_F (FervoEditorFixture, ClosingWithTheSettingsMenuOpenDoesNotCrash)
{
    velor::test::showOnDesktop (*editor);
    auto* settings = findByTitle (*editor, "Settings");
    ASSERT_NE (settings, nullptr);
    const auto centre = settings->getLocalBounds().getCentre().toFloat();
    settings->mouseDown (mouseAt (*settings, centre, {}, centre));
    settings->mouseUp (mouseAt (*settings, centre, {}, centre));
    // The menu window appears some time after the click. Closing the editor before it exists would
    // not test the case.
    ASSERT_TRUE (velor::test::pumpMessagesUntil ([]
                                                 { return velor::test::findOpenMenuWindow() != nullptr; }));
    editor.reset();
    // The condition never holds, so this runs the message loop for the full 100 ms and gives
    // callbacks left from the closed editor a chance to fire.
    velor::test::pumpMessagesUntil ([]
                                    { return false; },
                                    100);
    // Takes down what may still be open, so that a later test does not find this menu.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (velor::test::pumpMessagesUntil ([]
                                                 { return velor::test::findOpenMenuWindow() == nullptr; }))
        << "the menu outlived its dismissal";
}

TEST_F (FervoEditorFixture, ClosingWithTheOutputTextEntryOpenDoesNotCrash)
{
    velor::test::showOnDesktop (*editor);
    editor->getOutputKnob().showTextEntry();
    ASSERT_TRUE (editor->getOutputKnob().isTextEntryOpen());
    // Read with the entry open and before the window closes: closing must discard the entry and
    // not write a value.
    const auto before = valueOf ("output");
    editor.reset();
    velor::test::pumpMessagesUntil ([]
                                    { return false; },
                                    100);
    EXPECT_EQ (valueOf ("output"), before);
}

TEST_F (FervoEditorFixture, TimerRefreshesThePlateAtFifteenHertz)
{
    // 1000 / 15 is 66.7 ms, cut to whole milliseconds.
    EXPECT_EQ (editor->getTimerInterval(), 66);

    // A host's automation changes the band count; the plate follows within a tick or two.
    auto& plate = editor->getPlate();
    // The plate starts with one band's switch showing, so the later appearance of the third one is
    // a real change.
    ASSERT_TRUE (plate.getBandCountSwitch (1).isVisible());
    parameter ("bands").setValueNotifyingHost (parameter ("bands").convertTo0to1 (3.0f));
    // Looked at before any message is pumped, which shows that the refresh comes from the timer
    // and not from the parameter write.
    EXPECT_FALSE (plate.getBandCountSwitch (3).isVisible()) << "refreshed before any tick";
    EXPECT_TRUE (velor::test::pumpMessagesUntil ([&]
                                                 { return plate.getBandCountSwitch (3).isVisible(); }));
}

// Scales outside the limits are clamped: 0.1 becomes 0.6, giving 576 x 384, and 5.0 becomes 3.0,
// giving 2880 x 1920. The constrainer has to hold the same limits, since a host's or user's resize
// goes through it.
TEST_F (FervoEditorFixture, ScaleKeepsTheAspectRatioWithinSixtyAndThreeHundredPercent)
{
    const struct
    {
        float scale;
        int width, height;
    } cases[] { { 0.1f, 576, 384 }, { 0.6f, 576, 384 }, { 1.5f, 1440, 960 }, { 3.0f, 2880, 1920 }, { 5.0f, 2880, 1920 } };
    for (const auto& c : cases)
    {
        editor->setScale (c.scale);
        EXPECT_EQ (editor->getWidth(), c.width) << c.scale;
        EXPECT_EQ (editor->getHeight(), c.height) << c.scale;
    }
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5);
    EXPECT_EQ (constrainer->getMinimumWidth(), 576);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1920);
}

/** The saturator's window at three sizes in every skin, as PNG files in the build folder. */
TEST (FervoEditor, Pictures)
{
    for (const auto& [skin, name] : { std::pair { velor::Skin::black, "black" }, std::pair { velor::Skin::studio, "studio" }, std::pair { velor::Skin::instrument, "instrument" } })
    {
        FervoProcessor processor;
        // The skin is set before the editor is built, and a new editor is made for each skin.
        velor::test::ScopedSkin scopedSkin (skin);
        FervoEditor editor (processor);
        for (const auto scale : { 0.75f, 1.0f, 2.0f })
        {
            editor.setScale (scale);
            const auto percent = juce::String (juce::roundToInt (scale * 100.0f));
            // Rendered at a factor of 1, so the image has the window's own size: 720 pixels wide
            // at 0.75, stored as "editor-black-75.png".
            const auto image = velor::render::renderComponent (editor, 1.0f);
            EXPECT_EQ (image.getWidth(), juce::roundToInt (960.0f * scale));
            EXPECT_TRUE (velor::test::matchesReferencePicture (image, "editor-" + juce::String (name) + "-" + percent + ".png"));
        }
    }
}

/** A band layout as a mixing engineer might leave it: styles, drives and the band on the plate. */
struct Scene
{
    const char* name;
    int bands;
    // Parameter ids with values in their own units; ids not listed keep the defaults of the new
    // processor.
    std::vector<std::pair<juce::String, float>> settings;
    // Counted from 0, so 1 is the middle of three bands.
    int selectedBand;
};

void apply (FervoProcessor& processor, const Scene& scene)
{
    const auto setValue = [&] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // In a lambda the assertion returns from the lambda alone: a wrong id is reported and
        // skipped, and the remaining settings are still applied.
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    setValue ("bands", (float) scene.bands);
    for (const auto& [id, value] : scene.settings)
        setValue (id, value);
    processor.parameters.state.setProperty ("fervoBand", scene.selectedBand, nullptr);
}

/** Plays a bass note over quiet noise through the saturator while the window shows it, so both
    spectra are up: 1/60 s of audio per display frame, for two seconds. */
void play (FervoProcessor& processor, double& time)
{
    constexpr double sampleRate = 48000.0;
    // 48000 / 60, so each block is exactly one display frame of sound.
    constexpr int samplesPerFrame = 800;
    processor.prepareToPlay (sampleRate, samplesPerFrame);
    juce::AudioBuffer<float> block (2, samplesPerFrame);
    juce::MidiBuffer midi;
    // The fixed seed makes the noise the same in each run, without which the spectra would not
    // match the stored pictures.
    juce::Random random (19);
    auto phase = 0.0;
    for (int frame = 0; frame < 120; ++frame)
    {
        for (int i = 0; i < samplesPerFrame; ++i)
        {
            // The block is filled anew each time because processBlock() works in place. The phase
            // runs on across blocks, so the 110 Hz tone has no jumps.
            const auto sample = 0.35f * (float) std::sin (phase) + 0.02f * (random.nextFloat() * 2.0f - 1.0f);
            phase += juce::MathConstants<double>::twoPi * 110.0 / sampleRate;
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }
        processor.processBlock (block, midi);
        // One display frame follows each block, and `time` is the caller's, so a second call
        // carries on with the clock where the first stopped.
        time = velor::test::runFrames (1, time);
    }
}

/** The window while audio plays, with three and five bands at three sizes, five bands with AUTO
    off, and the preset browser open. */
TEST (FervoEditor, PicturesWhilePlaying)
{
    const Scene scenes[] {
        { "3-bands", 3, { { "xover1", 180.0f }, { "xover2", 2500.0f }, { "style", 0.0f }, { "drive", 14.0f }, { "style2", 1.0f }, { "drive2", 20.0f }, { "style3", 4.0f }, { "drive3", 8.0f } }, 1 },
        { "5-bands-auto-off", 5, { { "style", 2.0f }, { "drive", 18.0f }, { "style2", 3.0f }, { "style3", 5.0f }, { "drive3", 24.0f }, { "style4", 6.0f }, { "style5", 0.0f }, { "drive5", 30.0f }, { "autoGain", 0.0f }, { "output", -4.5f } }, 4 },
    };
    velor::test::ScopedSkin skin { velor::Skin::black };
    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.name);
        FervoProcessor processor;
        // Applied before the editor is built, so the window opens on the finished scene.
        apply (processor, scene);
        FervoEditor editor (processor);
        // On the desktop, so that the spectrum runs, but where even at 200 % it covers no other test's window.
        velor::test::showBeyondTheScreen (editor);
        auto time = 200.0;
        for (const auto scale : { 0.75f, 1.0f, 2.0f })
        {
            editor.setScale (scale);
            play (processor, time);
            // Refreshes the plate by hand, so that the picture does not depend on when the timer
            // last fired.
            editor.timerCallback();
            const auto percent = juce::String (juce::roundToInt (scale * 100.0f));
            const auto image = velor::render::renderComponent (editor, 1.0f);
            EXPECT_TRUE (velor::test::matchesReferencePicture (image, "editor-" + juce::String (scene.name) + "-" + percent + ".png"));
        }
    }

    // The browser picture uses a new processor with default settings, while the black skin set
    // above still holds.
    FervoProcessor processor;
    FervoEditor editor (processor);
    velor::test::showBeyondTheScreen (editor);
    auto time = 300.0;
    play (processor, time);
    // No message loop here: the window's own vertical blank would move the spectrum in real time.
    editor.getHeader().showPresetBrowser ({});
    ASSERT_NE (editor.getHeader().getPresetBrowser(), nullptr);
    EXPECT_TRUE (velor::test::matchesReferencePicture (velor::render::renderComponent (editor, 1.0f), "editor-browser-open-100.png"));
}
} // namespace
} // namespace fervo
