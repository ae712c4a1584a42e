/*
 * Drives the preset browser with key presses, mouse events sent through the window's peer and menu
 * results, then compares its rows, selection, callbacks, layout and painted pictures with fixed
 * expectations. The fixture builds a product with a known library and places the browser over a
 * plain window, whose header stands in for the owner. Library changes reach the browser as
 * messages, so tests deliver pending messages before they look at rows or key states. The
 * browser's close, save and rename requests are recorded in one shared list of texts, which makes
 * their order testable. Tests that use the mouse or keyboard focus must first put the window on
 * the desktop.
 */
#include "support/EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/ReferencePictures.h"
#include "support/UserFolders.h"

#include "framework/editor/base/LookAndFeel.h"
#include "framework/editor/window/PresetBrowser.h"

#include <gtest/gtest.h>

namespace juce
{
/** Failed comparisons of row texts and callback records print the texts, not their bytes. */
inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "{ " << strings.joinIntoString (" | ") << " }";
}
} // namespace juce

namespace velor
{
namespace
{
// The order and categories here fix the row numbers expected throughout the tests. Categories are
// listed in the order they first appear, and the preset with an empty category, Wide, is expected
// under the heading "Factory". A preset added or moved here shifts the expected rows, page steps
// and reference pictures.
std::vector<FactoryPreset> browserPresets()
{
    return {
        { "Warm Drive", "Mix", { { "drive", 20.0f } }, {} },
        { "Tape Glue", "Mix", { { "drive", 12.0f } }, {} },
        { "Drum Bus Split", "Drums", { { "bands", 3.0f } }, {} },
        { "Snare Clip Edge", "Drums", { { "style", 1.0f } }, {} },
        { "Hard Edge", "Drums", { { "style", 1.0f }, { "drive", 30.0f } }, {} },
        { "Fold Hard", "Creative", { { "style", 2.0f } }, "Folds hard, yet the pick attack lives." },
        { "Wide", "", { { "xover", 1000.0f } }, {} },
    };
}

// Listed after the factory presets under "User", in this order. Vocal Air is the last row of the
// list, which the end-of-list and rescan checks rely on.
const juce::StringArray userPresets { "Bass Crunch", "Drum Room", "Vocal Air" };

/** The rows as "# heading" and plain preset names, for readable comparisons. */
juce::StringArray texts (const std::vector<BrowserRow>& rows)
{
    juce::StringArray result;
    for (const auto& row : rows)
        result.add (row.isHeader ? "# " + row.text : row.text);
    return result;
}

/** Delivers every pending message: text-change notices, change messages, menu results. */
void settle()
{
    // The condition itself dispatches one message per call and becomes true when the queue has
    // none left, so messages posted by other messages are delivered too.
    test::pumpMessagesUntil ([]
                             { return ! juce::dispatchNextMessageOnSystemQueue (true); });
}

/** Sends a press and a release at `position` (window coordinates) through the window's peer, as
    the window system would: the component under the point and every global listener see it. */
void clickAt (juce::Component& window, juce::Point<int> position)
{
    auto* peer = window.getPeer();
    // A window has a peer only once it is on the desktop. The assertion leaves this function
    // alone; the calling test goes on after the failure is recorded.
    ASSERT_NE (peer, nullptr);
    const auto send = [&] (juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                position.toFloat(),
                                buttons,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    // Both events go through the window's peer, not the browser, so the release can still be
    // delivered when the press has already destroyed the browser.
    send (juce::ModifierKeys::leftButtonModifier);
    send ({});
}

// Sends a mouse event with no button down, which is a plain move. The window needs a peer, so
// show() has to come first.
void moveTo (juce::Component& window, juce::Point<int> position)
{
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        position.toFloat(),
                                        {},
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
}

// Searches depth first: each child is tested before its own descendants, and the root itself is
// not tested. Type and title must both match, so a component of another type with the same title
// is passed over. Returns null when nothing matches.
template <typename ComponentType>
ComponentType* findTitled (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child); found != nullptr && found->getTitle() == title)
            return found;
        if (auto* found = findTitled<ComponentType> (*child, title))
            return found;
    }
    return nullptr;
}

/** The test product with seven factory presets and three user presets, a plain window holding a
    plain header strip (the owner) and the browser where the header would put it. */
class PresetBrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed check ends SetUp here, before it clears a folder or saves a preset.
        ASSERT_TRUE (test::UserFolders::areRedirected());
        // Starts from an empty folder, so that the three presets saved below are the only ones
        // under "User" and no default or favourite is left from an earlier test.
        test::UserFolders::clearMakerFolder();
        product = std::make_unique<test::TestProduct> (test::TestProduct::Options {}, browserPresets());
        for (const auto& name : userPresets)
            ASSERT_TRUE (presets().savePreset (name, {}));
        // Comes after the saves and before the browser is opened, because the browser selects the
        // preset that is loaded when it opens. Many tests count on Warm Drive as the starting
        // point.
        presets().loadPreset (indexOf ("Warm Drive"));

        // The browser will cover x 280 to 680 and y 48 to 478, overlapping the header's lowest 4
        // pixels. The sibling below spans x 20 to 220 and y 300 to 500, so it lies clear of both
        // and its centre is a true outside click.
        window.setSize (960, 640);
        window.addAndMakeVisible (header);
        header.setBounds (0, 0, 960, 52);
        header.addAndMakeVisible (presetField);
        presetField.setBounds (346, 8, 238, 34);
        window.addAndMakeVisible (elsewhere);
        elsewhere.setBounds (20, 300, 200, 200);
        openBrowser();
        // Delivers what loading and opening left in the queue, so that no late message disturbs
        // the test's first check.
        settle();
    }

    void TearDown() override
    {
        // The browser goes first, while the product and header it was given still exist.
        browser.reset();
        test::UserFolders::clearMakerFolder();
    }

    void openBrowser()
    {
        // The new browser is built before the assignment destroys the previous one, so on a second
        // call both exist for a moment. The callbacks have to be set again for each new browser.
        browser = std::make_unique<PresetBrowser> (*product, header);
        // The callbacks only record. The browser therefore survives its own close request, and a
        // test can go on using it unless it installs a different onClose.
        browser->onClose = [this]
        { events.add ("close"); };
        browser->onSave = [this]
        { events.add ("save"); };
        browser->onRename = [this] (int index)
        { events.add ("rename " + juce::String (index)); };
        // Added last, so the browser lies in front of the header and the sibling.
        window.addAndMakeVisible (*browser);
        browser->setBounds (280, 48, 400, 430);
    }

    // Gives the window a peer. Needed by tests that click, move the mouse or check keyboard focus;
    // the others send keys straight to the search box and do without it.
    void show() { test::showOnDesktop (window); }

    PresetManager& presets() { return product->presetManager; }

    // Finds the first preset with this name, or -1. Look the index up again after a preset is
    // deleted, since a rescan may give it to another preset or to none.
    int indexOf (const juce::String& name)
    {
        for (int i = 0; i < presets().getNumPresets(); ++i)
            if (presets().getPresetEntry (i).name == name)
                return i;
        return -1;
    }

    // With no selection the index is -1, and the tests expect an empty name for it.
    juce::String selectedName() { return presets().getPresetEntry (browser->getSelectedPreset()).name; }

    /** Types into the search box key by key and lets the list follow. */
    void type (const juce::String& text)
    {
        // Keys go straight to the box, so neither focus nor a window on the desktop is needed. The
        // box is not emptied first; use clearSearch() for that.
        for (auto character : text)
            browser->getSearchBox().keyPressed (juce::KeyPress ((int) character, {}, character));
        // The text editor reports its change through a message, so the list would still show the
        // old search without this.
        settle();
    }

    /** Walks the selection from the top down to `name` with the arrow keys. */
    void selectPreset (const juce::String& name)
    {
        // A page moves by 8 presets, so three pages reach the top from anywhere in this library:
        // from the tenth preset, for example, 9 to 1 to 0.
        for (int i = 0; i < 3; ++i)
            press (juce::KeyPress::pageUpKey);
        // The limit of 20 steps ends the loop when the name is not listed; the assertion below
        // then reports it. For a favourite listed twice the walk stops at its upper row.
        for (int i = 0; i < 20 && selectedName() != name; ++i)
            press (juce::KeyPress::downKey);
        ASSERT_EQ (selectedName(), name);
    }

    // Rebuilds the list directly instead of waiting for the text-change message, so the full list
    // is there when this returns.
    void clearSearch()
    {
        browser->getSearchBox().clear();
        browser->rebuild();
    }

    // Returns whether the search box consumed the key. The browser's navigation keys are tested
    // through the box, where the user is typing.
    bool press (int keyCode) { return browser->getSearchBox().keyPressed (juce::KeyPress (keyCode)); }

    // Looked up afresh on each call, because openBrowser() replaces the components. The title must
    // exist, as the result is dereferenced at once.
    juce::ListBox& list() { return *findTitled<juce::ListBox> (*browser, "Presets"); }
    PresetBrowser::Key& key (const juce::String& text) { return *findTitled<PresetBrowser::Key> (*browser, text); }

    /** A point on row `row` of the list, `fromRight` pixels left of its right edge, in window
        coordinates. */
    juce::Point<int> rowPoint (int row, int fromRight)
    {
        auto& l = list();
        // Scrolling comes first, because the position read next takes the scroll offset into
        // account. The point is good only until the list scrolls again or its rows change.
        l.scrollToEnsureRowIsOnscreen (row);
        const auto area = l.getRowPosition (row, true);
        return window.getLocalPoint (&l, juce::Point<int> (area.getRight() - fromRight, area.getCentreY()));
    }

    juce::Point<int> centreOf (juce::Component& component) { return window.getLocalPoint (&component, component.getLocalBounds().getCentre()); }

    // Returns the topmost row for a name, which for a favourite is the one under "Favourites", or
    // -1 when it is not listed. Headings are skipped, so a heading with the same text cannot
    // match.
    int firstRowOf (const juce::String& name)
    {
        const auto& rows = browser->getRows();
        for (size_t row = 0; row < rows.size(); ++row)
            if (! rows[row].isHeader && rows[row].text == name)
                return (int) row;
        return -1;
    }

    // Members are destroyed in reverse order, so the product and components outlive the browser
    // that refers to them.
    std::unique_ptr<test::TestProduct> product;
    juce::Component window, header, presetField, elsewhere;
    std::unique_ptr<PresetBrowser> browser;
    juce::StringArray events;
};

TEST_F (PresetBrowserFixture, ListsTheLibraryAndSelectsTheLoadedPreset)
{
    EXPECT_EQ (texts (browser->getRows()),
               juce::StringArray ({ "# Mix", "Warm Drive", "Tape Glue", "# Drums", "Drum Bus Split", "Snare Clip Edge", "Hard Edge", "# Creative", "Fold Hard", "# Factory", "Wide", "# User", "Bass Crunch", "Drum Room", "Vocal Air" }));
    EXPECT_EQ (selectedName(), "Warm Drive");
    // Row 0 is the "Mix" heading, so the first preset is on row 1.
    EXPECT_EQ (browser->getSelectedRow(), 1);
    // The list counts headings as rows: ten presets and five headings.
    EXPECT_EQ (list().getModel()->getNumRows(), 15);

    presets().setFavourite (indexOf ("Vocal Air"), true);
    // Delivers the manager's change notice at once, which makes the browser rebuild its rows.
    presets().dispatchPendingMessages();
    // Cutting at the first ordinary heading leaves just the favourites section, which must stand
    // above everything else.
    EXPECT_EQ (texts (browser->getRows()).joinIntoString ("|").upToFirstOccurrenceOf ("|# Mix", false, false), "# Favourites|Vocal Air");
}

TEST_F (PresetBrowserFixture, OpensScrolledToTheLoadedPreset)
{
    // The first preset opens the list at its top, with its category's heading above it.
    for (const auto* name : { "Warm Drive", "Vocal Air" })
    {
        presets().loadPreset (indexOf (name));
        openBrowser();
        const auto row = firstRowOf (name);
        EXPECT_EQ (browser->getSelectedRow(), row) << name;
        const auto rowArea = list().getRowPosition (row, true);
        EXPECT_TRUE (list().getLocalBounds().contains (rowArea)) << name << " at " << rowArea.toString();
        // One check for both presets: Warm Drive on row 1 must leave the list at its very top, and
        // Vocal Air on row 14 must have scrolled it.
        EXPECT_EQ (list().getViewport()->getViewPositionY() == 0, row == 1) << name;
    }
}

// The selection is kept while its preset is still listed. Otherwise it moves to the loaded preset,
// then to the first one listed, and is empty when there is none.
TEST_F (PresetBrowserFixture, SelectionFallsBackWhenASearchOrRescanHidesIt)
{
    const struct
    {
        const char* search;
        const char* selectBefore;
        const char* expected;
    } cases[] {
        { "edge", "Hard Edge", "Hard Edge" },   // still listed: kept
        { "warm", "Hard Edge", "Warm Drive" },  // hidden: the loaded preset
        { "bass", "Hard Edge", "Bass Crunch" }, // hidden, loaded not listed: the first preset
        { "zzz", "Hard Edge", "" },             // nothing listed: no selection
    };
    for (const auto& c : cases)
    {
        // The full list has to be back before the next preset is selected, since the arrow keys
        // cannot reach a hidden one.
        clearSearch();
        selectPreset (c.selectBefore);
        type (c.search);
        EXPECT_EQ (selectedName(), c.expected) << c.search;
        EXPECT_EQ (texts (browser->getRows()), texts (presets().buildBrowserRows (c.search))) << c.search;
    }
    // The last search, "zzz", is still in force here. The message is itself a heading row, so it
    // cannot be selected.
    EXPECT_EQ (texts (browser->getRows()), juce::StringArray ("# No presets match"));
    EXPECT_EQ (browser->getSelectedPreset(), -1);
    EXPECT_EQ (browser->getSelectedRow(), -1);

    clearSearch();
    EXPECT_EQ (selectedName(), "Warm Drive") << "no selection left: the loaded preset";

    // The last preset: after the rescan no row carries its index any more.
    selectPreset ("Vocal Air");
    // Removes the file behind the manager's back, so the rescan is what finds the preset gone.
    ASSERT_TRUE (presets().getPresetEntry (indexOf ("Vocal Air")).file.deleteFile());
    presets().rescan();
    presets().dispatchPendingMessages();
    EXPECT_EQ (firstRowOf ("Vocal Air"), -1);
    EXPECT_EQ (selectedName(), "Warm Drive");
}

TEST_F (PresetBrowserFixture, ArrowAndPageKeysStepOverHeadingsAndStopAtTheEnds)
{
    // Preset rows, top to bottom: 0 Warm Drive ... 9 Vocal Air (ten presets under five headings).
    std::vector<int> presetRows;
    // Collects the list rows that hold presets: 1, 2, 4, 5, 6, 8, 10, 12, 13, 14. The table below
    // counts in positions of this vector, so a step from 1 to 2 means from row 2 to row 4, and a
    // page from 0 to 8 means from row 1 to row 13.
    for (size_t row = 0; row < browser->getRows().size(); ++row)
        if (! browser->getRows()[row].isHeader)
            presetRows.push_back ((int) row);
    ASSERT_EQ (presetRows.size(), 10u);

    const struct
    {
        int from, keyCode, to;
    } cases[] {
        { 0, juce::KeyPress::pageUpKey, 0 },
        { 0, juce::KeyPress::upKey, 0 },
        { 0, juce::KeyPress::downKey, 1 },
        { 1, juce::KeyPress::downKey, 2 }, // over the "Drums" heading
        { 2, juce::KeyPress::upKey, 1 },
        { 0, juce::KeyPress::pageDownKey, 8 },
        { 8, juce::KeyPress::pageDownKey, 9 },
        { 9, juce::KeyPress::pageDownKey, 9 },
        { 9, juce::KeyPress::downKey, 9 },
        { 9, juce::KeyPress::pageUpKey, 1 },
        { 1, juce::KeyPress::pageUpKey, 0 },
    };
    for (const auto& c : cases)
    {
        // Walks from wherever the previous case ended to this case's start, choosing the direction
        // by comparing rows.
        while (browser->getSelectedRow() != presetRows[(size_t) c.from])
            press (browser->getSelectedRow() < presetRows[(size_t) c.from] ? juce::KeyPress::downKey : juce::KeyPress::upKey);
        // The key must be consumed even at the ends, where the selection does not move.
        EXPECT_TRUE (press (c.keyCode));
        EXPECT_EQ (browser->getSelectedRow(), presetRows[(size_t) c.to]) << c.from << " key " << c.keyCode;
        // The list box keeps a selection of its own, which has to follow the browser's.
        EXPECT_TRUE (list().isRowSelected (presetRows[(size_t) c.to]));
    }
    EXPECT_EQ (events.size(), 0) << "navigation never closes";
}

// Tape Glue is on row 1 under "Favourites" and on row 4 under "Mix". Down from row 4 must go on to
// row 6; a selection known by its preset alone would fall back to the upper row and circle between
// rows 1, 3 and 4.
TEST_F (PresetBrowserFixture, DownPassesAFavouriteListedTwice)
{
    presets().setFavourite (indexOf ("Tape Glue"), true);
    presets().dispatchPendingMessages();

    juce::StringArray visited;
    press (juce::KeyPress::pageUpKey);
    // Eleven rows hold presets, so the twelfth visit repeats the last one and shows that Down
    // stops there.
    for (int i = 0; i < 12; ++i)
    {
        visited.add (juce::String (browser->getSelectedRow()) + " " + selectedName());
        press (juce::KeyPress::downKey);
    }
    EXPECT_EQ (visited.joinIntoString (", "),
               "1 Tape Glue, 3 Warm Drive, 4 Tape Glue, 6 Drum Bus Split, 7 Snare Clip Edge, 8 Hard Edge, "
               "10 Fold Hard, 12 Wide, 14 Bass Crunch, 15 Drum Room, 16 Vocal Air, 16 Vocal Air");
}

TEST_F (PresetBrowserFixture, EnterLoadsTheSelectionAndClosesEscapeOnlyCloses)
{
    type ("edge");
    // The search hides the loaded Warm Drive, so the selection starts at the first match, Snare
    // Clip Edge, and one step down reaches Hard Edge.
    press (juce::KeyPress::downKey);
    ASSERT_EQ (selectedName(), "Hard Edge");
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (presets().getCurrentPresetName(), "Hard Edge");
    EXPECT_EQ (events, juce::StringArray ("close"));

    events.clear();
    // Moves the selection off the loaded preset, so that Escape would be caught if it loaded the
    // selection.
    press (juce::KeyPress::upKey);
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (presets().getCurrentPresetName(), "Hard Edge");
    EXPECT_EQ (events, juce::StringArray ("close"));

    events.clear();
    type ("zzz");
    // With nothing selected, Enter loads nothing but still asks to close.
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (presets().getCurrentPresetName(), "Hard Edge");
    EXPECT_EQ (events, juce::StringArray ("close"));
}

TEST_F (PresetBrowserFixture, TheStarTogglesTheFavouriteAndTheNameLoads)
{
    show();
    const auto vocal = indexOf ("Vocal Air");

    // The three distances from the right edge bracket the star: 12 and 29 pixels hit it, while 31
    // falls on the name and loads the preset.
    clickAt (window, rowPoint (firstRowOf ("Vocal Air"), 12));
    presets().dispatchPendingMessages();
    EXPECT_TRUE (presets().isFavourite (vocal));
    EXPECT_EQ (presets().getCurrentPresetName(), "Warm Drive") << "the star does not load";
    EXPECT_EQ (selectedName(), "Vocal Air");

    // The row has to be looked up again, because starring moved the first listing of Vocal Air
    // from row 14 to row 1.
    const auto rowOfStarred = firstRowOf ("Vocal Air");
    EXPECT_EQ (rowOfStarred, 1) << "now listed first, under Favourites";
    clickAt (window, rowPoint (rowOfStarred, 29));
    presets().dispatchPendingMessages();
    EXPECT_FALSE (presets().isFavourite (vocal));

    clickAt (window, rowPoint (firstRowOf ("Bass Crunch"), 31));
    presets().dispatchPendingMessages();
    EXPECT_EQ (presets().getCurrentPresetName(), "Bass Crunch");
    EXPECT_FALSE (presets().isFavourite (indexOf ("Bass Crunch")));
    EXPECT_EQ (selectedName(), "Bass Crunch");
    EXPECT_EQ (events.size(), 0) << "a click loads and the browser stays open";
}

TEST_F (PresetBrowserFixture, ClicksOnTheOwnerOrInsideKeepItOpenElsewhereInTheWindowClose)
{
    show();
    juce::Component otherWindow;
    otherWindow.setSize (200, 100);
    test::showOnDesktop (otherWindow);

    // The points are computed once, before the first click. The point (284, 200) is 4 pixels
    // inside the browser's left edge, in the margin beside the list, and (900, 600) lies on no
    // child component.
    const struct
    {
        const char* what;
        juce::Component* target;
        juce::Point<int> point;
        bool closes;
    } cases[] {
        { "header", &window, { 40, 20 }, false },
        { "header's preset field", &window, centreOf (presetField), false },
        { "browser's panel", &window, { 284, 200 }, false },
        { "search box", &window, centreOf (browser->getSearchBox()), false },
        { "a heading", &window, rowPoint (0, 100), false },
        { "another window", &otherWindow, { 50, 50 }, false },
        { "a sibling in the window", &window, centreOf (elsewhere), true },
        { "the window itself", &window, { 900, 600 }, true },
    };
    for (const auto& c : cases)
    {
        // The recording onClose leaves the browser open after a close request, so one browser
        // serves all the cases.
        events.clear();
        clickAt (*c.target, c.point);
        EXPECT_EQ (events.contains ("close"), c.closes) << c.what;
    }
    EXPECT_EQ (presets().getCurrentPresetName(), "Warm Drive");
}

TEST_F (PresetBrowserFixture, AnOpenMenuKeepsOutsideClicksFromClosing)
{
    show();
    clickAt (window, centreOf (key ("More...")));
    ASSERT_TRUE (browser->isMenuOpen());

    clickAt (window, centreOf (elsewhere));
    EXPECT_EQ (events.size(), 0);
    // The menu's end is reported through a message, so isMenuOpen() stays true until the messages
    // have been pumped.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (test::pumpMessagesUntil ([this]
                                          { return ! browser->isMenuOpen(); }));

    // The same click as before, now with no menu open, must close the browser.
    clickAt (window, centreOf (elsewhere));
    EXPECT_EQ (events, juce::StringArray ("close"));
}

// Each check for -1 follows a move over a preset row, so it shows that the hover is cleared and
// not merely unset.
TEST_F (PresetBrowserFixture, HoverFollowsTheMouseOverPresetRowsOnly)
{
    show();
    moveTo (window, rowPoint (firstRowOf ("Tape Glue"), 100));
    EXPECT_EQ (browser->getHoveredPreset(), indexOf ("Tape Glue"));
    moveTo (window, rowPoint (0, 100));
    EXPECT_EQ (browser->getHoveredPreset(), -1) << "a heading";
    moveTo (window, rowPoint (firstRowOf ("Wide"), 100));
    EXPECT_EQ (browser->getHoveredPreset(), indexOf ("Wide"));
    moveTo (window, centreOf (elsewhere));
    EXPECT_EQ (browser->getHoveredPreset(), -1) << "left the list";
}

TEST_F (PresetBrowserFixture, ActionsMenuListsWhatAppliesToTheLoadedPreset)
{
    // Texts start with the item's ID, the number a menu callback receives as its result. The cases
    // build on each other: the second saves a default, which brings in item 5, and the third
    // clears it again before loading Init.
    const struct
    {
        const char* what;
        std::function<void()> setUp;
        juce::StringArray items;
    } cases[] {
        { "factory preset", [] {}, juce::StringArray ({ "1 Add \"Warm Drive\" to favourites", "---", "4 Use current settings as Default", "6 Show presets folder" }) },
        { "favourite user preset, a default saved",
          [this]
          {
              presets().loadPreset (indexOf ("Drum Room"));
              presets().setFavourite (indexOf ("Drum Room"), true);
              presets().saveAsDefault();
          },
          juce::StringArray ({ "1 Remove \"Drum Room\" from favourites", "2 Rename \"Drum Room\"...", "3 Delete \"Drum Room\" (to Recycle Bin)", "---", "4 Use current settings as Default", "5 Reset Default to Init", "6 Show presets folder" }) },
        { "Init", [this]
          {
              presets().clearDefault();
              presets().loadInit();
          },
          juce::StringArray ({ "4 Use current settings as Default", "6 Show presets folder" }) }, // a leading separator is dropped
    };
    for (const auto& c : cases)
    {
        // Runs when the case's turn comes, not when the table is built, so the menu is created
        // from the state this case has just set.
        c.setUp();
        juce::StringArray items;
        const auto menu = browser->createActionsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("---") : juce::String (item.itemID) + " " + item.text);
            EXPECT_TRUE (item.isEnabled) << c.what;
        }
        EXPECT_EQ (items.joinIntoString (" | "), c.items.joinIntoString (" | ")) << c.what;
    }
}

// The callback remembers the preset loaded when it was created. Its argument is the ID of the
// chosen menu item.
TEST_F (PresetBrowserFixture, MenuResultsActOnThePresetLoadedWhenItOpened)
{
    const auto drumRoom = indexOf ("Drum Room");
    presets().loadPreset (drumRoom);
    presets().dispatchPendingMessages();

    auto favourite = browser->createMenuCallback();
    // Another preset is loaded between opening the menu and its result; the star must still go to
    // Drum Room.
    presets().loadPreset (indexOf ("Wide"));
    favourite (1);
    EXPECT_TRUE (presets().isFavourite (drumRoom));
    EXPECT_FALSE (presets().isFavourite (indexOf ("Wide")));

    presets().loadPreset (drumRoom);
    auto rename = browser->createMenuCallback();
    rename (2);
    // The close request comes before the rename request, and the index passed on is the remembered
    // preset's.
    EXPECT_EQ (events, juce::StringArray ("close", "rename " + juce::String (drumRoom)));

    presets().loadPreset (indexOf ("Wide"));
    browser->createMenuCallback() (4);
    EXPECT_TRUE (presets().hasDefault());
    EXPECT_EQ (presets().getCurrentPresetName(), "Default");
    browser->createMenuCallback() (5);
    EXPECT_FALSE (presets().hasDefault());

    // The file is noted beforehand, because the entry is gone from the library after the deletion.
    const auto file = presets().getPresetEntry (drumRoom).file;
    presets().loadPreset (drumRoom);
    browser->createMenuCallback() (3);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (indexOf ("Drum Room"), -1);
    EXPECT_FALSE (browser->isMenuOpen());
}

TEST_F (PresetBrowserFixture, AMenuResultAfterTheBrowserIsGoneDoesNothing)
{
    presets().loadPreset (indexOf ("Drum Room"));
    const auto file = presets().getPresetEntry (indexOf ("Drum Room")).file;
    std::vector<std::function<void (int)>> callbacks;
    // One callback for each item from 1 to 5, all made while the browser exists and called only
    // after it is destroyed.
    for (int i = 0; i < 5; ++i)
        callbacks.push_back (browser->createMenuCallback());
    browser.reset();

    for (auto item : { 1, 2, 3, 4, 5 })
        callbacks[(size_t) item - 1](item);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (presets().isFavourite (indexOf ("Drum Room")));
    EXPECT_FALSE (presets().hasDefault());
    EXPECT_EQ (presets().getCurrentPresetName(), "Drum Room");
    EXPECT_EQ (events.size(), 0);
}

// The owner may delete the browser inside onClose. The save or rename request must still follow,
// so the browser cannot rely on its own members once it has asked to close.
TEST_F (PresetBrowserFixture, ClosingRequestsMayDestroyTheBrowserAtOnce)
{
    show();
    // Has to be repeated after each openBrowser(), which installs the recording onClose again.
    const auto destroyOnClose = [this]
    {
        browser->onClose = [this]
        {
            // Recorded before the reset, because destroying the browser also destroys its onClose
            // member, and with it this lambda and the pointer it captured.
            events.add ("close");
            browser.reset();
        };
    };

    destroyOnClose();
    clickAt (window, centreOf (key ("Save...")));
    EXPECT_TRUE (browser == nullptr);
    EXPECT_EQ (events, juce::StringArray ({ "close", "save" }));

    events.clear();
    openBrowser();
    destroyOnClose();
    presets().loadPreset (indexOf ("Vocal Air"));
    browser->createMenuCallback() (2);
    EXPECT_TRUE (browser == nullptr);
    EXPECT_EQ (events, juce::StringArray ("close", "rename " + juce::String (indexOf ("Vocal Air"))));

    for (auto keyCode : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        events.clear();
        openBrowser();
        destroyOnClose();
        press (keyCode);
        EXPECT_TRUE (browser == nullptr);
        EXPECT_EQ (events, juce::StringArray ("close"));
    }

    events.clear();
    openBrowser();
    destroyOnClose();
    // Here the browser is destroyed while the mouse press is still being passed to listeners.
    clickAt (window, centreOf (elsewhere));
    EXPECT_TRUE (browser == nullptr);
    EXPECT_EQ (events, juce::StringArray ("close"));
}

TEST_F (PresetBrowserFixture, FooterKeysActAndRevertOnlyWhenEdited)
{
    show();
    auto& revert = key ("Revert");
    EXPECT_FALSE (revert.isActive());
    EXPECT_EQ (revert.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // The edit alone does not update the browser, so Revert stays inactive and the click below
    // must leave gain at 6.
    product->edit ("gain", 6.0f);
    clickAt (window, centreOf (key ("Revert")));
    EXPECT_EQ (product->valueOf ("gain"), 6.0f) << "an inactive key ignores clicks";

    // The rescan is used for its change notice: on receiving it the browser compares again and
    // activates Revert.
    presets().rescan();
    presets().dispatchPendingMessages();
    EXPECT_TRUE (revert.isActive());
    EXPECT_EQ (revert.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    clickAt (window, centreOf (key ("Revert")));
    presets().dispatchPendingMessages();
    // Warm Drive gives a value for drive only, so gain returning to 0 shows that Revert also
    // resets parameters the preset does not mention.
    EXPECT_EQ (product->valueOf ("gain"), 0.0f);
    EXPECT_EQ (presets().getCurrentPresetName(), "Warm Drive");
    EXPECT_FALSE (revert.isActive());

    const struct
    {
        const char* key;
        const char* presetName;
    } cases[] { { "Init", "Init" }, { "Default", "Default" } };
    for (const auto& c : cases)
    {
        // Loads a different preset before each click, so the name checked below can only come from
        // the key. No default has been saved here, yet the Default key still reports the name
        // "Default".
        presets().loadPreset (indexOf ("Wide"));
        clickAt (window, centreOf (key (c.key)));
        EXPECT_EQ (presets().getCurrentPresetName(), c.presetName) << c.key;
    }
    EXPECT_EQ (events.size(), 0) << "only Save... closes";

    clickAt (window, centreOf (key ("Save...")));
    EXPECT_EQ (events, juce::StringArray ({ "close", "save" }));
}

// The browser is 400 by 430 with a margin of 10, leaving 380 across. Five keys with four gaps of 6
// give (380 - 24) / 5 = 71 in whole pixels, so they start at x 10, 87, 164, 241 and 318, and the
// last ends at 389, one pixel short of the margin.
TEST_F (PresetBrowserFixture, KeysAreLaidOutInOneRowUnderTheList)
{
    const juce::StringArray order { "Default", "Init", "Revert", "Save...", "More..." };
    auto x = 10;
    for (const auto& text : order)
    {
        const auto bounds = key (text).getBounds();
        EXPECT_EQ (bounds, juce::Rectangle<int> (x, 430 - 10 - 28, (380 - 24) / 5, 28)) << text;
        x += bounds.getWidth() + 6;
    }
    EXPECT_EQ (browser->getSearchBox().getBounds(), juce::Rectangle<int> (10, 10, 380, 32));
    // The list starts 8 pixels below the search box (10 + 32 + 8 = 50) and ends 8 above the keys:
    // 46 is that gap, the key height of 28 and the margin of 10. Its height is 334.
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (10, 50, 380, 430 - 50 - 46));
}

TEST_F (PresetBrowserFixture, ReachableByKeyboardAndNamedForScreenReaders)
{
    show();
    auto& box = browser->getSearchBox();
    box.grabKeyboardFocus();
    ASSERT_TRUE (box.hasKeyboardFocus (false));

    clickAt (window, rowPoint (firstRowOf ("Tape Glue"), 100));
    EXPECT_TRUE (box.hasKeyboardFocus (false)) << "clicks in the list leave the typing where it was";
    clickAt (window, centreOf (key ("Init")));
    EXPECT_TRUE (box.hasKeyboardFocus (false)) << "so do clicks on the keys";

    // The next stop after the search box is the first key; the list takes no keyboard focus of its
    // own in between.
    box.moveKeyboardFocusToSibling (true);
    auto& defaultKey = key ("Default");
    EXPECT_TRUE (defaultKey.hasKeyboardFocus (false));
    presets().loadPreset (indexOf ("Wide"));
    EXPECT_TRUE (defaultKey.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (presets().getCurrentPresetName(), "Default");

    EXPECT_EQ (browser->getTitle(), "Preset browser");
    EXPECT_EQ (browser->getDescription(), "Presets: type to filter, Up/Down + Enter, click loads, star = favourite");
    EXPECT_EQ (box.getTitle(), "Search presets");
    EXPECT_EQ (box.getTextToShowWhenEmpty(), "Search presets...");

    const struct
    {
        const char* text;
        const char* help;
    } keys[] {
        { "Default", "Default: your starting point (Init until you set one)" },
        { "Init", "Init: every parameter at its factory value" },
        { "Revert", "Revert: discard edits and reload the loaded preset" },
        { "Save...", "Save: store the current settings as a user preset" },
        { "More...", "More: favourite, rename, delete, default, presets folder" },
    };
    for (const auto& k : keys)
    {
        auto& component = key (k.text);
        EXPECT_EQ (component.getDescription(), k.help);
        // The same help text is stored twice: as the description for screen readers and as a
        // component property.
        EXPECT_EQ (component.getProperties()["velorHelp"].toString(), k.help);
        auto* handler = component.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button) << k.text;
    }

    presets().loadPreset (indexOf ("Tape Glue"));
    // Invokes the action a screen reader would use, which must do the same as a click or the
    // Return key.
    key ("Init").getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");

    presets().loadPreset (indexOf ("Snare Clip Edge"));
    presets().setFavourite (indexOf ("Snare Clip Edge"), true);
    presets().dispatchPendingMessages();
    EXPECT_EQ (browser->getNameForRow (0), "Favourites");
    // The state is spoken as words after the name. Row 3 below is neither a favourite nor loaded,
    // so it is read as the name alone.
    EXPECT_EQ (browser->getNameForRow (1), "Snare Clip Edge, favourite, loaded");
    EXPECT_EQ (browser->getNameForRow (3), "Warm Drive");
}

/** The browser as the header opens it over a 960 x 640 window (400 x 430), with "dr" typed, two
    favourites starred, the loaded preset in the accent and the row below it selected, on the
    content background. */
TEST (PresetBrowserPictures, SearchFavouritesAndSelectionInEverySkin)
{
    ASSERT_TRUE (test::UserFolders::areRedirected());
    for (const auto& [skin, name] : { std::pair { Skin::instrument, "instrument" }, std::pair { Skin::studio, "studio" }, std::pair { Skin::black, "black" } })
    {
        // Removes the previous skin's presets and favourites, so each pass starts from the same
        // library.
        test::UserFolders::clearMakerFolder();
        // Set before the look and feel and the browser are created, so both take their colours
        // from this skin. It ends with the loop pass.
        test::ScopedSkin scopedSkin (skin);
        LookAndFeel lookAndFeel;
        applyThemeToLookAndFeel (lookAndFeel);

        test::TestProduct product (test::TestProduct::Options {}, browserPresets());
        auto& presets = product.presetManager;
        for (const auto& user : userPresets)
            ASSERT_TRUE (presets.savePreset (user, {}));
        presets.loadPreset (0);
        presets.setFavourite (4, true);
        presets.setFavourite (8, true);

        juce::Component header;
        PresetBrowser browser (product, header);
        browser.setLookAndFeel (&lookAndFeel);
        browser.setBounds (0, 0, 400, 430);
        for (auto character : juce::String ("dr"))
            browser.getSearchBox().keyPressed (juce::KeyPress ((int) character, {}, character));
        // The filtered list must be in place before the Down key, which then steps from the loaded
        // preset to the row below it.
        settle();
        browser.getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        // Each scale gives its own picture: at 2.0 the image is 800 by 860 and, for the studio
        // skin, is compared with "browser-studio-200.png".
        for (const auto scale : { 0.75f, 1.0f, 2.0f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (400 * scale), juce::roundToInt (430 * scale), true);
            {
                // The inner block ends the Graphics before the image is compared, so all drawing
                // has reached the pixels by then.
                juce::Graphics g (image);
                // Filled before the scale is applied, so the background covers the whole image
                // whatever its rounded size.
                g.fillAll (theme().bg);
                g.addTransform (juce::AffineTransform::scale (scale));
                browser.paintEntireComponent (g, true);
            }
            const auto file = "browser-" + juce::String (name) + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png";
            EXPECT_TRUE (test::matchesReferencePicture (image, file));
        }
        // Detaches the look and feel while it and the browser both still exist.
        browser.setLookAndFeel (nullptr);
    }
}
} // namespace
} // namespace velor
