#pragma once

#include "KnobView.h"
#include "WheelRules.h"
#include "framework/editor/base/Animation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace velor
{
/** The framework's rotary control for one parameter: drag, fine drag, wheel, keys, reset, inline
    text entry, a context menu with copy and paste, the layout of each skin and an accessible value.
    Each skin's painter draws it from a KnobView. Message thread only. */
class Knob : public juce::Component
{
public:
    /** Where the value arc starts: the start of the travel, or the top centre for bipolar values. */
    enum class Style
    {
        fromMinimum = 0,
        fromCentre = 1
    };

    Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undo, const juce::String& label, Style style);
    ~Knob() override;

    /** Called after every value change made through the knob. */
    std::function<void()> onUserChange;
    /** Maps a proposed normalised value (and the current one) to the value actually set. */
    std::function<float (float proposed, float current)> constrainValue;
    /** Replaces the parameter's text in the value display when it returns non-empty text. */
    std::function<juce::String()> valueText;
    /** The reset value in parameter units; the parameter's default when unset. */
    std::function<float()> defaultValue;
    /** The wheel step rule; without one the wheel moves by a fixed normalised step. */
    wheel::Rule wheelFunction;

    /** Sets a normalised value; outside a gesture each call is one undo step. */
    void setValue (float normalised, bool partOfGesture);
    void resetToDefault();
    void showMenu();
    /** The context menu as showMenu presents it. */
    juce::PopupMenu createMenu();
    void showTextEntry();
    bool isTextEntryOpen() const noexcept { return textEntry != nullptr; }
    /** Parses typed text through the parameter; false when it was refused. */
    bool setValueFromText (const juce::String& text);

    /** Places the knob in a column of its parent: the dial and the label keep to the column, and
        the knob reaches beyond it on both sides as far as its value field needs. */
    void setBoundsInColumn (juce::Rectangle<int> column);
    /** The width of the value field that shows the longest text the parameter can show whole;
        0 where the skin draws the value without a field. */
    int getValueFieldWidth() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    bool hitTest (int x, int y) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        std::function<void (const juce::MouseEvent&)> onMouseDown;
        bool registered = false;

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (onMouseDown)
                onMouseDown (e);
        }
    };

    class ValueInterface;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void parameterChanged (float newValue);
    bool advanceFollowers (double dt);
    void updateLayout();
    void closeTextEntry();
    void closeTextEntryNow();
    void endDrag();
    juce::String currentText() const;

    /** What the skin's painter draws this frame. */
    KnobView describe() const;

    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;
    juce::String label;
    Style style;
    float value = 0.0f;
    Follower displayed, hover, dragLight;
    Animation animation;
    bool dragArmed = false, dragging = false;
    juce::Point<int> dragStart;
    bool fine = false;
    float dragAnchor = 0.0f;
    juce::Rectangle<float> dialArea;
    juce::Rectangle<int> labelArea, valueArea;
    /** The width of the column the dial and the label keep to; 0 for the whole knob. */
    int columnWidth = 0;
    std::unique_ptr<juce::TextEditor> textEntry;
    OutsideClickWatcher outsideClickWatcher;
    float wheelStep = 0.04f;
    float wheelRemainder = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace velor
