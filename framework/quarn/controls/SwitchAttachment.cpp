/*
 * Couples both directions without a loop: parameter changes go through setSelected(), which never
 * calls back, while user changes arrive through onChange and are written to the parameter.
 */
#include "SwitchAttachment.h"

namespace quarn
{
SwitchAttachment::SwitchAttachment (SegmentSwitch& switchToControl, juce::RangedAudioParameter& parameterToControl, juce::UndoManager* undo)
    : segmentSwitch (switchToControl)
    , parameter (parameterToControl)
    , attachment (
          parameter,
          [this] (float value)
          { parameterChanged (value); },
          undo)
{
    segmentSwitch.onChange = [this] (int index)
    { switchChanged (index); };
    attachment.sendInitialUpdate();
}

SwitchAttachment::~SwitchAttachment()
{
    // The callback captures this object, and the switch lives on after it.
    segmentSwitch.onChange = nullptr;
}

void SwitchAttachment::parameterChanged (float value)
{
    const auto oneSegment = segmentSwitch.getSegments().size() == 1;
    // A value of 0.7 gives segment 1 of a pair or 0 (on) for one segment; 0.2 gives 0 or -1.
    segmentSwitch.setSelected ((value >= 0.5f ? 1 : 0) - (oneSegment ? 1 : 0));
}

void SwitchAttachment::switchChanged (int index)
{
    const auto oneSegment = segmentSwitch.getSegments().size() == 1;
    const auto on = oneSegment ? index == 0 : index == 1;
    // The attachment's own setters skip an unchanged value; a repeated choice is still a gesture.
    attachment.beginGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (on ? 1.0f : 0.0f));
    attachment.endGesture();
}
} // namespace quarn
