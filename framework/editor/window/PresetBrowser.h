#pragma once

#include "framework/processor/VelorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace velor
{
/** The drop-down panel the header opens below itself: a search box, the presets grouped under
    their categories with a favourite star on each row, and the Default, Init, Revert, Save... and
    More... keys. A view over the processor's preset manager, which does every load, save, rename,
    delete, favourite and default operation. It asks its owner to close it on Escape, after Enter,
    on a click elsewhere in the window and through its keys; every request may destroy it, so it
    touches nothing of itself after asking. Message thread only. */
class PresetBrowser : public juce::Component, public juce::ChangeListener, public juce::ListBoxModel
{
public:
    /** Rescans the library and selects the loaded preset. Clicks on `owner` (the header that opened
        the browser) never close it. */
    PresetBrowser (VelorProcessor& processor, juce::Component& owner);
    ~PresetBrowser() override;

    /** Asks the owner to destroy the browser. */
    std::function<void()> onClose;
    /** Asks the owner to prompt for a name and save the current settings. */
    std::function<void()> onSave;
    /** Asks the owner to prompt for a new name of the user preset at presetIndex. */
    std::function<void (int presetIndex)> onRename;

    /** The search field: a one-line text editor whose navigation keys steer the list. */
    class SearchBox : public juce::TextEditor
    {
    public:
        SearchBox();

        /** Up/Down (one step) and Page Up/Page Down (eight steps), negative upwards. */
        std::function<void (int step)> onArrow;
        std::function<void()> onEnter;
        std::function<void()> onEscape;

        /** Return, Escape and the four navigation keys are always consumed, set or not. */
        bool keyPressed (const juce::KeyPress&) override;
    };

    /** One of the footer keys: a rounded key with a centred text that acts on release. */
    class Key : public juce::Component
    {
    public:
        Key (const juce::String& text, const juce::String& help);

        std::function<void()> onClick;

        /** An inactive key is drawn ghosted and ignores clicks and keys. */
        void setActive (bool shouldBeActive);
        bool isActive() const noexcept { return active; }
        const juce::String& getText() const noexcept { return text; }

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override { repaint(); }
        void focusLost (FocusChangeType) override { repaint(); }

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        void click();

        juce::String text;
        bool hovered = false;
        bool active = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Key)
    };

    SearchBox& getSearchBox() noexcept { return searchBox; }

    /** Rebuilds the rows for the search text, keeps the selection where it can (else the loaded
        preset, else the first preset) and refreshes the Revert key. */
    void rebuild();
    /** Makes the Revert key follow edits that send no message (parameter edits, automation, a
        host's state restore); the header calls it on its refresh timer. */
    void refreshEditedState();
    /** Moves the selection `step` presets down (up when negative), skipping headings and stopping
        at both ends. */
    void moveSelection (int step);
    /** Opens the actions menu for the loaded preset below the More... key. */
    void showActionsMenu();

    /** The actions menu for the loaded preset, with only the items that apply to it. */
    juce::PopupMenu createActionsMenu();
    /** What the actions menu calls with the chosen item id. It acts on the preset loaded now, even
        if another is loaded before the menu answers, and does nothing once the browser is gone. */
    std::function<void (int)> createMenuCallback();

    const std::vector<BrowserRow>& getRows() const noexcept { return rows; }
    /** The preset index of the selected row, -1 for none. */
    int getSelectedPreset() const noexcept { return selected; }
    /** The selected row itself: a favourite is listed twice, and only one of its rows is selected. */
    int getSelectedRow() const noexcept { return selectedRow; }
    /** The preset index of the row under the mouse, -1 for none. */
    int getHoveredPreset() const noexcept { return hovered; }
    bool isMenuOpen() const noexcept { return menuOpen; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::String getNameForRow (int row) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Asks the owner to close; `this` may be gone when it returns. */
    void close();
    void handleMenuResult (int result, int presetIndex);
    bool isPresetRow (int row) const;
    /** The row of presetIndex: `preferredRow` when it lists that preset, else its first row. */
    int findRow (int presetIndex, int preferredRow = -1) const;
    void select (int row);
    /** Mirrors the selection into the list (for screen readers) and scrolls it into view. */
    void showSelection();
    void updateHover (const juce::MouseEvent&);
    bool isInList (const juce::Component* component) const;
    void paintHeading (juce::Graphics&, const BrowserRow&, int width, int height);
    void paintPreset (juce::Graphics&, int row, int width, int height);

    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);
    PresetManager& presets;
    juce::Component& owner;
    std::vector<BrowserRow> rows;
    int selected = -1;
    int selectedRow = -1;
    int hovered = -1;
    bool menuOpen = false;
    SearchBox searchBox;
    juce::ListBox list;
    Key defaultKey, initKey, revertKey, saveKey, moreKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace velor
