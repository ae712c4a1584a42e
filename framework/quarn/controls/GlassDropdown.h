#pragma once

#include "framework/quarn/base/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarn
{
/** The kit's choice control: a recessed glass well showing the current choice in upper case with
    a chevron. A click or Return opens the menu of choices, the arrow keys step through them. It
    knows nothing of parameters: everything it shows and does goes through its function members,
    which its owner (usually a ChoiceAttachment) fills. Message thread only. */
class GlassDropdown : public juce::Component
{
public:
    GlassDropdown();

    /** The current choice's text. */
    std::function<juce::String()> getText;
    /** Fills the menu that showMenu() presents. */
    std::function<void (juce::PopupMenu&)> buildMenu;
    /** The finish of the well; Purple when unset. */
    std::function<Finish()> finishSource;
    /** The selected choice's index. */
    std::function<int()> getIndex;
    /** The number of choices. */
    std::function<int()> getCount;
    /** Selects a choice by index. */
    std::function<void (int)> onSelect;

    /** Opens the menu asynchronously, attached to the dropdown and at least as wide; does nothing
        while disabled or without buildMenu. */
    void showMenu();

    /** A choice text as the well shows it: a leading number and, after a space, its unit. */
    struct Readout
    {
        juce::String number, unit;
    };
    /** "2.5 ms" has the number "2.5" and the unit "ms"; "4x" or "Soft Clip" are all number. */
    static Readout splitReadout (const juce::String& text);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void step (int delta);
    juce::String currentText() const;

    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassDropdown)
};
} // namespace quarn
