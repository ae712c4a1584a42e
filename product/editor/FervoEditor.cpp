#include "FervoEditor.h"

#include "framework/editor/base/HelpText.h"

namespace fervo
{
namespace
{
velor::Accent fervoAccent()
{
    return { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) };
}

juce::RangedAudioParameter& parameterOf (FervoProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

FervoEditor::FervoEditor (FervoProcessor& p)
    : velor::VelorEditor (p, "Fervo", fervoAccent(), baseWidth, baseHeight)
    , drive (*p.getBandParameters (0).drive, &p.undoManager, "Drive", velor::Knob::Style::fromMinimum)
    , bias (*p.getBandParameters (0).bias, &p.undoManager, "Bias", velor::Knob::Style::fromMinimum)
    , tone (*p.getBandParameters (0).tone, &p.undoManager, "Tone", velor::Knob::Style::fromCentre)
    , mix (*p.getBandParameters (0).mix, &p.undoManager, "Mix", velor::Knob::Style::fromMinimum)
    , output (parameterOf (p, "output"), &p.undoManager, "Output", velor::Knob::Style::fromCentre)
{
    for (auto* knob : { &drive, &bias, &tone, &mix, &output })
        content.addAndMakeVisible (*knob);
    velor::setHelp (output, "Output: level after processing. Turning it switches AUTO off");
    finishSetup();
}

FervoEditor::~FervoEditor() = default;

void FervoEditor::layoutContent (juce::Rectangle<int> area)
{
    constexpr int knobWidth = 92, knobHeight = 112, gap = 12, outputGap = 48;
    const auto rowWidth = 5 * knobWidth + 3 * gap + outputGap;
    auto row = juce::Rectangle<int> (rowWidth, knobHeight).withCentre (area.getCentre());
    for (auto* knob : { &drive, &bias, &tone, &mix })
    {
        knob->setBounds (row.removeFromLeft (knobWidth));
        row.removeFromLeft (gap);
    }
    row.removeFromLeft (outputGap - gap);
    output.setBounds (row.removeFromLeft (knobWidth));
}

juce::AudioProcessorEditor* FervoProcessor::createEditor()
{
    return new FervoEditor (*this);
}
} // namespace fervo
