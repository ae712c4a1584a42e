#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A control's one-line help: the footer shows it while the mouse is over the control and screen
    readers read it as the control's description. Message thread only. */
namespace velor
{
/** The component property that carries a control's help text. */
inline constexpr const char* helpProperty = "velorHelp";

/** Gives a control its help: the property and the accessible description together. */
void setHelp (juce::Component& component, const juce::String& help);

/** The help of `component` or, failing that, of its nearest parent that carries one; empty when
    none does. */
juce::String findHelp (const juce::Component* component);
} // namespace velor
