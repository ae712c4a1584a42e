#pragma once

#include "GlassDropdown.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quarn
{
/** Binds a GlassDropdown to a choice parameter: fills the dropdown's functions, writes every
    selection as one complete gesture recorded by the undo manager, and keeps the dropdown's help
    text in step with the selected choice. Neither the dropdown nor the parameter is owned; the
    dropdown may go first. Destroying the attachment detaches it from the parameter; the dropdown
    then selects nothing and opens no menu until it is bound again. Message thread only. */
class ChoiceAttachment
{
public:
    /** `helps` holds one help text per choice, in choice order; it may be shorter than the choice
        list or empty, and a choice without one keeps the help shown before it. */
    ChoiceAttachment (GlassDropdown& dropdown, juce::AudioParameterChoice& parameter, juce::UndoManager* undo, juce::StringArray helps);
    ~ChoiceAttachment();

private:
    void valueChanged (float value);

    juce::Component::SafePointer<GlassDropdown> dropdown;
    juce::AudioParameterChoice& parameter;
    juce::StringArray helps;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceAttachment)
};
} // namespace quarn
