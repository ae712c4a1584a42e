#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace velor
{
/** The accessibility handler of the framework's buttons: one role, press as the only action, and
    the state the optional state function reports. */
std::unique_ptr<juce::AccessibilityHandler> pressHandler (juce::Component& component,
                                                          juce::AccessibilityRole role,
                                                          std::function<void()> press,
                                                          std::function<juce::AccessibleState()> state = {});

/** Gives a control its one-line help: the footer shows it on hover and screen readers read it. */
void setHelp (juce::Component& component, const juce::String& help);
} // namespace velor
