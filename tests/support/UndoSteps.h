#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace velor::test
{
/** How many steps the undo history holds: undoes them all, counting, then redoes them all, so the
    state and the history end where they started. */
inline int countUndoSteps (juce::UndoManager& undo)
{
    int steps = 0;
    while (undo.undo())
        ++steps;
    while (undo.redo())
        ;
    return steps;
}
} // namespace velor::test
