#pragma once

#include "framework/processor/VelorProcessor.h"

namespace fervo
{
constexpr int maxBands = 5;
constexpr int numCrossovers = maxBands - 1;

/** The names of the "Style" choice, in choice-index order. */
const juce::StringArray& styleNames();
/** The names of the "Quality" choice, in choice-index order. */
const juce::StringArray& qualityNames();

/** The id of a per-band parameter, band 0..4: band 0 uses the bare id ("drive"), the others append
    their number ("drive3"). Solo and band bypass always carry the number ("solo1"). */
juce::String bandParameterId (const juce::String& baseId, int band);

/** "xover1" .. "xover4" for crossover 0..3. */
juce::String crossoverId (int crossover);

/** The saturator's 53 parameters in host order; the framework appends "bypass". */
velor::VelorProcessor::ParameterList createParameters();

/** One band's parameters, shared by the engine and the editor. */
struct BandParameters
{
    juce::AudioParameterFloat* drive = nullptr;
    juce::AudioParameterChoice* style = nullptr;
    juce::AudioParameterFloat* bias = nullptr;
    juce::AudioParameterFloat* tone = nullptr;
    juce::AudioParameterFloat* mix = nullptr;
    juce::AudioParameterBool* solo = nullptr;
    juce::AudioParameterBool* bandBypass = nullptr;
    juce::AudioParameterFloat* emphasis = nullptr;
    juce::AudioParameterFloat* sag = nullptr;
};
} // namespace fervo
