/*
 * Gives velor code access to quarn's press handler through the plain JUCE handler type, and
 * attaches help text to controls.
 */
#include "PressHandler.h"

#include "framework/quarn/base/PressHandler.h"

namespace velor
{
// The caller owns the result. Both callbacks are moved into the handler, so whatever they capture
// must stay valid for as long as the handler may call them.
std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component,
                                                          juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state)
{
    return std::make_unique<quarn::PressHandler> (component, role, std::move (press), std::move (state));
}

void setHelp (juce::Component& component, const juce::String& help)
{
    component.getProperties().set ("velorHelp", help);
    component.setDescription (help);
}
} // namespace velor
