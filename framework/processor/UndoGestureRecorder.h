#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

namespace velor
{
/** Turns parameter change gestures into undo steps: a gesture that begins while no other is in
    progress starts a new transaction, gestures that overlap in time share one, and a value that
    changes during a gesture is written into the parameter tree at once, inside that transaction.

    Message thread only: the processor's listener passes on only the callbacks that arrive there. */
class UndoGestureRecorder
{
public:
    /** Records into the parameter tree's undo manager. */
    explicit UndoGestureRecorder (juce::AudioProcessorValueTreeState& parameters);

    void gestureBegan (int parameterIndex);
    void gestureEnded (int parameterIndex);
    void parameterChanged (int parameterIndex);

private:
    void recordInUndoHistory (int parameterIndex);

    juce::AudioProcessorValueTreeState& parameters;
    /** Parameters whose change gesture is in progress. */
    std::set<int> gesturesInProgress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoGestureRecorder)
};
} // namespace velor
