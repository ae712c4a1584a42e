#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarn
{
/** A read-only accessible value whose text comes from a function. */
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit TextValue (std::function<juce::String()> textFunction);

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override;
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};
} // namespace quarn
