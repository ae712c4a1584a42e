/*
 * Assembles the plug-in's window: a band display with a plate laid over it, and an output strip
 * down the right side. The display and the plate are built from the same bandSelection, so a band
 * change on the plate only has to repaint the display. A 15 Hz timer refreshes the plate and
 * compares the stored finish with shownFinish, while a choice in the settings menu is stored and
 * shown at once.
 */
#include "FervoEditor.h"

#include "framework/editor/base/HelpText.h"
#include "framework/quarn/base/Finish.h"

namespace fervo
{
namespace
{
velor::Accent fervoAccent()
{
    return { juce::Colour (0xFFFF9A3C), juce::Colour (0xFFFF3D6E), juce::Colour (0xFFFFBF1A), juce::Colour (0xFFE4B09A) };
}

// The id and the type must both match: the cast gives null for an unknown id as well as for a
// parameter of another type, and jassert checks this in debug builds only.
template <typename ParameterType>
ParameterType& parameterOf (FervoProcessor& processor, const juce::String& id)
{
    auto* parameter = dynamic_cast<ParameterType*> (processor.parameters.getParameter (id));
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

// Members are initialised in the order the class declares them, whatever the order here, so
// bandSelection must be declared before screen and plate, and outputKnob before outputStrip.
FervoEditor::FervoEditor (FervoProcessor& p)
    : velor::VelorEditor (p, "Fervo", fervoAccent(), baseWidth, baseHeight)
    , fervoProcessor (p)
    , bandSelection (p)
    , screen (p, bandSelection)
    , plate (p, bandSelection)
    , outputKnob (parameterOf<juce::AudioParameterFloat> (p, "output"), &p.undoManager, "Output", velor::Knob::Style::fromCentre)
    , autoGainSwitch ({ "AUTO" }, "Auto gain")
    , autoGainAttachment (autoGainSwitch, parameterOf<juce::AudioParameterBool> (p, "autoGain"), &p.undoManager)
    , outputStrip (p.outputMeter, { &outputKnob }, "Peak")
{
    content.addAndMakeVisible (screen);
    // Added after the screen so that it lies in front; layoutContent gives both the same bounds.
    content.addAndMakeVisible (plate);
    screen.setPlateInFront (true);
    content.addAndMakeVisible (outputStrip);
    outputStrip.setExtraControl (&autoGainSwitch, 0);

    // A restored state replaces the processor's tree: read the one it holds at each call.
    const auto finish = [&p]
    { return quarn::readFinish (p.parameters.state); };
    plate.finishSource = finish;
    outputStrip.finishSource = finish;
    autoGainSwitch.finishSource = finish;
    plate.onBandChanged = [this]
    { screen.repaint(); };
    outputKnob.onUserChange = [this]
    { switchAutoGainOff(); };
    screen.getAnalyzer().onSettingsChosen = [this]
    { keepAnalyzerSettings(); };

    velor::setHelp (outputKnob, "Output: level after processing. Turning it switches AUTO off");
    velor::setHelp (autoGainSwitch, "Auto gain: keeps loudness steady as you change Drive, for fair comparison");

    getHeader().extendSettingsMenu = [this] (juce::PopupMenu& menu)
    { extendSettingsMenu (menu); };

    shownFinish = quarn::readFinish (p.parameters.state);
    finishSetup();
    startTimerHz (15);
}

FervoEditor::~FervoEditor()
{
    stopTimer();
}

void FervoEditor::layoutContent (juce::Rectangle<int> area)
{
    const auto stripWidth = std::min (area.getWidth(), stripColumnWidth);
    const auto height = area.getHeight();
    const auto top = area.getY();
    area.removeFromRight (stripWidth);

    screen.setBounds (area);
    plate.setBounds (area);

    const auto plateLocal = plate.getLocalBounds();
    // Centred to within a pixel and ending 26 above the bottom edge: a plate of 1000 x 600 gives x
    // = 198, y = 434.
    screen.setPlateArea ({ plateLocal.getX() + plateLocal.getWidth() / 2 - 302, plateLocal.getY() + plateLocal.getHeight() - 166, 605, 140 });
    screen.repaint();

    // area has already lost the strip's columns, so its right edge is where the strip begins.
    outputStrip.setBounds (area.getRight() + 6, top + 10, std::max (0, stripWidth - 12), std::max (0, height - 20));
}

void FervoEditor::timerCallback()
{
    plate.refresh();

    // A host can restore a state of the other finish while the window is open.
    if (const auto finish = quarn::readFinish (fervoProcessor.parameters.state); finish != shownFinish)
        showFinish();
}

void FervoEditor::showFinish()
{
    // Updated here so that the next timer tick finds no difference and does not repaint again.
    shownFinish = quarn::readFinish (fervoProcessor.parameters.state);
    content.repaint();
    plate.repaint();
}

void FervoEditor::switchAutoGainOff()
{
    // Held as the base class because AudioParameterBool makes its getValue override private.
    juce::AudioProcessorParameter& autoGain = parameterOf<juce::AudioParameterBool> (fervoProcessor, "autoGain");
    if (autoGain.getValue() < 0.5f)
        return;
    autoGain.beginChangeGesture();
    autoGain.setValueNotifyingHost (0.0f);
    autoGain.endChangeGesture();
}

void FervoEditor::extendSettingsMenu (juce::PopupMenu& menu)
{
    // The choice is stored even once the window has closed, as long as the plug-in lives.
    juce::WeakReference<FervoEditor> editor (this);
    juce::WeakReference<velor::VelorProcessor> owner (&fervoProcessor);
    quarn::addFinishMenu (menu, quarn::readFinish (fervoProcessor.parameters.state), [editor, owner] (quarn::Finish finish)
                          {
                              if (owner != nullptr)
                                  owner->setStateProperty (quarn::finishProperty, (int) finish);
                              // showFinish reads the finish back from the state, so it must follow
                              // the store.
                              if (editor != nullptr)
                                  editor->showFinish(); });
    menu.addSubMenu ("Spectrum", screen.getAnalyzer().createSettingsMenu(), true);
}

juce::AudioProcessorEditor* FervoProcessor::createEditor()
{
    return new FervoEditor (*this);
}
} // namespace fervo
