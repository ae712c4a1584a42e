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

/** The state property that holds the finish, as the integer value of Finish. */
inline constexpr const char* finishProperty = "quarnFinish";

/** "quarnFinish" read with default Purple. */
Finish readFinish (const juce::ValueTree& state);

/** Adds the "Colour" submenu (Purple, Black) with `current` ticked; choosing one calls `choose`,
    which stores it. */
void addFinishMenu (juce::PopupMenu& menu, Finish current, std::function<void (Finish)> choose);

/** The 14 colours of a finish: grain, highlight ink, body gradient, screw head and well. */
const std::array<juce::Colour, 14>& finishPalette (Finish finish);
} // namespace quarn
