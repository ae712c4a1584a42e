/*
 * Checks what a host sees of the processor: its parameters, their texts, its name and its buses.
 * The layout test walks the parameter list beside a table of expected entries, using one helper to
 * fetch a parameter by position and another to check its concrete type. The remaining tests look
 * parameters up by id or through the band records. Each test builds a new processor, so the values
 * read are the defaults.
 */
#include "product/engine/FervoProcessor.h"
#include "support/FervoLayoutTable.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
using test::Kind;

// The cast to a reference throws std::bad_cast when the parameter is of another class, so the test
// fails there instead of going on with a wrong object. The index must be below the parameter
// count.
const juce::RangedAudioParameter& parameterAt (FervoProcessor& processor, size_t index)
{
    return dynamic_cast<const juce::RangedAudioParameter&> (*processor.getParameters()[(int) index]);
}

// Decibels, percent and frequency share a case since all three are float parameters; their units
// show only in the texts. For choices the list is compared in order, because a choice parameter's
// value is an index into it.
void expectKind (const juce::RangedAudioParameter& parameter, Kind kind)
{
    switch (kind)
    {
        case Kind::decibels:
        case Kind::percent:
        case Kind::frequency:
            EXPECT_NE (dynamic_cast<const juce::AudioParameterFloat*> (&parameter), nullptr);
            break;
        case Kind::style:
            // Asserted, as the next line casts to a reference and would throw. The assertion
            // leaves only this helper, and the caller goes on with its other checks.
            ASSERT_NE (dynamic_cast<const juce::AudioParameterChoice*> (&parameter), nullptr);
            EXPECT_EQ (dynamic_cast<const juce::AudioParameterChoice&> (parameter).choices,
                       juce::StringArray ({ "Tube", "Tape", "Warm", "Clip", "Fold", "Rectify", "Crush" }));
            break;
        case Kind::quality:
            ASSERT_NE (dynamic_cast<const juce::AudioParameterChoice*> (&parameter), nullptr);
            EXPECT_EQ (dynamic_cast<const juce::AudioParameterChoice&> (parameter).choices,
                       juce::StringArray ({ "Off", "2x", "4x", "8x", "16x" }));
            break;
        case Kind::toggle:
            EXPECT_NE (dynamic_cast<const juce::AudioParameterBool*> (&parameter), nullptr);
            break;
        case Kind::integer:
            ASSERT_NE (dynamic_cast<const juce::AudioParameterInt*> (&parameter), nullptr);
            EXPECT_TRUE (parameter.isDiscrete());
            break;
    }
}
} // namespace

// Position counts as well as content: entry i of the table is compared with parameter i, so
// inserting or moving a parameter fails from that place on.
TEST (FervoParameters, LayoutMatchesTheHostContract)
{
    FervoProcessor processor;
    // Has to stop the test, because the loop indexes the processor's list by the table's size.
    ASSERT_EQ (processor.getParameters().size(), (int) test::expectedLayout.size());

    for (size_t i = 0; i < test::expectedLayout.size(); ++i)
    {
        const auto& expected = test::expectedLayout[i];
        const auto& parameter = parameterAt (processor, i);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter.paramID, expected.id);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_EQ (parameter.getName (100), expected.name);
        expectKind (parameter, expected.kind);
        EXPECT_FLOAT_EQ (parameter.getNormalisableRange().start, expected.min);
        EXPECT_FLOAT_EQ (parameter.getNormalisableRange().end, expected.max);
        // The default is stored normalised, so it is mapped back to the parameter's own unit
        // first. The tolerance covers the rounding of that round trip.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getDefaultValue()), expected.defaultValue, 1e-3f);
        // Nothing has changed the value yet, so the current text is the default's text.
        EXPECT_EQ (parameter.getCurrentValueAsText(), expected.defaultText);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FALSE (parameter.isMetaParameter());
        // The label is empty because the value text carries the unit itself, as in "+9.0 dB".
        EXPECT_EQ (parameter.getLabel(), "");
    }
}

// Covers both directions: value to text for the table, and typed text to value for a crossover.
TEST (FervoParameters, ValueTextsAndTypedValues)
{
    FervoProcessor processor;
    // The rows pin down the sign and the digits: drive shows a plus sign, zero has none, and
    // frequencies keep three digits while changing from Hz to kHz, as in 150 Hz, 3.00 kHz and 20.0
    // kHz.
    const struct
    {
        const char* id;
        float value;
        const char* text;
    } cases[] {
        { "drive", 9.0f, "+9.0 dB" },
        { "output", 0.0f, "0.0 dB" },
        { "output", -6.0f, "-6.0 dB" },
        { "mix", 100.0f, "100%" },
        { "tone", -50.0f, "-50%" },
        { "xover1", 150.0f, "150 Hz" },
        { "xover2", 3000.0f, "3.00 kHz" },
        { "xover3", 20000.0f, "20.0 kHz" },
    };

    for (const auto& c : cases)
    {
        auto& parameter = *processor.parameters.getParameter (c.id);
        // Texts are requested by normalised value, so the row's value is converted first.
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (c.value), 0), c.text) << c.id;
    }

    auto& crossover = *processor.parameters.getParameter ("xover4");
    // A typed "3k" has to mean 3000 Hz. The parser's result is normalised and is converted back
    // before the comparison.
    EXPECT_NEAR (crossover.convertFrom0to1 (crossover.getValueForText ("3k")), 3000.0f, 0.01f);
}

// Two rules are in use. Most ids leave the first band without a number, giving "drive" and then
// "drive2", while solo and bandBypass count from one, giving "solo1" and "solo2".
TEST (FervoParameters, BandRecordsFollowTheNamingRule)
{
    FervoProcessor processor;
    // Indexed by band, so it needs an entry for each band up to maxBands.
    const char* suffixes[] { "", "2", "3", "4", "5" };

    for (int band = 0; band < maxBands; ++band)
    {
        const auto& record = processor.getBandParameters (band);
        const juce::String suffix = suffixes[band];
        const juce::String number (band + 1);
        EXPECT_EQ (record.drive->paramID, "drive" + suffix);
        EXPECT_EQ (record.style->paramID, "style" + suffix);
        EXPECT_EQ (record.bias->paramID, "bias" + suffix);
        EXPECT_EQ (record.tone->paramID, "tone" + suffix);
        EXPECT_EQ (record.mix->paramID, "mix" + suffix);
        EXPECT_EQ (record.solo->paramID, "solo" + number);
        EXPECT_EQ (record.bandBypass->paramID, "bandBypass" + number);
        EXPECT_EQ (record.emphasis->paramID, "emphasis" + suffix);
        EXPECT_EQ (record.sag->paramID, "sag" + suffix);
    }
}

TEST (FervoParameters, ProcessorIdentity)
{
    FervoProcessor processor;
    EXPECT_EQ (processor.getName(), "Orvane Saturator");
    EXPECT_EQ (processor.getShortName(), "Fervo");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.25);
    // Compares pointers: the bypass offered to the host has to be the very parameter stored under
    // that id.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    // One bus each way, so there is no side-chain input.
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
}
} // namespace fervo
