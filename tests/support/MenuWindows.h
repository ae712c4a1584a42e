#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velor::test
{
/** The window of the pop-up menu that is open on the desktop, or nullptr; JUCE names its menu
    windows "menu". */
inline juce::Component* findOpenMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* component = desktop.getComponent (i); component != nullptr && component->getName() == "menu" && component->isVisible())
            return component;
    return nullptr;
}
} // namespace velor::test
