/*
 * Connects a control's press and state callbacks to JUCE's accessibility handler. The handler
 * keeps both functions, so whatever they capture must stay valid for as long as it exists.
 */
#include "PressHandler.h"

namespace quarn
{
PressHandler::PressHandler (juce::Component& owner,
                            juce::AccessibilityRole accessibilityRole,
                            std::function<void()> press,
                            std::function<juce::AccessibleState()> state)
    : juce::AccessibilityHandler (owner, accessibilityRole, juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)))
    , stateFunction (std::move (state))
{
}

PressHandler::PressHandler (juce::Component& owner,
                            juce::AccessibilityRole accessibilityRole,
                            std::function<void()> press,
                            std::function<juce::AccessibleState()> state,
                            Interfaces extraInterfaces)
    : juce::AccessibilityHandler (owner, accessibilityRole, juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (press)), std::move (extraInterfaces))
    , stateFunction (std::move (state))
{
}

// The function's answer replaces the default state instead of adding to it, so it must report
// focus and similar flags itself. Without a function the base class decides.
juce::AccessibleState PressHandler::getCurrentState() const
{
    return stateFunction ? stateFunction() : juce::AccessibilityHandler::getCurrentState();
}
} // namespace quarn
