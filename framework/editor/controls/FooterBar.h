#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace velor
{
/** The window's bottom line: on the left the help text of the control under the mouse (or a
    standing hint about the knobs), on the right a row of chips. Message thread only. */
class FooterBar : public juce::Component
{
public:
    /** Listens to the mouse events of `watched` and all its descendants. */
    explicit FooterBar (juce::Component& watched);
    ~FooterBar() override;

    /** Appends a chip to the right-hand row, laid out right to left in the order added. */
    void addChip (juce::Component& component, int width);

    const juce::String& getHelpText() const noexcept { return helpText; }

    static constexpr const char* standingHint = "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset";
    static constexpr const char* shortHint = "Shift = fine, double-click = type, Ctrl-click = reset";

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    struct Chip
    {
        juce::Component* component;
        int width;
    };

    void showHelpFor (juce::Component* component);

    juce::Component& watched;
    std::vector<Chip> chips;
    juce::String helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};
} // namespace velor
