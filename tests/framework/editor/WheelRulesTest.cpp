/*
 * Checks how far one wheel notch moves a value. A wheel::Rule takes the current value, a direction
 * and a fine flag and returns the new value; it can also be empty, which tests as false. The first
 * test calls the rules directly, the others let wheel::defaultFor() pick one from a parameter's
 * range and text. Tables of Step rows feed check(), which does the comparing.
 */
#include "framework/editor/controls/WheelRules.h"
#include "framework/processor/Params.h"

#include <gtest/gtest.h>

namespace velor
{
namespace
{
struct Step
{
    // Selects the rule or parameter in the tables and labels a failure.
    const char* rule;
    float value;
    int direction;
    bool fine;
    float expected;
};

// A failed ASSERT leaves this helper only, so the remaining rows of a table still run.
void check (const wheel::Rule& rule, const Step& step)
{
    ASSERT_TRUE (rule) << step.rule;
    EXPECT_NEAR (rule (step.value, step.direction, step.fine), step.expected, 1.0e-4f)
        << step.rule << " from " << step.value << (step.direction > 0 ? " up" : " down") << (step.fine ? " fine" : "");
}

// Holds seconds but prints 0.4 as "400 ms". A rule that steps in milliseconds therefore has to
// turn its result back into seconds.
std::unique_ptr<juce::AudioParameterFloat> secondsShownInMilliseconds()
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "release", 1 },
        "Release",
        juce::NormalisableRange<float> (0.001f, 0.799f),
        0.4f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float seconds, int)
                                                                           { return juce::String (juce::roundToInt (seconds * 1000.0f)) + " ms"; }));
}

TEST (WheelRules, StepTable)
{
    const auto linearOne = wheel::linear (1.0f);
    const auto ratios = wheel::list ({ 1.0f, 2.0f, 4.0f, 8.0f });
    const auto time = wheel::time();

    // Values land on a grid instead of just moving by the step: 3.4 goes up to 4 and down to 3.
    // Fine steps are a fifth as large and have their own grid, so -0.1 goes up to 0. The list
    // treats 2.001 as 2, so one notch down reaches 1, and it holds at both ends. Time steps grow
    // with the value, and at the 500 boundary the direction decides: 50 up, but 20 down.
    const Step steps[] = {
        { "linear(1)", 3.0f, 1, false, 4.0f },
        { "linear(1)", 3.0f, -1, false, 2.0f },
        { "linear(1)", 3.4f, 1, false, 4.0f },
        { "linear(1)", 3.4f, -1, false, 3.0f },
        { "linear(1)", 3.0f, 1, true, 3.2f },
        { "linear(1)", -0.1f, 1, true, 0.0f },
        { "list", 2.0f, 1, false, 4.0f },
        { "list", 2.0f, -1, false, 1.0f },
        { "list", 2.001f, -1, false, 1.0f },
        { "list", 8.0f, 1, false, 8.0f },
        { "list", 1.0f, -1, false, 1.0f },
        { "list", 3.0f, 1, false, 4.0f },
        { "time", 0.4f, 1, false, 0.5f },
        { "time", 120.0f, 1, false, 130.0f },
        { "time", 120.0f, -1, false, 110.0f },
        { "time", 500.0f, 1, false, 550.0f },
        { "time", 500.0f, -1, false, 480.0f },
        { "time", 120.0f, 1, true, 122.0f },
        { "time", 6000.0f, 1, false, 6500.0f },
    };
    for (const auto& step : steps)
    {
        const juce::String name (step.rule);
        // Names other than "list" and "time" fall through to the linear rule, so a new rule needs
        // its own branch here.
        check (name == "list" ? ratios : name == "time" ? time
                                                        : linearOne,
               step);
    }
}

TEST (WheelRules, DefaultsFollowTheParameter)
{
    auto wide = params::decibels ("wide", "Wide", -12.0f, 12.0f, 0.0f, 0.0f);
    auto narrow = params::decibels ("narrow", "Narrow", -3.0f, 3.0f, 0.0f, 0.0f);
    auto mix = params::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);
    auto trim = params::percent ("trim", "Trim", 0.0f, 40.0f, 0.0f);
    auto release = secondsShownInMilliseconds();
    auto choice = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "style", 1 }, "Style", juce::StringArray { "Tube", "Tape", "Warm" }, 0);
    auto frequency = params::frequency ("xover", "Crossover", 20.0f, 20000.0f, 150.0f);

    // The step follows the span: 1 dB for 24 dB but 0.5 dB for 6 dB, and 5 for a percentage up to
    // 100 but 1 for one up to 40. At 0.4 s the step is 20 ms, or 4 ms when fine. A choice moves by
    // one index.
    const Step steps[] = {
        { "24 dB span", 0.0f, 1, false, 1.0f },
        { "24 dB span", 0.0f, 1, true, 0.2f },
        { "6 dB span", 0.0f, 1, false, 0.5f },
        { "6 dB span", 0.0f, -1, true, -0.1f },
        { "percent 100", 50.0f, 1, false, 55.0f },
        { "percent 40", 10.0f, 1, false, 11.0f },
        { "seconds in ms", 0.4f, 1, false, 0.42f },
        { "seconds in ms", 0.4f, 1, true, 0.404f },
        { "seconds in ms", 0.4f, -1, false, 0.38f },
        { "choice", 1.0f, 1, false, 2.0f },
    };
    // Borrows the parameters owned above. Each label in the table needs an entry, since operator[]
    // would add a null pointer for an unknown one and the loop dereferences it.
    std::map<juce::String, juce::RangedAudioParameter*> parameters { { "24 dB span", wide.get() },
                                                                     { "6 dB span", narrow.get() },
                                                                     { "percent 100", mix.get() },
                                                                     { "percent 40", trim.get() },
                                                                     { "seconds in ms", release.get() },
                                                                     { "choice", choice.get() } };
    for (const auto& step : steps)
        check (wheel::defaultFor (*parameters[step.rule]), step);

    // A frequency gets no default rule, so the result is empty.
    EXPECT_FALSE (wheel::defaultFor (*frequency));
}

TEST (WheelRules, RatiosStopAtTheRangeEnd)
{
    // The range ends at 7, so a notch up from 6 gives 7 and a further one changes nothing.
    juce::AudioParameterFloat ratio (juce::ParameterID { "ratio", 1 },
                                     "Ratio",
                                     juce::NormalisableRange<float> (1.0f, 7.0f),
                                     4.0f,
                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int)
                                                                                                        { return juce::String (v, 1) + ": 1"; }));
    const auto rule = wheel::defaultFor (ratio);
    ASSERT_TRUE (rule);
    EXPECT_FLOAT_EQ (rule (6.0f, 1, false), 7.0f);
    EXPECT_FLOAT_EQ (rule (7.0f, 1, false), 7.0f);
    EXPECT_FLOAT_EQ (rule (4.0f, 1, false), 6.0f);
}
} // namespace
} // namespace velor
