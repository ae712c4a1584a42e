/*
 * Drives the header of the plugin window with simulated clicks, keys, host changes and menu
 * actions, and checks what it shows and what reaches the product. HeaderFixture holds a product
 * with two factory presets and an editor on it; controls are found by title, so a changed title
 * breaks the tests. Changes reach the header in two ways: deliverChanges() hands over pending
 * change messages at once, while waitUntil() pumps the message loop for timers and delayed
 * closing. Saving tests rely on the maker folder being empty at the start. The picture tests
 * compare rendered areas with stored images.
 */
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/ReferencePictures.h"
#include "support/UserFolders.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/controls/IconButton.h"
#include "framework/editor/window/HeaderBar.h"
#include "framework/editor/window/PresetBrowser.h"
#include "framework/presets/PresetFile.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
const Accent testAccent { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) };

/** The framework window on the test product under a title of the test's choosing, with two
    factory presets to step through. */
class HeaderEditor : public VelorEditor
{
public:
    HeaderEditor (test::TestProduct& product, const juce::String& title)
        : VelorEditor (product, title, testAccent, 960, 640)
    {
        // By now the object is a HeaderEditor, so a virtual call made from finishSetup() reaches
        // layoutContent() below; in the base constructor it would not.
        finishSetup();
    }

    void layoutContent (juce::Rectangle<int>) override {}
};

// The tests use the order by index: loadPreset (0) is Warm Glue and loadPreset (1) Hard Edge. The
// drives of 12 and 24 differ so that a value check can tell which preset was loaded.
std::vector<FactoryPreset> twoPresets()
{
    return { { "Warm Glue", "Bus", { { "drive", 12.0f } }, {} },
             { "Hard Edge", "Drums", { { "drive", 24.0f }, { "gain", -6.0f } }, {} } };
}

using test::findByTitle;

// Calls the mouse handlers directly, with no hit test, so a component that is hidden or covered
// gets the click as well.
void click (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    component.mouseDown (test::mouseAt (component, centre, {}, centre));
    component.mouseUp (test::mouseAt (component, centre, {}, centre));
}

/** Presses a key as the window would deliver it: to the focused component and up its parents. */
void press (juce::Component& window, const juce::KeyPress& key)
{
    // The window must be on the desktop to have a peer. An ASSERT in a helper leaves only the
    // helper, not the test that called it.
    ASSERT_NE (window.getPeer(), nullptr);
    window.getPeer()->handleKeyPress (key);
}

/** Delivers what is already queued, as the message loop does before the user's next key. */
void deliverQueuedMessages()
{
    // Ends as soon as the queue is empty, since true means not to wait for a message; the limit of
    // 1000 keeps messages that post further messages from looping for ever.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The text goes to whatever has the keyboard focus. The queue is emptied first so that a focus
// change still pending takes effect before the first character.
void type (juce::Component& window, const juce::String& text)
{
    deliverQueuedMessages();
    for (auto c : text)
        press (window, juce::KeyPress (0, {}, c));
}

/** A window on the desktop with the test product, its header, and a clean maker folder. */
struct HeaderFixture : ::testing::Test
{
    HeaderFixture()
    {
        test::UserFolders::clearMakerFolder();
        // Beyond the screen no other test's window or the pointer can take its keyboard focus.
        test::showBeyondTheScreen (editor);
    }

    ~HeaderFixture() override { test::UserFolders::clearMakerFolder(); }

    // The title must belong to an IconButton; for another kind of control the cast gives null and
    // the check names the title asked for.
    IconButton& button (const juce::String& title)
    {
        auto* found = dynamic_cast<IconButton*> (findByTitle (header, title));
        EXPECT_NE (found, nullptr) << title;
        return *found;
    }

    ToggleChip& chip (const juce::String& title)
    {
        auto* found = dynamic_cast<ToggleChip*> (findByTitle (header, title));
        EXPECT_NE (found, nullptr) << title;
        return *found;
    }

    PresetField& field() { return *dynamic_cast<PresetField*> (findByTitle (header, "Preset")); }

    /** Delivers the change messages of the preset manager, the undo history and the A/B compare. */
    void deliverChanges()
    {
        // Dispatching runs the listeners before the call returns, so a test can check the header
        // on the next line. Without it the messages would wait for the message loop.
        product.presetManager.dispatchPendingMessages();
        product.undoManager.dispatchPendingMessages();
        product.abCompare.dispatchPendingMessages();
    }

    bool waitUntil (std::function<bool()> condition) { return test::pumpMessagesUntil (std::move (condition), 3000); }

    juce::File presetFile (const juce::String& name) const
    {
        return product.presetManager.getPresetsFolder().getChildFile (name + PresetFile::extension);
    }

    // The declaration order matters: the editor is built on the product and the header belongs to
    // the editor, so they must be destroyed in reverse.
    test::TestProduct product { {}, twoPresets() };
    HeaderEditor editor { product, "Test" };
    HeaderBar& header = editor.getHeader();
};

TEST_F (HeaderFixture, ButtonsCarryTheirTitlesHelpAndTabOrderLeftToRight)
{
    const juce::StringArray leftToRight { "Previous preset", "Preset", "Next preset", "Save", "Undo", "Redo", "A", "B", "Copy A to B (or B to A)", "Settings" };
    juce::StringArray tabOrder;
    // The traverser is a temporary that is gone before the loop body runs, but the list it returns
    // by value lives as long as the loop. Only direct children of the header are kept.
    for (auto* component : editor.createKeyboardFocusTraverser()->getAllComponents (&editor))
        if (component->getParentComponent() == &header)
            tabOrder.add (component->getTitle());
    EXPECT_EQ (tabOrder, leftToRight);

    const std::pair<const char*, const char*> help[] = {
        { "Preset", "Presets: click to browse and search; * = edited (Revert in the panel)" },
        { "Save", "Save: store the current settings as a user preset" },
        { "A", "A/B: switch between two settings to compare them" },
        { "Settings", "Settings: interface size, skin and default preset" },
    };
    for (const auto& [title, text] : help)
    {
        auto* control = findByTitle (header, title);
        ASSERT_NE (control, nullptr) << title;
        EXPECT_EQ (control->getProperties()["velorHelp"].toString(), text);
        ASSERT_NE (control->getAccessibilityHandler(), nullptr) << title;
        EXPECT_EQ (control->getAccessibilityHandler()->getDescription(), text);
    }

    auto* fieldHandler = field().getAccessibilityHandler();
    ASSERT_NE (fieldHandler, nullptr);
    EXPECT_EQ (fieldHandler->getRole(), juce::AccessibilityRole::button);
    ASSERT_NE (fieldHandler->getValueInterface(), nullptr);
    EXPECT_EQ (fieldHandler->getValueInterface()->getCurrentValueAsString(), "Default");
}

TEST_F (HeaderFixture, PreviousAndNextStepThroughThePresets)
{
    click (button ("Next preset"));
    deliverChanges();
    EXPECT_EQ (field().getText(), "Warm Glue");
    // Warm Glue is the first preset, so stepping back wraps round to the last one, whose drive of
    // 24 shows that its values were loaded too.
    click (button ("Previous preset"));
    deliverChanges();
    EXPECT_EQ (field().getText(), "Hard Edge");
    EXPECT_FLOAT_EQ (product.valueOf ("drive"), 24.0f);
}

TEST_F (HeaderFixture, UndoAndRedoAreActiveExactlyWhenTheHistoryAllows)
{
    auto& undo = button ("Undo");
    auto& redo = button ("Redo");
    EXPECT_FALSE (undo.isActive());
    EXPECT_FALSE (redo.isActive());

    // An inactive button ignores the click.
    click (undo);
    EXPECT_FALSE (product.undoManager.canRedo());

    product.edit ("gain", 6.0f);
    deliverChanges();
    EXPECT_TRUE (undo.isActive());
    EXPECT_FALSE (redo.isActive());

    // Gain starts at 0, so one undo takes 6 back to 0 and empties the undo side, while the step
    // becomes available to redo.
    click (undo);
    deliverChanges();
    EXPECT_FLOAT_EQ (product.valueOf ("gain"), 0.0f);
    EXPECT_FALSE (undo.isActive());
    EXPECT_TRUE (redo.isActive());

    click (redo);
    deliverChanges();
    EXPECT_FLOAT_EQ (product.valueOf ("gain"), 6.0f);
    EXPECT_TRUE (undo.isActive());
    EXPECT_FALSE (redo.isActive());
}

TEST_F (HeaderFixture, ChipsLightTheLiveSlotAndCopyFillsTheOther)
{
    auto& a = chip ("A");
    auto& b = chip ("B");
    EXPECT_TRUE (a.isOn());
    EXPECT_FALSE (b.isOn());

    // Clicking the live slot's chip keeps it lit.
    a.mouseUp (test::mouseAt (a, { 10.0f, 10.0f }, {}, { 10.0f, 10.0f }));
    EXPECT_TRUE (a.isOn());
    EXPECT_EQ (product.abCompare.getActiveSlot(), 0);

    // Copying puts 6 into slot B while A stays live, so the switch to B has to keep the gain at 6.
    product.edit ("gain", 6.0f);
    click (button ("Copy A to B (or B to A)"));
    b.mouseUp (test::mouseAt (b, { 10.0f, 10.0f }, {}, { 10.0f, 10.0f }));
    EXPECT_EQ (product.abCompare.getActiveSlot(), 1);
    EXPECT_FALSE (a.isOn());
    EXPECT_TRUE (b.isOn());
    EXPECT_FLOAT_EQ (product.valueOf ("gain"), 6.0f);

    // The -3 goes into B alone; A still holds 6, which the return key on its chip brings back.
    product.edit ("gain", -3.0f);
    a.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (a.isOn());
    EXPECT_FALSE (b.isOn());
    EXPECT_FLOAT_EQ (product.valueOf ("gain"), 6.0f);

    // A switch made elsewhere reaches the chips through the compare's change message.
    product.abCompare.switchTo (1);
    deliverChanges();
    EXPECT_TRUE (b.isOn());
    EXPECT_FALSE (a.isOn());
}

TEST_F (HeaderFixture, PresetFieldFollowsChangesMadeElsewhere)
{
    EXPECT_EQ (field().getText(), "Default");
    EXPECT_FALSE (field().isEdited());

    // Host automation: no message reaches the header, the refresh timer notices.
    auto* drive = product.parameters.getParameter ("drive");
    drive->setValueNotifyingHost (drive->convertTo0to1 (30.0f));
    EXPECT_TRUE (waitUntil ([&]
                            { return field().isEdited(); }));

    // A state restored by the host changes the name without any message.
    test::TestProduct other { {}, twoPresets() };
    // The state comes from a second product with Hard Edge loaded and untouched, so restoring it
    // has to change the name and also clear the edited mark that the automation set.
    other.presetManager.loadPreset (1);
    juce::MemoryBlock state;
    other.getStateInformation (state);
    product.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (waitUntil ([&]
                            { return field().getText() == "Hard Edge" && ! field().isEdited(); }));

    product.presetManager.loadInit();
    deliverChanges();
    EXPECT_EQ (field().getText(), "Init");
}

TEST (PresetField, LongNamesEndInAnEllipsis)
{
    const auto font = skinFont (14.0f, 1);
    const auto widthOf = [&] (const char* text)
    { return font.getStringWidthFloat (text); };
    // The widths are measured from texts in the same font, so the cases do not depend on its
    // metrics. In the third case "Warm", a space and the dots would fit, but the trailing space is
    // dropped. A width of 1 still leaves the first letter, and an empty name stays empty with no
    // dots.
    const std::tuple<const char*, float, const char*> cases[] = {
        { "Warm Glue", widthOf ("Warm Glue"), "Warm Glue" },
        { "Warm Glue Deluxe", widthOf ("Warm Glue..."), "Warm Glue..." },
        { "Warm Glue", widthOf ("Warm ..."), "Warm..." },
        { "Warm Glue", 1.0f, "W..." },
        { "", 1.0f, "" },
    };
    for (const auto& [name, width, expected] : cases)
        EXPECT_EQ (PresetField::fitName (name, font, width), expected) << name << " in " << width;
}

TEST_F (HeaderFixture, EmptyNameOrCancelInThePromptDoesNothing)
{
    const std::pair<const char*, juce::KeyPress> cases[] = {
        { "   ", juce::KeyPress (juce::KeyPress::returnKey) },
        { "Kept Back", juce::KeyPress (juce::KeyPress::escapeKey) },
    };
    for (const auto& [name, key] : cases)
    {
        click (button ("Save"));
        auto* prompt = header.getPrompt();
        ASSERT_NE (prompt, nullptr);
        ASSERT_NE (prompt->getTextEditor ("text"), nullptr);
        EXPECT_EQ (prompt->getTextEditorContents ("text"), "Default");
        EXPECT_TRUE (prompt->getTextEditor ("text")->hasKeyboardFocus (false));
        EXPECT_EQ (prompt->getParentComponent(), &editor.content);

        // The prompt starts with "Default", and the contents afterwards equal the typed text
        // alone, so the typing has to replace what was there.
        type (editor, name);
        EXPECT_EQ (prompt->getTextEditorContents ("text"), name);
        press (editor, key);
        EXPECT_TRUE (waitUntil ([&]
                                { return header.getPrompt() == nullptr; }))
            << name;
        // The first save creates the folder, so its absence shows that nothing was written.
        EXPECT_FALSE (product.presetManager.getPresetsFolder().exists()) << name;
        EXPECT_EQ (product.presetManager.getCurrentPresetName(), "Default");
    }
}

TEST_F (HeaderFixture, ANameNoFileCanHoldKeepsThePromptOpenWithTheReason)
{
    click (button ("Save"));
    auto* prompt = header.getPrompt();
    ASSERT_NE (prompt, nullptr);

    // Nothing is left once the characters no file name takes are gone, spaces included.
    for (const auto* name : { "???", "* #" })
    {
        // Clears the reason left by the last name, so that the wait below sees a new refusal and
        // not the old message.
        prompt->setMessage ({});
        type (editor, name);
        press (editor, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (waitUntil ([&]
                                { return prompt->getDescription().endsWith ("Choose a name with letters or digits."); }))
            << name << ": " << prompt->getDescription();
        EXPECT_EQ (header.getPrompt(), prompt);
        EXPECT_TRUE (prompt->isCurrentlyModal());
        EXPECT_EQ (prompt->getTextEditorContents ("text"), name);
    }
    EXPECT_FALSE (product.presetManager.getPresetsFolder().exists());

    // The prompt takes a usable name at once, and the preset is stored under its legal form,
    // without the space the removed character leaves.
    type (editor, "Tape: Warm *");
    press (editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntil ([&]
                            { return header.getPrompt() == nullptr; }));
    EXPECT_TRUE (presetFile ("Tape Warm").existsAsFile());
    deliverChanges();
    EXPECT_EQ (field().getText(), "Tape Warm");
    EXPECT_FALSE (field().isEdited());
}

/** Stands in for the preset browser: a panel with a search box, recording the header's requests. */
struct StandInBrowser : juce::Component
{
    StandInBrowser() { addAndMakeVisible (search); }
    void resized() override { search.setBounds (10, 10, getWidth() - 20, 32); }

    juce::TextEditor search;
    HeaderBar::BrowserRequests requests;
};

TEST_F (HeaderFixture, PresetFieldOpensAndClosesTheBrowserBelowTheHeader)
{
    StandInBrowser* browser = nullptr;
    header.createBrowser = [&] (HeaderBar::BrowserRequests requests)
    {
        auto made = std::make_unique<StandInBrowser>();
        made->requests = std::move (requests);
        // The header takes ownership of the panel; this pointer is for looking on and is valid
        // only while that browser is open.
        browser = made.get();
        return made;
    };

    field().mouseDown (test::mouseAt (field(), { 20.0f, 10.0f }));
    ASSERT_NE (header.getPresetBrowser(), nullptr);
    ASSERT_EQ (header.getPresetBrowser(), browser);
    EXPECT_EQ (browser->getParentComponent(), &editor.content);
    // The preset box is centred in the header, so the browser is too; its top overlaps the
    // header's bottom by 4 pixels and it leaves 48 pixels below.
    const auto box = header.getBounds();
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (box.getCentreX() - 200, box.getBottom() - 4, 400, 430));
    EXPECT_TRUE (browser->search.hasKeyboardFocus (false));

    // A second press on the field closes the browser, and here at once, with no message loop in
    // between.
    field().mouseDown (test::mouseAt (field(), { 20.0f, 10.0f }));
    EXPECT_EQ (header.getPresetBrowser(), nullptr);

    header.showPresetBrowser ("clip");
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->search.getText(), "clip");

    // Save from the browser opens the prompt; its close request destroys it later, not at once.
    browser->requests.save();
    EXPECT_NE (header.getPrompt(), nullptr);
    // The request comes from inside the browser, so destroying it on the spot would free the
    // object whose code is still running.
    browser->requests.close();
    EXPECT_NE (header.getPresetBrowser(), nullptr);
    EXPECT_TRUE (waitUntil ([&]
                            { return header.getPresetBrowser() == nullptr; }));
}

TEST_F (HeaderFixture, TheRealBrowserSearchesLoadsAndClosesFromTheKeyboard)
{
    field().mouseDown (test::mouseAt (field(), { 20.0f, 10.0f }));
    auto* browser = dynamic_cast<PresetBrowser*> (header.getPresetBrowser());
    ASSERT_NE (browser, nullptr);
    auto& search = browser->getSearchBox();
    ASSERT_TRUE (search.hasKeyboardFocus (false));

    // Other test processes on the same X server may take the window's keyboard focus between two
    // keys; the user's typing goes on in the search box all the same.
    const auto keepFocus = [&search]
    {
        if (! search.hasKeyboardFocus (false))
            search.grabKeyboardFocus();
    };
    // The letters go one at a time, with the queue emptied and the focus checked before each;
    // type() empties the queue once for a whole text and does not check the focus.
    for (const auto c : juce::String ("hard"))
    {
        deliverQueuedMessages();
        keepFocus();
        press (editor, juce::KeyPress (0, {}, c));
    }
    deliverQueuedMessages();
    keepFocus();
    press (editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntil ([&]
                            { return header.getPresetBrowser() == nullptr; }));
    EXPECT_TRUE (waitUntil ([&]
                            { return field().getText() == "Hard Edge"; }));
    EXPECT_FLOAT_EQ (product.valueOf ("drive"), 24.0f);
}

TEST_F (HeaderFixture, TheOpenBrowsersRevertKeyFollowsAutomation)
{
    product.presetManager.loadPreset (0);
    header.showPresetBrowser ({});
    auto* browser = header.getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    auto* revert = dynamic_cast<PresetBrowser::Key*> (findByTitle (*browser, "Revert"));
    ASSERT_NE (revert, nullptr);
    EXPECT_FALSE (revert->isActive());

    // Drive is 12 in this preset; the host's 30 makes it edited while the browser is open, and the
    // key has to follow without a reopening.
    auto* drive = product.parameters.getParameter ("drive");
    drive->setValueNotifyingHost (drive->convertTo0to1 (30.0f));
    EXPECT_TRUE (waitUntil ([&]
                            { return revert->isActive(); }));
}

TEST_F (HeaderFixture, RenameRequestRenamesAndRefusesATakenName)
{
    // "First" is saved last and so is the current preset, whose index the rename request needs.
    ASSERT_TRUE (product.presetManager.savePreset ("Other", {}));
    ASSERT_TRUE (product.presetManager.savePreset ("First", {}));
    const auto index = product.presetManager.getCurrentIndex();

    HeaderBar::BrowserRequests requests;
    header.createBrowser = [&] (HeaderBar::BrowserRequests made)
    {
        requests = std::move (made);
        return std::make_unique<juce::Component>();
    };
    header.showPresetBrowser ({});
    requests.rename (index);
    auto* prompt = header.getPrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getTextEditorContents ("text"), "First");

    // "Other" belongs to an existing preset, so the rename is refused, the prompt stays and the
    // file keeps its name.
    type (editor, "Other");
    press (editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntil ([&]
                            { return prompt->getDescription().contains ("exists already"); }));
    EXPECT_TRUE (presetFile ("First").existsAsFile());

    type (editor, "Second");
    press (editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntil ([&]
                            { return header.getPrompt() == nullptr; }));
    EXPECT_TRUE (presetFile ("Second").existsAsFile());
    EXPECT_FALSE (presetFile ("First").exists());
    EXPECT_EQ (product.presetManager.getCurrentPresetName(), "Second");
}

TEST (HeaderBar, NarrowHeaderShrinksFromTheBrandSide)
{
    // The brand's width is that of the studio skin, so the skin is fixed while the test runs.
    test::ScopedSkin skin (Skin::studio);
    test::TestProduct product;
    HeaderEditor editor (product, "Test");
    auto& header = editor.getHeader();
    const juce::StringArray fromTheBrand { "Undo", "Redo", "A", "B", "Copy A to B (or B to A)", "Settings" };

    // The studio brand is 200 wide from x = 12; the right group needs 212 pixels before a
    // 12-pixel margin.
    const std::pair<int, std::array<int, 6>> cases[] = {
        { 960, { 28, 28, 30, 30, 28, 30 } },
        { 436, { 28, 28, 30, 30, 28, 30 } },
        { 424, { 16, 28, 30, 30, 28, 30 } },
        { 394, { 0, 16, 30, 30, 28, 30 } },
        { 300, { 0, 0, 0, 2, 28, 30 } },
        { 224, { 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& [width, widths] : cases)
    {
        header.setSize (width, 52);
        for (int i = 0; i < fromTheBrand.size(); ++i)
        {
            auto* control = findByTitle (header, fromTheBrand[i]);
            ASSERT_NE (control, nullptr);
            EXPECT_EQ (control->getWidth(), widths[(size_t) i]) << width << " " << fromTheBrand[i];
            // Holds for controls of width 0 too, so one that is squeezed out may not be left under
            // the brand.
            EXPECT_GE (control->getX(), 212) << width << " " << fromTheBrand[i];
            EXPECT_LE (control->getRight(), width - 12) << width << " " << fromTheBrand[i];
        }
    }
}

/** The texts of a menu's items, with "[x]" after ticked ones and "/" before section headers. */
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add ((item.isSectionHeader ? "/" : "") + item.text + (item.isTicked ? " [x]" : ""));
    }
    return texts;
}

// The search goes into submenus, so "150%" is found inside "Interface size", and the first match
// wins. The pointer refers into the menu and is valid only while that menu lives; null means no
// match.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

TEST (HeaderBar, InterfaceSizeTicksTheScaleWithinTwoPercent)
{
    // The display is set large enough for the 960 x 640 window at 200%, which is 1920 x 1280.
    const test::ScopedDisplay display ({ 0, 0, 3840, 2160 });
    test::TestProduct product;
    HeaderEditor editor (product, "Test");
    // 1.26 is 0.8% above 1.25 and ticks it; 1.3 is 4% above 1.25 and 13% below 1.5, so no size is
    // ticked.
    const std::pair<float, const char*> cases[] = {
        { 1.26f, "125%" },
        { 1.3f, nullptr },
        { 0.751f, "75%" },
        { 2.0f, "200%" },
    };
    for (const auto& [scale, ticked] : cases)
    {
        product.setUiScale (scale);
        // The tick is set when the menu is built, so each scale needs a fresh menu.
        const auto menu = editor.getHeader().createSettingsMenu();
        auto* sizes = findItem (menu, "Interface size");
        ASSERT_NE (sizes, nullptr);
        ASSERT_NE (sizes->subMenu, nullptr);
        juce::StringArray expected;
        for (const auto* text : { "75%", "100%", "125%", "150%", "175%", "200%" })
            expected.add (juce::String (text) + (ticked != nullptr && juce::String (text) == ticked ? " [x]" : ""));
        EXPECT_EQ (itemTexts (*sizes->subMenu), expected) << scale;
    }

    const auto menu = editor.getHeader().createSettingsMenu();
    auto* large = findItem (menu, "150%");
    ASSERT_NE (large, nullptr);
    large->action();
    // 960 x 1.5 = 1440: the action resizes the window and also stores the scale in the product.
    EXPECT_EQ (editor.getWidth(), 1440);
    EXPECT_FLOAT_EQ (product.getUiScale(), 1.5f);
}

TEST (HeaderBar, SettingsMenuOffersSkinsOnlyWhenNoneIsForcedAndTheProductsItems)
{
    // The forced skin and the settings outlast this test, so the old value is kept and put back at
    // the end, and the skin entry is removed.
    const auto saved = forcedSkin;
    forcedSkin = {};
    auto& settings = settingsFile (test::TestProduct::vendor);
    settings.setValue ("skin", "instrument");
    {
        test::TestProduct product;
        HeaderEditor editor (product, "Fervo");
        auto& header = editor.getHeader();
        int extensions = 0;
        header.extendSettingsMenu = [&] (juce::PopupMenu& menu)
        {
            ++extensions;
            menu.addItem ("Colour", [] {});
        };
        product.setUiScale (1.0f);
        auto menu = header.createSettingsMenu();
        // The hook runs once for this menu, and its item lands between "Skin" and "Load Default
        // preset".
        EXPECT_EQ (extensions, 1);
        EXPECT_EQ (itemTexts (menu), (juce::StringArray { "/Saturator  v1.0.12", "Interface size", "Skin", "Colour", "Load Default preset" }));
        auto* skins = findItem (menu, "Skin");
        ASSERT_NE (skins, nullptr);
        EXPECT_EQ (itemTexts (*skins->subMenu), (juce::StringArray { "Instrument (light) [x]", "Studio (dark)" }));

        // The choice is applied to the theme and written to the settings as "dark"; the moved tick
        // is looked for in a menu built afterwards.
        findItem (menu, "Studio (dark)")->action();
        EXPECT_EQ (theme().skin, Skin::studio);
        EXPECT_EQ (settings.getValue ("skin"), "dark");
        EXPECT_EQ (itemTexts (*findItem (header.createSettingsMenu(), "Skin")->subMenu), (juce::StringArray { "Instrument (light)", "Studio (dark) [x]" }));

        product.edit ("gain", 6.0f);
        findItem (menu, "Load Default preset")->action();
        EXPECT_FLOAT_EQ (product.valueOf ("gain"), 0.0f);
        EXPECT_EQ (product.presetManager.getCurrentPresetName(), "Default");
    }

    // A forced skin takes the "Skin" item away; "Colour" is missing too, since this editor sets no
    // extension.
    forcedSkin = { true, Skin::black };
    {
        test::TestProduct product;
        HeaderEditor editor (product, "Test");
        EXPECT_EQ (itemTexts (editor.getHeader().createSettingsMenu()), (juce::StringArray { "/Test  v1.0.12", "Interface size", "Load Default preset" }));
    }
    forcedSkin = saved;
    settings.removeValue ("skin");
}

TEST_F (HeaderFixture, SettingsButtonOpensTheMenu)
{
    click (button ("Settings"));
    // dismissAllActiveMenus() answers true only when a menu was open, so polling it both proves
    // that the menu appeared and closes it again.
    EXPECT_TRUE (waitUntil ([]
                            { return juce::PopupMenu::dismissAllActiveMenus(); }));
}

/** The top of the window down to just below the header. */
/** The top of the window down to just below the header, or below the open browser. */
juce::Image headerPicture (VelorEditor& editor, float scale)
{
    const auto image = render::renderComponent (editor, 1.0f);
    auto& header = editor.getHeader();
    auto bottom = header.getBottom();
    if (auto* browser = header.getPresetBrowser())
        bottom = juce::jmax (bottom, browser->getBottom());
    // The header's bounds are unscaled while the picture is in pixels, hence the factor: a bottom
    // of 52 at scale 2 gives (52 + 6) x 2 = 116 rows.
    const auto height = juce::roundToInt ((float) (bottom + 6) * scale);
    return image.getClippedImage ({ 0, 0, image.getWidth(), juce::jmin (image.getHeight(), height) });
}

// Each of the five names contains the letter e, which the picture test searches for. Presets 1 and
// 4, Hard Edge and Velvet Bus, become its favourites.
std::vector<FactoryPreset> picturePresets()
{
    return { { "Warm Glue", "Bus", { { "drive", 12.0f } }, {} },
             { "Hard Edge", "Drums", { { "drive", 24.0f }, { "gain", -6.0f } }, {} },
             { "Edge of Tape", "Mix", { { "drive", 6.0f } }, {} },
             { "Snare Crack", "Drums", { { "drive", 18.0f } }, {} },
             { "Velvet Bus", "Bus", { { "drive", 3.0f } }, {} } };
}

TEST (HeaderBar, Pictures)
{
    // The test does without the fixture and so clears the folder itself, to keep presets saved by
    // other tests out of the browser's list.
    test::UserFolders::clearMakerFolder();
    for (const auto& [skin, name] : { std::pair { Skin::black, "black" }, std::pair { Skin::studio, "studio" }, std::pair { Skin::instrument, "instrument" } })
    {
        test::ScopedSkin scopedSkin (skin);
        test::TestProduct product { {}, picturePresets() };
        product.presetManager.loadPreset (1);
        product.presetManager.setFavourite (1, true);
        product.presetManager.setFavourite (4, true);
        product.edit ("gain", 3.0f);
        HeaderEditor editor (product, "Fervo");
        editor.getHeader().refresh();
        for (const auto scale : { 0.75f, 1.0f, 2.0f })
        {
            editor.setScale (scale);
            const auto percent = juce::String (juce::roundToInt (scale * 100.0f));
            EXPECT_TRUE (test::matchesReferencePicture (headerPicture (editor, scale), "header-" + juce::String (name) + "-" + percent + ".png"));

            // The browser open on a search, with favourites starred and the row below the loaded
            // preset selected.
            editor.getHeader().showPresetBrowser ("e");
            auto* browser = dynamic_cast<PresetBrowser*> (editor.getHeader().getPresetBrowser());
            ASSERT_NE (browser, nullptr);
            browser->rebuild();
            browser->moveSelection (1);
            editor.unfocusAllComponents();
            EXPECT_TRUE (test::matchesReferencePicture (headerPicture (editor, scale), "header-browser-" + juce::String (name) + "-" + percent + ".png"));
            editor.getHeader().showPresetBrowser ({});
        }
    }
    test::UserFolders::clearMakerFolder();
}

TEST_F (HeaderFixture, SavePromptPicture)
{
    click (button ("Save"));
    auto* prompt = header.getPrompt();
    ASSERT_NE (prompt, nullptr);
    type (editor, "???");
    press (editor, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitUntil ([&]
                            { return prompt->getDescription().endsWith ("Choose a name with letters or digits."); }));
    // Without focus the caret, which blinks, stays out of the picture.
    editor.unfocusAllComponents();
    const auto image = render::renderComponent (editor, 1.0f);
    // The prompt's bounds are converted to the content's coordinates, which at scale 1 match the
    // picture's pixels, with 12 more on each side.
    const auto area = editor.content.getLocalArea (prompt, prompt->getLocalBounds()).expanded (12);
    EXPECT_TRUE (test::matchesReferencePicture (image.getClippedImage (area), "header-save-prompt.png"));
}
} // namespace
} // namespace velor
