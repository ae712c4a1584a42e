#include "UndoGestureRecorder.h"

namespace velor
{
UndoGestureRecorder::UndoGestureRecorder (juce::AudioProcessorValueTreeState& parametersToRecord)
    : parameters (parametersToRecord)
{
}

void UndoGestureRecorder::gestureBegan (int parameterIndex)
{
    // Gestures that overlap in time form one undo step; a begin without an end starts afresh.
    if (gesturesInProgress.empty() || gesturesInProgress.count (parameterIndex) > 0)
    {
        gesturesInProgress.clear();
        if (parameters.undoManager != nullptr)
            parameters.undoManager->beginNewTransaction();
    }

    gesturesInProgress.insert (parameterIndex);
}

void UndoGestureRecorder::gestureEnded (int parameterIndex)
{
    gesturesInProgress.erase (parameterIndex);
}

void UndoGestureRecorder::parameterChanged (int parameterIndex)
{
    if (gesturesInProgress.count (parameterIndex) > 0)
        recordInUndoHistory (parameterIndex);
}

void UndoGestureRecorder::recordInUndoHistory (int parameterIndex)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters.processor.getParameters()[parameterIndex]);
    if (parameter == nullptr)
        return;

    // The tree would otherwise catch up on its next timer sync, in whatever transaction is
    // current by then. The value is the one the parameter tree itself holds, so writing it back
    // does not set the parameter again.
    auto child = parameters.state.getChildWithProperty ("id", parameter->paramID);
    if (child.isValid())
        child.setProperty ("value", parameters.getRawParameterValue (parameter->paramID)->load(), parameters.undoManager);
}
} // namespace velor
