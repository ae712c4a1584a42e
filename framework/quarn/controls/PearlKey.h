#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarn
{
/** A small square keycap with a pearl face and a dark icon (designed in a 24 x 24 box). A push
    button, or a latching key drawn pressed in while its owner's isOn answers true; the key keeps
    no state of its own, so its owner repaints it when that state changes elsewhere. It acts on
    press, not on release. Message thread only. */
class PearlKey : public juce::Component
{
public:
    PearlKey (juce::Path icon, const juce::String& name);

    /** Called on every press: mouse-down, Return or the accessible press. */
    std::function<void()> onClick;
    /** The lit (pressed-in) state; empty for a plain push button. */
    std::function<bool()> isOn;

    void paint (juce::Graphics&) override;
    void enablementChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void paintKey (juce::Graphics& g, bool hovered);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void press();

    juce::Path icon;
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PearlKey)
};
} // namespace quarn
