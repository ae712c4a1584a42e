/*
 * Keeps the wanted settings on one reference processor and copies them from there to the processor
 * that renders. Construction resets the reference to defaults; presets and single values then
 * change it in the order they are applied. Text is checked before it touches a parameter, so a
 * value that cannot be read changes nothing. The listings and the summary of changes read the same
 * reference, and so show its present state.
 */
#include "ParameterSettings.h"

#include "NameSuggestions.h"
#include "framework/processor/Snapshot.h"

namespace velor::render
{
namespace
{
/** Parameters that differ from their default by less than this count as unchanged. */
constexpr float unchangedTolerance = 1.0e-6f;

// Accepts one optional sign and one optional decimal point or comma before the first digit, so
// "-.5" and "12 dB" pass while "+-3" and "loud" do not. What follows the digit is not examined.
bool startsWithNumber (const juce::String& text)
{
    auto p = text.trim().getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.' || *p == ',')
        ++p;
    return juce::CharacterFunctions::isDigit (*p);
}

bool isAwayFromDefault (const juce::RangedAudioParameter& parameter)
{
    // The default takes the same trip through the range as a set value, including snapping to
    // steps. In a range of 0 to 10 with step 1, a default of 0.52 means 5.2, snaps to 5 and is
    // compared as 0.5; compared raw, an untouched parameter could count as changed.
    const auto defaultValue = parameter.convertTo0to1 (parameter.convertFrom0to1 (parameter.getDefaultValue()));
    return std::abs (parameter.getValue() - defaultValue) > unchangedTolerance;
}
} // namespace

ParameterSettings::ParameterSettings (VelorProcessor& processor)
    : reference (processor)
{
    // Renders start from the parameters' defaults, whatever default preset the user keeps.
    resetToDefaults (reference.parameters);
}

juce::RangedAudioParameter* ParameterSettings::find (const juce::String& id) const
{
    for (auto* parameter : getSettingParameters (reference))
        if (parameter->paramID == id)
            return parameter;
    return nullptr;
}

juce::AudioProcessorParameter* ParameterSettings::findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    // JUCE's VST3 wrapper publishes a parameter under a number made from the hash of its id.
    const auto vst3Id = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);

    // Three matches are tried: the id of a parameter that lives in this program, then for a hosted
    // one either the plain id or the hashed number. The mask clears the top bit, so the number is
    // never negative.
    for (auto* parameter : processor.getParameters())
    {
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == id)
            return parameter;

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (const auto hostedId = hosted->getParameterID(); hostedId == id || hostedId == vst3Id)
                return parameter;
    }
    return nullptr;
}

juce::Result ParameterSettings::applyPreset (const juce::String& name)
{
    auto& library = reference.presetManager;
    juce::StringArray names;
    int exact = -1, caseless = -1, caselessCount = 0;

    for (int i = 0; i < library.getNumPresets(); ++i)
    {
        const auto entryName = library.getPresetEntry (i).name;
        names.add (entryName);
        if (entryName == name && exact < 0)
            exact = i;
        if (entryName.equalsIgnoreCase (name.trim()))
        {
            caseless = i;
            ++caselessCount;
        }
    }

    // An exact name wins, the first one if it occurs twice. Otherwise a match that ignores case
    // counts only when it is unique: with presets "Warm" and "WARM", typing "warm" fails rather
    // than picking one, while "WARM" is found exactly.
    const auto index = exact >= 0 ? exact : (caselessCount == 1 ? caseless : -1);
    if (index < 0)
        return juce::Result::fail ("unknown preset " + name.quoted() + NameSuggestions::hint (NameSuggestions::nearest (name, names), true)
                                   + " (--list-presets shows them all)");

    library.loadPreset (index);
    return juce::Result::ok();
}

// Brings typed text into a form the parameter can convert, or returns an empty text to signal that
// it cannot be read; set() relies on that signal.
juce::String ParameterSettings::canonicalText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto trimmed = text.trim();

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        for (auto word : { "on", "off", "yes", "no", "true", "false", "1", "0" })
            if (trimmed.equalsIgnoreCase (word))
                return trimmed.toLowerCase();
        return {};
    }

    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // Case is ignored in the comparison, but the listed spelling is returned, so the later
        // conversion sees the name just as the parameter declares it.
        for (const auto& name : choice->choices)
            if (trimmed.equalsIgnoreCase (name))
                return name;
        return {};
    }

    return startsWithNumber (trimmed) ? trimmed : juce::String();
}

juce::Result ParameterSettings::set (const juce::String& id, const juce::String& text)
{
    auto* parameter = find (id);
    if (parameter == nullptr)
    {
        juce::StringArray ids;
        for (auto* candidate : getSettingParameters (reference))
            ids.add (candidate->paramID);
        return juce::Result::fail ("unknown parameter " + id.quoted() + NameSuggestions::hint (NameSuggestions::nearest (id, ids), false)
                                   + " (--list-parameters shows them all)");
    }

    // Checked here because getValueForText returns a plain number and has no way to report text it
    // could not understand.
    const auto canonical = canonicalText (*parameter, text);
    if (canonical.isEmpty())
    {
        const auto expected = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr ? "one of " + rangeText (*parameter)
                              : dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr ? juce::String ("on or off")
                                                                                               : "a number, " + rangeText (*parameter);
        return juce::Result::fail ("cannot read " + text.quoted() + " as a value of " + id + ": it takes " + expected);
    }

    setWithGesture (*parameter, parameter->getValueForText (canonical));
    return juce::Result::ok();
}

juce::Result ParameterSettings::applyTo (juce::AudioProcessor& processor) const
{
    // Copying stops at the first failure, and parameters handled before it keep their new values
    // on the target.
    for (auto* source : getSettingParameters (reference))
    {
        auto* target = findParameter (processor, source->paramID);

        if (target == nullptr)
        {
            // A parameter the target lacks matters only if its setting differs from the default;
            // an untouched one is skipped, so a target with fewer parameters can still be used.
            if (isAwayFromDefault (*source))
                return juce::Result::fail (processor.getName() + " has no parameter " + source->paramID.quoted());
            continue;
        }

        // When the processor is the reference itself, source and target are the same object and
        // there is nothing to copy.
        if (target == &static_cast<juce::AudioProcessorParameter&> (*source))
            continue;

        // The normalised value from 0 to 1 is handed over, so the target needs no parsing of text
        // or units.
        target->setValueNotifyingHost (source->getValue());
    }

    return juce::Result::ok();
}

juce::StringArray ParameterSettings::describeChanges() const
{
    juce::StringArray changes;
    for (auto* parameter : getSettingParameters (reference))
        if (isAwayFromDefault (*parameter))
            changes.add (parameter->paramID + "=" + parameter->getCurrentValueAsText());
    return changes;
}

juce::String ParameterSettings::rangeText (const juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString (", ");

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "off, on";

    // The ends are formatted by the parameter itself from normalised 0 and 1, so they carry its
    // own notation.
    return parameter.getText (0.0f, 32) + " .. " + parameter.getText (1.0f, 32);
}

juce::String ParameterSettings::listParameters() const
{
    juce::String text;
    text << "Parameters (--set ID=VALUE):\n";
    text << "  " << juce::String ("id").paddedRight (' ', 13) << juce::String ("name").paddedRight (' ', 16)
         << juce::String ("range").paddedRight (' ', 46) << "default\n";

    // The column widths must match those of the heading above. Padding does not cut longer texts;
    // they push the rest of their row to the right.
    for (auto* parameter : getSettingParameters (reference))
        text << "  " << parameter->paramID.paddedRight (' ', 13) << parameter->getName (64).paddedRight (' ', 16)
             << rangeText (*parameter).paddedRight (' ', 46) << parameter->getText (parameter->getDefaultValue(), 32) << "\n";

    return text;
}

juce::String ParameterSettings::listPresets() const
{
    const auto& library = reference.presetManager;
    juce::String text;
    text << "Presets (--preset NAME), user presets from " << library.getPresetsFolder().getFullPathName() << ":\n";

    // Presets appear in the library's own index order, the same order applyPreset searches.
    for (int i = 0; i < library.getNumPresets(); ++i)
    {
        const auto entry = library.getPresetEntry (i);
        text << "  " << PresetManager::getCategoryLabel (entry).paddedRight (' ', 10) << entry.name << "\n";
    }

    return text;
}
} // namespace velor::render
