#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarn
{
/** Exposes a control to screen readers with one role, press as its only action, and the state
    the optional state function reports. The one press handler of the editor side: the framework's
    buttons and chips and the kit's controls all use it. Message thread only. */
class PressHandler : public juce::AccessibilityHandler
{
public:
    PressHandler (juce::Component& component,
                  juce::AccessibilityRole role,
                  std::function<void()> press,
                  std::function<juce::AccessibleState()> state = {});

    /** The same, with further interfaces such as a read-only value text. */
    PressHandler (juce::Component& component,
                  juce::AccessibilityRole role,
                  std::function<void()> press,
                  std::function<juce::AccessibleState()> state,
                  Interfaces extraInterfaces);

    juce::AccessibleState getCurrentState() const override;

private:
    std::function<juce::AccessibleState()> stateFunction;
};
} // namespace quarn
