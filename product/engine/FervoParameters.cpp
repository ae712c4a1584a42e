/*
 * Defines the ids, names, ranges and defaults of the parameters and returns them as one ordered
 * list. Ids and display names are numbered by two separate helpers that follow the same rule, so a
 * change to one needs the same change in the other. Choice values are stored as list positions,
 * which other code relies on.
 */
#include "FervoParameters.h"

#include "framework/processor/Params.h"

namespace fervo
{
namespace
{
// The first band usually has no number: band 0 gives "Drive" and band 1 "Drive 2". With
// alwaysNumbered, band 0 gives "Solo 1".
juce::String bandName (const juce::String& baseName, int band, bool alwaysNumbered = false)
{
    return band == 0 && ! alwaysNumbered ? baseName : baseName + " " + juce::String (band + 1);
}

void addToneShapingControls (velor::VelorProcessor::ParameterList& list, int band)
{
    using namespace velor::params;
    list.push_back (decibels (bandParameterId ("drive", band), bandName ("Drive", band), 0.0f, 36.0f, 9.0f, 0.0f));
    list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { bandParameterId ("style", band), 1 },
                                                                  bandName ("Style", band),
                                                                  styleNames(),
                                                                  0));
    list.push_back (percent (bandParameterId ("bias", band), bandName ("Bias", band), 0.0f, 100.0f, 0.0f));
    list.push_back (percent (bandParameterId ("tone", band), bandName ("Tone", band), -100.0f, 100.0f, 0.0f));
    list.push_back (percent (bandParameterId ("mix", band), bandName ("Mix", band), 0.0f, 100.0f, 100.0f));
}

// Passing true numbers the names from 1, in line with bandParameterId(), which does the same for
// these two ids.
void addSwitches (velor::VelorProcessor::ParameterList& list, int band)
{
    for (const auto& [id, name] : { std::pair { "solo", "Solo" }, std::pair { "bandBypass", "Band Bypass" } })
        list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bandParameterId (id, band), 1 },
                                                                    bandName (name, band, true),
                                                                    false));
}
} // namespace

const juce::StringArray& styleNames()
{
    // A style's index is its place in this list, and the factory presets refer to styles by that
    // number. The static is built on the first call and shared afterwards.
    static const juce::StringArray names { "Tube", "Tape", "Warm", "Clip", "Fold", "Rectify", "Crush" };
    return names;
}

const juce::StringArray& qualityNames()
{
    // The position is the power of two of the oversampling factor: index 3 is 8x, and the engine
    // computes 1 << index. A new entry has to keep to that.
    static const juce::StringArray names { "Off", "2x", "4x", "8x", "16x" };
    return names;
}

juce::String bandParameterId (const juce::String& baseId, int band)
{
    // Solo and bypass carry a number even on band 0, giving "solo1", while "drive" stays bare
    // there and becomes "drive3" for band 2. Any other id meant to be numbered throughout has to
    // be added here.
    const auto alwaysNumbered = baseId == "solo" || baseId == "bandBypass";
    return band == 0 && ! alwaysNumbered ? baseId : baseId + juce::String (band + 1);
}

juce::String crossoverId (int crossover)
{
    return "xover" + juce::String (crossover + 1);
}

velor::VelorProcessor::ParameterList createParameters()
{
    using namespace velor::params;
    static constexpr float crossoverDefaults[numCrossovers] { 150.0f, 800.0f, 3000.0f, 8000.0f };

    velor::VelorProcessor::ParameterList list;
    // The first band's shaping controls lead the list, so the loop over the bands below skips them
    // for band 0 and adds just its switches.
    addToneShapingControls (list, 0);
    list.push_back (decibels ("output", "Output", -24.0f, 24.0f, 0.0f, 0.0f));
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "autoGain", 1 }, "Auto Gain", true));
    list.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "oversampling", 1 }, "Quality", qualityNames(), 2));
    list.push_back (std::make_unique<IntParam> ("bands", "Bands", 1, maxBands, 1));

    for (int x = 0; x < numCrossovers; ++x)
        list.push_back (frequency (crossoverId (x), "Crossover " + juce::String (x + 1), 20.0f, 20000.0f, crossoverDefaults[x]));

    for (int band = 0; band < maxBands; ++band)
    {
        if (band > 0)
            addToneShapingControls (list, band);
        addSwitches (list, band);
    }

    // These come last in a loop of their own. Moving them into addToneShapingControls() would
    // shift the position of nearly everything in the list.
    for (int band = 0; band < maxBands; ++band)
    {
        list.push_back (percent (bandParameterId ("emphasis", band), bandName ("Emphasis", band), -100.0f, 100.0f, 0.0f));
        list.push_back (percent (bandParameterId ("sag", band), bandName ("Sag", band), 0.0f, 100.0f, 0.0f));
    }

    return list;
}
} // namespace fervo
