#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace fervo
{
/** An invisible stand-in for one thing drawn on the band display (a band's card or a crossover's
    handle), so that keyboard and screen-reader users can reach it: it takes the keyboard focus,
    names itself and tells its value, while the mouse goes straight through to the display.
    Message thread only. */
class ScreenFocusItem : public juce::Component
{
public:
    ScreenFocusItem (juce::AccessibilityRole role, const juce::String& title);

    /** Return and the accessible press. */
    std::function<void()> onPress;
    /** Any other key; answers whether it was used. */
    std::function<bool (const juce::KeyPress&)> onKey;
    /** The value a screen reader reads. */
    std::function<juce::String()> valueText;

    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void repaintDisplay();

    juce::AccessibilityRole role;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScreenFocusItem)
};
} // namespace fervo
