/*
 * Stores a control's help text on the component itself and finds it again by walking up the parent
 * chain.
 */
#include "HelpText.h"

namespace velor
{
void setHelp (juce::Component& component, const juce::String& help)
{
    component.getProperties().set (helpProperty, help);
    component.setDescription (help);
}

juce::String findHelp (const juce::Component* component)
{
    // The property's presence decides, not its content: an empty help text on a child still hides
    // its parent's.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (const auto* help = c->getProperties().getVarPointer (helpProperty))
            return help->toString();
    return {};
}
} // namespace velor
