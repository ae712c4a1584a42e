/*
 * Turns the preset manager's library into a filtered list of rows and sends the user's choices
 * back to the manager. Search text and change messages both lead to rebuild(), which fetches new
 * rows, picks the selected one through findRow() and select(), and mirrors it into the ListBox
 * with showSelection(). Painting, hovering, clicking and arrow keys then work on those stored
 * rows, so a row number holds only until the next rebuild. Selection is tracked as a row plus its
 * preset index, while hover is tracked by preset index alone. Requests to close may destroy the
 * browser, so callbacks are copied out first and close() comes last.
 */
#include "PresetBrowser.h"

#include "framework/editor/base/Fonts.h"
#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/editor/base/Theme.h"
#include "framework/quarn/base/PressHandler.h"

namespace velor
{
namespace
{
constexpr int rowHeight = 28;
constexpr int pageStep = 8;
/** A click this close to a row's right edge lands on the star. */
constexpr int starHitWidth = 30;

// Ids start at 1 because JUCE reports 0 when a menu is dismissed without a choice;
// handleMenuResult() lets that fall through to its default case.
enum MenuItem
{
    toggleFavourite = 1,
    renamePreset,
    deletePreset,
    useAsDefault,
    resetDefault,
    showFolder
};

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
} // namespace

PresetBrowser::SearchBox::SearchBox()
{
    setMultiLine (false);
    setFont (skinFont (14.0f, 0));
    setTextToShowWhenEmpty ("Search presets...", theme().textFaint);
    setJustification (juce::Justification::centredLeft);
    setIndents (10, 0);
    setTitle ("Search presets");
}

// Sees keys before the text editor does, so Up, Down and the page keys move the list selection
// instead of the caret. Other keys go on to the editor and edit the filter text.
bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    const auto arrow = [this] (int step)
    {
        if (onArrow)
            onArrow (step);
        return true;
    };
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey)
    {
        // In the browser this handler ends in close(), which may destroy this box and its onEnter
        // while the handler is still running. The local copy keeps the callable alive, and nothing
        // but a constant is returned afterwards. Escape below follows the same rule.
        if (auto enter = onEnter)
            enter();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        if (auto escape = onEscape)
            escape();
        return true;
    }
    if (code == juce::KeyPress::pageUpKey)
        return arrow (-pageStep);
    if (code == juce::KeyPress::pageDownKey)
        return arrow (pageStep);
    if (code == juce::KeyPress::upKey)
        return arrow (-1);
    if (code == juce::KeyPress::downKey)
        return arrow (1);
    return juce::TextEditor::keyPressed (key);
}

PresetBrowser::Key::Key (const juce::String& keyText, const juce::String& help)
    : text (keyText)
{
    setTitle (text);
    setHelp (*this, help);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was, normally in the search box, while keyboard
    // traversal can still reach the key.
    setMouseClickGrabsKeyboardFocus (false);
}

void PresetBrowser::Key::setActive (bool shouldBeActive)
{
    // Callers may repeat the same state as often as they like: the key repaints only on a real
    // change.
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

// Mouse, keyboard and accessibility presses all come through here, so the test of the active flag
// holds for each of them.
void PresetBrowser::Key::click()
{
    // The action may close the browser and destroy this key with it, so it runs from a copy.
    if (auto action = onClick; action && active)
        action();
}

void PresetBrowser::Key::paint (juce::Graphics& g)
{
    const auto& t = theme();
    // Half a pixel of inset puts the 1-pixel outline on whole pixels: on a key 100 wide the left
    // edge lies at 0.5 and its stroke covers 0 to 1.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (hovered && active ? t.controlHover : t.control);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (t.line);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
    if (hasKeyboardFocus (false))
        drawFocusRing (g, getLocalBounds().toFloat().reduced (3.0f), 2.0f);

    g.setColour (active ? t.text : t.textGhost);
    g.setFont (skinFont (12.5f, 1));
    drawFittedText (g, text, getLocalBounds().toFloat(), juce::Justification::centred, 1, 1.0f);
}

void PresetBrowser::Key::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBrowser::Key::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBrowser::Key::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even when the mouse has left it.
    // Dragging off the key before letting go therefore cancels the press.
    if (getLocalBounds().contains (e.getPosition()))
        click();
}

bool PresetBrowser::Key::keyPressed (const juce::KeyPress& key)
{
    // Unhandled keys must return false so that they travel up to the parent; that is how Escape on
    // a focused key reaches PresetBrowser::keyPressed().
    if (key.getKeyCode() != juce::KeyPress::returnKey && key.getKeyCode() != juce::KeyPress::spaceKey)
        return false;
    click();
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> PresetBrowser::Key::createAccessibilityHandler()
{
    return std::make_unique<quarn::PressHandler> (*this, juce::AccessibilityRole::button, [this]
                                                  { click(); });
}

PresetBrowser::PresetBrowser (VelorProcessor& processor, juce::Component& ownerComponent)
    : presets (processor.presetManager)
    , owner (ownerComponent)
    , defaultKey ("Default", "Default: your starting point (Init until you set one)")
    , initKey ("Init", "Init: every parameter at its factory value")
    , revertKey ("Revert", "Revert: discard edits and reload the loaded preset")
    , saveKey ("Save...", "Save: store the current settings as a user preset")
    , moreKey ("More...", "More: favourite, rename, delete, default, presets folder")
{
    setOpaque (false);
    // Neither the panel nor the list takes the focus on a click, so typing and the arrow keys keep
    // working in the search box after a row is clicked.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("Preset browser");
    setHelp (*this, "Presets: type to filter, Up/Down + Enter, click loads, star = favourite");

    searchBox.onTextChange = [this]
    { rebuild(); };
    searchBox.onArrow = [this] (int step)
    { moveSelection (step); };
    searchBox.onEnter = [this]
    {
        // With no match selected is -1, and Enter then closes without loading. The load has to
        // come first, because the browser may be gone after close().
        if (selected >= 0)
            presets.loadPreset (selected);
        close();
    };
    searchBox.onEscape = [this]
    { close(); };

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setOutlineThickness (0);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setWantsKeyboardFocus (false);
    list.setMouseClickGrabsKeyboardFocus (false);
    list.getViewport()->setScrollBarThickness (8);
    list.setTitle ("Presets");
    // The list's rows are child components, so the listener has to include nested children for
    // their mouse moves to reach updateHover().
    list.addMouseListener (this, true);

    defaultKey.onClick = [this]
    { presets.loadDefault(); };
    initKey.onClick = [this]
    { presets.loadInit(); };
    revertKey.onClick = [this]
    { presets.revert(); };
    saveKey.onClick = [this]
    {
        // Read the callback before closing: afterwards onSave may no longer exist, and neither may
        // the key whose click is running.
        auto save = onSave;
        close();
        if (save)
            save();
    };
    moreKey.onClick = [this]
    { showActionsMenu(); };

    for (auto* child : std::initializer_list<juce::Component*> { &searchBox, &list, &defaultKey, &initKey, &revertKey, &saveKey, &moreKey })
        addAndMakeVisible (child);

    // The rescan comes before the current index is read and the rows are built, so both refer to
    // the same state of the library. Setting selected before rebuild() makes the list open on the
    // loaded preset.
    presets.rescan();
    presets.addChangeListener (this);
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    selected = presets.getCurrentIndex();
    rebuild();
}

// Undoes the registrations made in the constructor. The list is a member and still exists here, so
// it can be detached before the rest of the browser goes.
PresetBrowser::~PresetBrowser()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    presets.removeChangeListener (this);
    list.removeMouseListener (this);
    list.setModel (nullptr);
}

void PresetBrowser::close()
{
    // The owner may destroy the browser, and this function object with it, before it returns.
    if (auto closeRequest = onClose)
        closeRequest();
}

// Accepts whatever number the list or a search produces: -1, a row past the end and a heading all
// give false.
bool PresetBrowser::isPresetRow (int row) const
{
    return row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeader;
}

// A favourite has two rows. If preset 12 is in rows 1 and 7, a preferred row of 7 returns 7, while
// no preference returns 1. The preferred row may come from an older set of rows, so it is checked
// before use.
int PresetBrowser::findRow (int presetIndex, int preferredRow) const
{
    if (presetIndex < 0)
        return -1;
    if (isPresetRow (preferredRow) && rows[(size_t) preferredRow].presetIndex == presetIndex)
        return preferredRow;
    for (size_t row = 0; row < rows.size(); ++row)
        if (! rows[row].isHeader && rows[row].presetIndex == presetIndex)
            return (int) row;
    return -1;
}

// Keeps selectedRow and selected in step: both name the same preset row, or both are -1. Change
// the selection through here, not by setting one of them.
void PresetBrowser::select (int row)
{
    selectedRow = isPresetRow (row) ? row : -1;
    selected = selectedRow >= 0 ? rows[(size_t) selectedRow].presetIndex : -1;
}

void PresetBrowser::rebuild()
{
    rows = presets.buildBrowserRows (searchBox.getText());

    auto row = findRow (selected, selectedRow);
    if (row < 0)
        row = findRow (presets.getCurrentIndex());
    // If the search finds no preset row, this yields rows.size(), which select() turns into -1.
    // With a heading in row 0 and a preset below it, the result is 1.
    if (row < 0)
        row = (int) (std::find_if (rows.begin(), rows.end(), [] (const BrowserRow& r)
                                   { return ! r.isHeader; })
                     - rows.begin());
    select (row);
    // Another preset may now lie under a mouse that has not moved, so the hover is dropped until
    // the next mouse event works it out again.
    hovered = -1;

    list.updateContent();
    list.repaint();
    showSelection();

    refreshEditedState();
}

void PresetBrowser::refreshEditedState()
{
    revertKey.setActive (presets.isEdited());
}

void PresetBrowser::moveSelection (int step)
{
    std::vector<int> presetRows;
    for (size_t row = 0; row < rows.size(); ++row)
        if (! rows[row].isHeader)
            presetRows.push_back ((int) row);
    const auto n = (int) presetRows.size();
    if (n == 0)
        return;

    // Positions count rows, not presets: a favourite is listed twice, and stepping on from its
    // second row must not jump back to its first.
    const auto found = std::find (presetRows.begin(), presetRows.end(), selectedRow);
    // With nothing selected, the start lies just outside the list. For 5 preset rows, Down goes
    // from -1 to 0, the first, and Up goes from 5 to 4, the last. The clamp below also shortens
    // page steps: position 3 plus 8 ends at 4.
    const auto position = found != presetRows.end() ? (int) (found - presetRows.begin())
                                                    : (step <= 0 ? n : -1);
    select (presetRows[(size_t) juce::jlimit (0, n - 1, position + step)]);
    hovered = -1;
    showSelection();
    list.repaint();
}

void PresetBrowser::showSelection()
{
    if (selectedRow < 0)
    {
        list.deselectAllRows();
        return;
    }
    // The first flag stops selectRow() from scrolling, which the next line does. The list answers
    // with selectedRowsChanged(), but selectedRow already has this value, so the call ends there
    // and does not loop.
    list.selectRow (selectedRow, true, true);
    list.scrollToEnsureRowIsOnscreen (selectedRow);
}

// The selection stays on its preset while that preset is still listed, even if the message follows
// the load of another one. Only the loaded mark then moves.
void PresetBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

// Works on the loaded preset, which need not be the row selected in the list. With an index of -1
// only the default and folder items remain, and a factory preset gets no rename or delete.
juce::PopupMenu PresetBrowser::createActionsMenu()
{
    const auto index = presets.getCurrentIndex();
    const auto name = quoted (presets.getCurrentPresetName());

    juce::PopupMenu menu;
    if (index >= 0)
    {
        menu.addItem (toggleFavourite, presets.isFavourite (index) ? "Remove " + name + " from favourites" : "Add " + name + " to favourites");
        if (! presets.getPresetEntry (index).isFactory)
        {
            menu.addItem (renamePreset, "Rename " + name + "...");
            menu.addItem (deletePreset, "Delete " + name + " (to Recycle Bin)");
        }
    }
    menu.addSeparator();
    menu.addItem (useAsDefault, "Use current settings as Default");
    if (presets.hasDefault())
        menu.addItem (resetDefault, "Reset Default to Init");
    menu.addItem (showFolder, "Show presets folder");
    return menu;
}

std::function<void (int)> PresetBrowser::createMenuCallback()
{
    // The token dies with the browser, so the weak pointer tells whether `this` may still be used;
    // test it before touching a member. The flag is cleared before the result is handled, because
    // a rename may destroy the browser.
    return [this, alive = std::weak_ptr<bool> (aliveToken), presetIndex = presets.getCurrentIndex()] (int result)
    {
        if (alive.expired())
            return;
        menuOpen = false;
        handleMenuResult (result, presetIndex);
    };
}

void PresetBrowser::showActionsMenu()
{
    auto menu = createActionsMenu();
    // Set before the menu appears, so that mouseDown() does not take a click meant for the menu as
    // a reason to close. The callback clears it, also when the menu is dismissed.
    menuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&moreKey), createMenuCallback());
}

void PresetBrowser::handleMenuResult (int result, int presetIndex)
{
    switch (result)
    {
        case toggleFavourite:
            if (presetIndex >= 0)
                presets.setFavourite (presetIndex, ! presets.isFavourite (presetIndex));
            break;
        case renamePreset:
            if (presetIndex >= 0)
            {
                // The callback is copied before close(), and presetIndex is a parameter, so
                // neither depends on the browser still existing when the owner prompts for the
                // name.
                auto rename = onRename;
                close();
                if (rename)
                    rename (presetIndex);
            }
            break;
        case deletePreset:
            if (presetIndex >= 0)
                presets.deletePreset (presetIndex);
            break;
        case useAsDefault:
            // Store first: loading the default before this would replace the current settings that
            // are to be kept.
            presets.saveAsDefault();
            presets.loadDefault();
            break;
        case resetDefault:
            presets.clearDefault();
            break;
        case showFolder:
        {
            const auto folder = presets.getPresetsFolder();
            // The folder may not exist yet, so it is created before the system is asked to open
            // it.
            folder.createDirectory();
            folder.startAsProcess();
            break;
        }
        default:
            break;
    }
}

bool PresetBrowser::isInList (const juce::Component* component) const
{
    return component == &list || list.isParentOf (component);
}

// The global listener also reports clicks on components outside the browser, so the clicked
// component decides what happens. Clicks on the owner are left to its own controls, and those in
// another top-level window leave the browser open.
void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.eventComponent;
    if (menuOpen || clicked == nullptr)
        return;
    if (clicked == this || isParentOf (clicked) || clicked == &owner || owner.isParentOf (clicked))
        return;
    if (clicked->getTopLevelComponent() == getTopLevelComponent())
        close();
}

void PresetBrowser::updateHover (const juce::MouseEvent& e)
{
    if (! isInList (e.eventComponent))
        return;

    // Stays -1 over a heading, over empty space and after the mouse has left the list, which
    // clears the old highlight.
    auto now = -1;
    // The event's position is relative to the row or other child that received it, so it has to be
    // converted before the list can look up a row.
    const auto position = e.getEventRelativeTo (&list).getPosition();
    if (list.getLocalBounds().contains (position))
    {
        const auto row = list.getRowContainingPosition (position.x, position.y);
        if (isPresetRow (row))
            now = rows[(size_t) row].presetIndex;
    }
    if (now != hovered)
    {
        hovered = now;
        list.repaint();
    }
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e);
}

void PresetBrowser::mouseEnter (const juce::MouseEvent& e)
{
    updateHover (e);
}

void PresetBrowser::mouseExit (const juce::MouseEvent& e)
{
    updateHover (e);
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

int PresetBrowser::getNumRows()
{
    return (int) rows.size();
}

juce::MouseCursor PresetBrowser::getMouseCursorForRow (int row)
{
    return isPresetRow (row) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (isPresetRow (row))
    {
        const auto index = rows[(size_t) row].presetIndex;
        // The event's x is measured within the component it names, so that component's width is
        // the right one to compare with. In a row 300 wide, x = 269 loads the preset and x = 270
        // toggles the star.
        const auto rowWidth = e.eventComponent != nullptr ? e.eventComponent->getWidth() : list.getVisibleRowWidth();
        select (row);
        if (e.x < rowWidth - starHitWidth)
            presets.loadPreset (index);
        else
            presets.setFavourite (index, ! presets.isFavourite (index));
    }
    // The ListBox selects a clicked row by itself, headings included. This puts its selection back
    // on selectedRow after a click on a heading.
    showSelection();
    list.repaint();
}

void PresetBrowser::selectedRowsChanged (int lastRowSelected)
{
    // Screen readers select rows through the list; follow them unless they picked a heading.
    if (isPresetRow (lastRowSelected) && lastRowSelected != selectedRow)
    {
        select (lastRowSelected);
        list.repaint();
    }
}

juce::String PresetBrowser::getNameForRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& r = rows[(size_t) row];
    if (r.isHeader)
        return r.text;
    // Builds what a screen reader speaks, since the star and the loaded colour are only visual:
    // "Pad, favourite, loaded", for example.
    auto name = r.text;
    if (presets.isFavourite (r.presetIndex))
        name << ", favourite";
    if (r.presetIndex == presets.getCurrentIndex())
        name << ", loaded";
    return name;
}

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // A ListBox may ask for a row past the end of the data, which paints nothing. The unnamed
    // selection flag is ignored, because paintPreset() goes by selectedRow.
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto& r = rows[(size_t) row];
    if (r.isHeader)
        paintHeading (g, r, width, height);
    else
        paintPreset (g, row, width, height);
}

void PresetBrowser::paintHeading (juce::Graphics& g, const BrowserRow& row, int width, int height)
{
    const auto& t = theme();
    const auto w = (float) width, h = (float) height;
    const auto font = skinFont (11.5f, 2);
    const auto text = labelCase (row.text);
    g.setFont (font);
    g.setColour (t.textDim);
    drawSingleLine (g, text, { 12.0f, 0.0f, w - 24.0f, h - 5.0f }, juce::Justification::bottomLeft);

    // The text starts at 12, so 20 leaves a gap of 8 before the rule. A text 60 wide in a row 300
    // wide gives a rule from 80 to 288; when the text leaves no room, the rule is left out.
    const auto ruleStart = font.getStringWidthFloat (text) + 20.0f;
    const auto ruleEnd = w - 12.0f;
    if (ruleEnd > ruleStart)
    {
        g.setColour (t.textGhost.withAlpha (0.6f));
        g.fillRect (juce::Rectangle<float> (ruleStart, h - 5.0f - 0.4f * font.getHeight(), ruleEnd - ruleStart, 1.0f));
    }
}

void PresetBrowser::paintPreset (juce::Graphics& g, int rowNumber, int width, int height)
{
    const auto& t = theme();
    const auto w = (float) width, h = (float) height;
    const auto& row = rows[(size_t) rowNumber];
    const auto index = row.presetIndex;
    const juce::Rectangle<float> box (4.0f, 1.0f, juce::jmax (0.0f, w - 8.0f), juce::jmax (0.0f, h - 2.0f));
    const auto isHovered = index == hovered;

    // Compares row numbers, while the hover compares preset indices. Only one row of a favourite
    // is shown as selected, but both light up under the mouse.
    if (rowNumber == selectedRow)
    {
        g.setColour (t.focusAccent().withAlpha (t.skin == Skin::instrument ? 0.16f : 0.22f));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (t.focusAccent());
        g.fillRoundedRectangle ({ 4.0f, 5.0f, 3.0f, juce::jmax (0.0f, h - 10.0f) }, 1.5f);
    }
    else if (isHovered)
    {
        g.setColour (t.controlHover);
        g.fillRoundedRectangle (box, 5.0f);
    }

    auto rest = box;
    // In a row 300 wide the column runs from 276 to 296, inside the click zone that begins at 270.
    // Changing either width means checking it against starHitWidth.
    const auto starColumn = rest.removeFromRight (juce::jmin (juce::jmax (0.0f, w - 28.0f), 20.0f));
    juce::Path star;
    star.addStar ({}, 5, 3.4f, 7.2f);
    // The star's outer radius of 7.2 shrinks to 7, so its points touch a 14 x 14 square.
    const auto starCentre = starColumn.getCentre();
    // The star is built around the origin, so scaling has to come before the move; the other way
    // round would shift its centre too.
    star.applyTransform (juce::AffineTransform::scale (7.0f / 7.2f).translated (starCentre));
    if (presets.isFavourite (index))
    {
        g.setColour (t.focusAccent());
        g.fillPath (star);
    }
    else
    {
        g.setColour (isHovered ? t.textDim : t.textGhost);
        g.strokePath (star, juce::PathStrokeType (1.2f));
    }

    auto textRight = starColumn.getX();
    if (searchBox.getText().trim().isNotEmpty())
    {
        const auto label = PresetManager::getCategoryLabel (presets.getPresetEntry (index));
        const auto font = skinFont (11.5f, 0);
        // The extra 6 pixels separate the right-aligned label from the name. In a row 300 wide, a
        // label 70 wide takes 76, from 200 to 276, and leaves the name 14 to 200. The cap keeps
        // the strip from starting left of 14.
        const auto stripWidth = juce::jmin (font.getStringWidthFloat (label) + 6.0f, juce::jmax (0.0f, textRight - 14.0f));
        g.setFont (font);
        g.setColour (t.textFaint);
        drawSingleLine (g, label, { textRight - stripWidth, 1.0f, stripWidth, h - 2.0f }, juce::Justification::centredRight);
        textRight -= stripWidth;
    }

    const auto loaded = index == presets.getCurrentIndex();
    g.setFont (skinFont (13.5f, loaded ? 2 : 0));
    g.setColour (loaded ? t.focusAccent() : t.text);
    drawFittedText (g, row.text, { 14.0f, 1.0f, juce::jmax (0.0f, textRight - 14.0f), h - 2.0f }, juce::Justification::centredLeft, 1, 1.0f);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto& t = theme();
    const auto instrument = t.skin == Skin::instrument;
    // The inset leaves a narrow margin for the shadow, which is drawn first so that the panel's
    // fill goes over it.
    const auto panel = getLocalBounds().toFloat().reduced (2.0f);
    const auto corner = instrument ? 4.0f : 12.0f;

    juce::Path outline;
    outline.addRoundedRectangle (panel, corner);
    juce::DropShadow (juce::Colours::black.withAlpha (0.35f), 10, { 0, 3 }).drawForPath (g, outline);

    g.setColour (instrument ? t.panel : t.panelRaised);
    g.fillPath (outline);
    g.setColour (instrument ? t.text : t.outline);
    g.drawRoundedRectangle (panel.reduced (0.5f), corner, instrument ? 1.5f : 1.0f);
}

void PresetBrowser::resized()
{
    auto inner = getLocalBounds().reduced (10);
    searchBox.setBounds (inner.removeFromTop (juce::jmin (inner.getHeight(), 32)));
    inner.removeFromTop (juce::jmin (inner.getHeight(), 8));
    // The keys take their strip before the list gets the remainder, so a short browser shrinks the
    // list first. At a height of 400 the inner area is 380, and the list gets 380 - 32 - 8 - 28 -
    // 8 = 304.
    auto keys = inner.removeFromBottom (juce::jmin (inner.getHeight(), 28));
    inner.removeFromBottom (juce::jmin (inner.getHeight(), 8));
    list.setBounds (inner);
    // The owner sizes the browser after building it, and the list scrolled while it had no height
    // shows the selection in its top row. Only now can it open at its top with the selection in view.
    list.setVerticalPosition (0.0);
    if (selectedRow >= 0)
        list.scrollToEnsureRowIsOnscreen (selectedRow);

    // The 24 stands for four gaps of 6 between five keys. A strip 300 wide gives keys of 55, which
    // with the gaps fill 299 and leave one pixel at the right.
    const auto keyWidth = juce::jmax (0, (keys.getWidth() - 24) / 5);
    for (auto* key : { &defaultKey, &initKey, &revertKey, &saveKey, &moreKey })
    {
        key->setBounds (keys.removeFromLeft (keyWidth));
        keys.removeFromLeft (6);
    }
}

std::unique_ptr<juce::AccessibilityHandler> PresetBrowser::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}
} // namespace velor
