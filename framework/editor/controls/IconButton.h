#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velor
{
/** A square push button showing a stroked icon designed in a 24 x 24 box. Message thread only. */
class IconButton : public juce::Component
{
public:
    IconButton (juce::Path icon, const juce::String& help);

    std::function<void()> onClick;

    /** An inactive button is dimmed and ignores clicks and Return. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void click();

    juce::Path icon;
    bool hovered = false, pressed = false, active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace velor
