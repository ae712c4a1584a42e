#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace quarn
{
/** The widget kit's surface finish, stored as the integer property "quarnFinish" of a state
    tree; a missing property means Purple. */
enum class Finish
{
    Black = 0,
    Purple = 1
};

/** "quarnFinish" read with default Purple. */
Finish readFinish (const juce::ValueTree& state);

/** Adds the "Colour" submenu (Purple, Black) that writes "quarnFinish" to `state`, without undo,
    and then calls onChange. */
void addFinishMenu (juce::PopupMenu& menu, juce::ValueTree state, std::function<void()> onChange);

/** The 14 colours of a finish: grain, highlight ink, body gradient, screw head and well. */
const std::array<juce::Colour, 14>& finishPalette (Finish finish);
} // namespace quarn
