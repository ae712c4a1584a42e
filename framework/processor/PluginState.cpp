#include "PluginState.h"

#include "BoundedXml.h"

#include <cmath>

namespace velor
{
void PluginState::write (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

juce::ValueTree PluginState::read (const void* data, int sizeInBytes, const juce::Identifier& type)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    // The length must be non-zero and below 2^31; a length beyond the data reads what is there.
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length == 0 || length >= 0x80000000u)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    const auto textLength = juce::jmin (sizeInBytes - 8, (int) length);

    // Everything this plug-in writes is UTF-8. Other bytes would make JUCE's string and XML code
    // step past the end of the text while decoding a multi-byte character.
    if (! juce::CharPointer_UTF8::isValidString (text, textLength))
        return {};

    const auto xml = BoundedXml::parse (juce::String::fromUTF8 (text, textLength));
    if (xml == nullptr || ! xml->hasTagName (type.toString()))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

void PluginState::fillMissingParameters (juce::ValueTree& state, juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        auto child = state.getChildWithProperty ("id", ranged->paramID);

        if (! child.isValid())
        {
            child = juce::ValueTree ("PARAM");
            child.setProperty ("id", ranged->paramID, nullptr);
            child.setProperty ("value", defaultValue, nullptr);
            state.appendChild (child, nullptr);
        }
        else if (const auto value = (double) child.getProperty ("value", defaultValue); ! std::isfinite (value))
        {
            // A damaged value would reach the audio thread as NaN or infinity.
            child.setProperty ("value", defaultValue, nullptr);
        }
        else
        {
            // A value out of range or between a stepped parameter's steps is kept as the value the
            // parameter takes, so that the state saved next holds what the parameter holds.
            const auto legal = (double) ranged->convertFrom0to1 (ranged->convertTo0to1 ((float) value));
            const auto& range = ranged->getNormalisableRange();
            if (std::abs (legal - value) > 1.0e-6 * (double) (range.end - range.start))
                child.setProperty ("value", legal, nullptr);
        }
    }
}

juce::ValueTree PluginState::takeChild (juce::ValueTree& state, const juce::Identifier& type)
{
    auto first = state.getChildWithName (type);

    for (auto child = first; child.isValid(); child = state.getChildWithName (type))
        state.removeChild (child, nullptr);

    return first;
}
} // namespace velor
