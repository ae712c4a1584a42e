/*
 * Calls the stored function on each read, or returns an empty string without one.
 */
#include "TextValue.h"

namespace quarn
{
TextValue::TextValue (std::function<juce::String()> textFunction)
    : text (std::move (textFunction))
{
}

juce::String TextValue::getCurrentValueAsString() const
{
    return text ? text() : juce::String();
}
} // namespace quarn
