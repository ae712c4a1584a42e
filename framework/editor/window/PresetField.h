#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velor
{
/** The header's preset name box: the current preset's name, shortened with "..." when too wide,
    an accent "*" while the settings differ from the preset, and a down chevron; a press anywhere
    on it calls onClick. Message thread only. */
class PresetField : public juce::Component
{
public:
    PresetField();

    std::function<void()> onClick;

    /** Shows a preset name and its edited marker; repaints only when either changed. */
    void show (const juce::String& name, bool isEdited);
    const juce::String& getText() const noexcept { return text; }
    bool isEdited() const noexcept { return edited; }

    /** The name as it fits into `width` pixels of `font`: characters come off its end until the
        rest plus "..." fits, keeping at least one. */
    static juce::String fitName (const juce::String& name, const juce::Font& font, float width);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String text;
    bool edited = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetField)
};
} // namespace velor
