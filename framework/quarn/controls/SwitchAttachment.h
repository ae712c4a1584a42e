#pragma once

#include "SegmentSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quarn
{
/** Binds a segment switch to a boolean-like parameter: a value of 0.5 or more selects segment 1
    (a one-segment switch: on), and every user change writes 1 or 0 as one complete gesture, even
    when the value stays the same. Only the first two segments are reachable. Message thread only;
    the switch must outlive the attachment. */
class SwitchAttachment
{
public:
    SwitchAttachment (SegmentSwitch& switchToControl, juce::RangedAudioParameter& parameter, juce::UndoManager* undo);
    ~SwitchAttachment();

private:
    void parameterChanged (float value);
    void switchChanged (int index);

    SegmentSwitch& segmentSwitch;
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (SwitchAttachment)
};
} // namespace quarn
