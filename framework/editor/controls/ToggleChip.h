#pragma once

#include "framework/editor/base/Animation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace velor
{
/** A rounded on/off chip with a label and an optional icon, bound to a boolean parameter or
    driven by its owner. Message thread only. */
class ToggleChip : public juce::Component
{
public:
    /** With a parameter the chip follows it and toggles it as one undoable gesture. */
    ToggleChip (const juce::String& text, juce::RangedAudioParameter* parameter, juce::UndoManager* undo);

    /** Called after every user toggle with the new state. */
    std::function<void (bool)> onToggle;
    /** When set, an Alt-click calls it instead of toggling. */
    std::function<void()> onAltClick;

    bool isOn() const noexcept { return on; }
    /** Sets the state from the owner; the change animates. */
    void setOn (bool shouldBeOn);
    /** Sets the state from the owner at once, without the animation. */
    void snapOn (bool shouldBeOn);
    const juce::String& getText() const noexcept { return text; }
    void setText (const juce::String& newText);
    /** The "on" colour becomes the alert red instead of the accent. */
    void setUseAlertColour (bool shouldUseAlert);
    void setIcon (juce::Path iconPath);

    void toggle();

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paintPill (juce::Graphics&, juce::Colour onColour);
    void paintKey (juce::Graphics&, juce::Colour onColour);

    juce::String text;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false;
    bool useAlertColour = false;
    bool hasIcon = false;
    juce::Path icon;
    Follower hover { 0.0f, 0.0f, 80.0f };
    Follower onAmount { 0.0f, 0.0f, 70.0f };
    Animation animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleChip)
};
} // namespace velor
