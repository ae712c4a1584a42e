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
    dropdownToBind.onSelect = [this] (int index)
    { attachment.setValueAsCompleteGesture ((float) index); };
    dropdownToBind.buildMenu = [&p, undo, safe = dropdown] (juce::PopupMenu& menu)
    {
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

ChoiceAttachment::~ChoiceAttachment()
{
    // The dropdown may outlive this attachment; its select function calls into it.
    if (dropdown != nullptr)
    {
        dropdown->getText = nullptr;
        dropdown->getIndex = nullptr;
        dropdown->getCount = nullptr;
        dropdown->onSelect = nullptr;
        dropdown->buildMenu = nullptr;
    }
}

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
