#include "ChoiceAttachment.h"

#include "framework/editor/base/HelpText.h"

namespace quarn
{
namespace
{
constexpr int maximumTitleLength = 32;

/** Writes the choice even when it is already selected, so that choosing it again in the menu is
    still a gesture the host and the undo history see. */
void selectAsCompleteGesture (juce::AudioParameterChoice& parameter, juce::UndoManager* undo, int index)
{
    if (undo != nullptr)
        undo->beginNewTransaction();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) index));
    parameter.endChangeGesture();
}
} // namespace

ChoiceAttachment::ChoiceAttachment (GlassDropdown& dropdownToBind, juce::AudioParameterChoice& choiceParameter, juce::UndoManager* undo, juce::StringArray helpTexts)
    : dropdown (&dropdownToBind)
    , parameter (choiceParameter)
    , helps (std::move (helpTexts))
    , attachment (
          parameter,
          [this] (float value)
          { valueChanged (value); },
          undo)
{
    auto& p = parameter;
    dropdownToBind.getText = [&p]
    { return p.getCurrentChoiceName(); };
    dropdownToBind.getIndex = [&p]
    { return p.getIndex(); };
    dropdownToBind.getCount = [&p]
    { return p.choices.size(); };
    // The dropdown may outlive this attachment, or be bound again by a new one before this one
    // goes: its functions check the token instead of being cleared here.
    const std::weak_ptr<bool> token = alive;
    dropdownToBind.onSelect = [this, token] (int index)
    {
        if (! token.expired())
            attachment.setValueAsCompleteGesture ((float) index);
    };
    dropdownToBind.buildMenu = [&p, undo, token, safe = dropdown] (juce::PopupMenu& menu)
    {
        if (token.expired())
            return;
        const auto current = p.getIndex();
        for (int i = 0; i < p.choices.size(); ++i)
        {
            menu.addItem (p.choices[i], true, i == current, [&p, undo, safe, i]
                          {
                if (safe != nullptr)
                    selectAsCompleteGesture (p, undo, i); });
        }
    };
    dropdownToBind.setTitle (parameter.getName (maximumTitleLength));
    attachment.sendInitialUpdate();
}

ChoiceAttachment::~ChoiceAttachment() = default;

void ChoiceAttachment::valueChanged (float value)
{
    if (dropdown == nullptr)
        return;
    dropdown->repaint();
    const auto index = juce::roundToInt (value);
    if (juce::isPositiveAndBelow (index, helps.size()))
        velor::setHelp (*dropdown, helps[index]);
}
} // namespace quarn
