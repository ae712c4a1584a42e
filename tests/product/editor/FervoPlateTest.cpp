/*
 * Drives a FervoPlate over a real FervoProcessor and BandSelection with synthetic mouse and key
 * events and host-style parameter changes, then reads back values, gestures, undo steps,
 * visibility and layout. PlateRig bundles the three objects with the helpers that click and
 * compare. After a parameter change, the band switch, the solo and bypass keys and the card inputs
 * are checked once plate.refresh() has run, while dropdowns and accessible slider values are
 * checked straight away. The TransferCard tests need no plate: they rebuild the expected curve
 * from the shaping functions. The last test counts paints around refresh().
 */
#include "support/EditorTestSupport.h"
#include "support/GestureCounter.h"
#include "support/MessagePump.h"
#include "support/UndoSteps.h"

#include "framework/editor/base/HelpText.h"
#include "product/editor/FervoPlate.h"
#include "product/engine/BandLoudness.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
using velor::test::GestureCounter;

using velor::test::countUndoSteps;
/** A saturator and its plate, at the size the editor gives it in its default window. */
struct PlateRig
{
    // The size is set here because the clicks work from the controls' laid-out bounds. The
    // callback captures this, so a rig has to stay where it was built and must not be copied or
    // moved.
    PlateRig()
    {
        plate.setSize (width, height);
        plate.onBandChanged = [this]
        { ++bandChanges; };
    }

    /** Moves a parameter to `value` in its own units, as the host's automation would. */
    void automate (const juce::String& id, float value)
    {
        // The id has to name an existing parameter, since the pointer is used unchecked.
        // setValueNotifyingHost takes a normalised value, hence the conversion from the
        // parameter's own units.
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The band count, with an undo history that starts after it. */
    void setBands (int bands)
    {
        // The order matters: the history is cleared after the count has changed, so a later
        // canUndo() or step count sees just what the test itself does. The refresh then brings the
        // plate to the new count.
        automate ("bands", (float) bands);
        processor.undoManager.clearUndoHistory();
        plate.refresh();
    }

    /** A click in the middle of the segment `segment` of the band switch shown for `bands`. */
    void clickSegment (int bands, int segment)
    {
        auto& bandSwitch = plate.getBandCountSwitch (bands);
        // The half added to the segment aims at its middle. With the 74 pixel wide switch, segment
        // 2 of 3 gives 74 * 2.5 / 3, about 61.7. The y of 12 is half the switch's height of 24.
        const juce::Point<float> at ((float) bandSwitch.getWidth() * ((float) segment + 0.5f) / (float) bands, 12.0f);
        bandSwitch.mouseDown (velor::test::mouseAt (bandSwitch, at, {}, at));
        bandSwitch.mouseUp (velor::test::mouseAt (bandSwitch, at, {}, at));
    }

    void press (juce::Component& key)
    {
        // The middle of a 26 by 26 key, the size that the layout test expects for solo and bypass.
        const juce::Point<float> at (13.0f, 13.0f);
        key.mouseDown (velor::test::mouseAt (key, at, {}, at));
        key.mouseUp (velor::test::mouseAt (key, at, {}, at));
    }

    void expectShownBand (int band)
    {
        // Walks the controls of hidden bands as well, so a band left visible under the shown one
        // fails here too.
        for (int i = 0; i < maxBands; ++i)
            for (auto* component : plate.getBandControls (i).components())
                EXPECT_EQ (component->isVisible(), i == band) << "band " << i;
    }

    void expectShownSwitch (int bands, int selected)
    {
        // The plate has one switch for each possible band count, and this index is the count
        // itself, from 1 to maxBands, not a zero-based position. Exactly the one for the current
        // count may be visible.
        for (int n = 1; n <= maxBands; ++n)
            EXPECT_EQ (plate.getBandCountSwitch (n).isVisible(), n == bands) << "switch for " << n;
        EXPECT_EQ (plate.getBandCountSwitch (bands).getSelected(), selected);
    }

    static constexpr int width = 720, height = 380;
    // The member order is also the order of construction: the selection refers to the processor
    // and the plate to both, so they come later and are destroyed earlier.
    velor::test::ScopedSkin skin { velor::Skin::black };
    FervoProcessor processor;
    BandSelection selection { processor };
    FervoPlate plate { processor, selection };
    int bandChanges = 0;
};

// The shown band lives as a property of the state tree, not as a parameter. A click must therefore
// update the selection, the property and the callback count, but cause no gesture, no parameter
// value and no undo step.
TEST (FervoPlate, TheBandSwitchPicksTheShownBandWithoutTouchingTheParameters)
{
    PlateRig rig;
    rig.setBands (3);
    rig.expectShownSwitch (3, 0);
    rig.expectShownBand (0);
    // Created after setBands, so the change of the count to 3 is not among the recorded values.
    GestureCounter bands (*rig.processor.parameters.getParameter ("bands"));

    rig.clickSegment (3, 2);

    EXPECT_EQ (rig.selection.get(), 2);
    EXPECT_EQ ((int) rig.processor.parameters.state.getProperty (BandSelection::property), 2);
    EXPECT_EQ (rig.bandChanges, 1);
    rig.expectShownSwitch (3, 2);
    rig.expectShownBand (2);
    EXPECT_EQ (bands.begun, 0);
    EXPECT_TRUE (bands.values.empty());
    EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "picking a band is not an edit";
}

// Lowering the count limits what is shown but not what is stored. With band 4 stored and two bands
// in use, the plate shows band 1, the last one; back at five bands it shows band 4 again without
// another click.
TEST (FervoPlate, TheBandCountPicksTheSwitchAndTheShownBandFollowsALowerCount)
{
    PlateRig rig;
    rig.setBands (5);
    rig.clickSegment (5, 4);
    rig.expectShownSwitch (5, 4);
    rig.expectShownBand (4);

    rig.setBands (2);
    rig.expectShownSwitch (2, 1);
    rig.expectShownBand (1);
    EXPECT_EQ ((int) rig.processor.parameters.state.getProperty (BandSelection::property), 4) << "the stored band stays";

    rig.setBands (5);
    rig.expectShownSwitch (5, 4);
    rig.expectShownBand (4);
}

// Assembled by hand because the property must be in the state before the selection and the plate
// are constructed, and PlateRig leaves no point in between. There is no refresh() either, so the
// plate has to come up with the right switch and band by itself.
TEST (FervoPlate, AStoredBandBeyondTheCountShowsTheLastBand)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    FervoProcessor processor;
    // The null undo manager keeps this write out of the undo history.
    processor.parameters.state.setProperty (BandSelection::property, 4, nullptr);
    auto* bands = processor.parameters.getParameter ("bands");
    bands->setValueNotifyingHost (bands->convertTo0to1 (2.0f));
    BandSelection selection (processor);
    FervoPlate plate (processor, selection);
    plate.setSize (720, 380);

    EXPECT_TRUE (plate.getBandCountSwitch (2).isVisible());
    EXPECT_EQ (plate.getBandCountSwitch (2).getSelected(), 1);
    for (int i = 0; i < maxBands; ++i)
        EXPECT_EQ (plate.getBandControls (i).drive.isVisible(), i == 1) << "band " << i;
    EXPECT_EQ ((int) processor.parameters.state.getProperty (BandSelection::property), 4);
}

// The single segment fills the whole switch, so the click lands on the band that is already
// selected. The selection stays at 0, yet onBandChanged still fires once: the callback reports the
// pick, not a difference.
TEST (FervoPlate, WithOneBandTheSwitchStaysLitOnBandOne)
{
    PlateRig rig;
    rig.setBands (1);
    rig.expectShownSwitch (1, 0);

    rig.clickSegment (1, 0);

    rig.expectShownSwitch (1, 0);
    rig.expectShownBand (0);
    EXPECT_EQ (rig.selection.get(), 0);
    EXPECT_EQ (rig.bandChanges, 1);
}

// Controls of bands that are not shown must keep following their parameters, or switching to such
// a band would show old values. The accessibility value is used to read the hidden knob without
// making it visible.
TEST (FervoPlate, HiddenBandsStayAttached)
{
    PlateRig rig;
    rig.setBands (5);
    rig.expectShownBand (0);
    // Accessibility handlers exist only for components in a window.
    rig.plate.setTopLeftPosition (8, 8);
    velor::test::showOnDesktop (rig.plate);

    auto& hidden = rig.plate.getBandControls (3);
    ASSERT_FALSE (hidden.drive.isVisible());
    auto* handler = hidden.drive.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    ASSERT_NE (handler->getValueInterface(), nullptr);

    // Band indices start at 0 while parameter ids count from 1, so index 3 goes with "drive4" and
    // "style4".
    auto* drive = rig.processor.getBandParameters (3).drive;
    rig.automate ("drive4", 24.0f);
    // The accessible value is the normalised one, so the 24 dB are converted before the
    // comparison. No refresh() comes in between: the knob and the style dropdown follow their
    // parameters directly.
    EXPECT_NEAR (handler->getValueInterface()->getCurrentValue(), drive->convertTo0to1 (24.0f), 1.0e-6);
    EXPECT_EQ (rig.plate.getBandControls (3).style.getText(), styleNames()[0]);
    rig.automate ("style4", 5.0f);
    EXPECT_EQ (rig.plate.getBandControls (3).style.getIndex(), 5);
    EXPECT_NEAR (rig.plate.getBandControls (0).drive.getAccessibilityHandler()->getValueInterface()->getCurrentValue(),
                 rig.processor.getBandParameters (0).drive->convertTo0to1 (rig.processor.getBandParameters (0).drive->get()),
                 1.0e-6)
        << "band 1 is untouched";
}

// Outside its panel the plate has to let the mouse through to whatever lies beneath. At 720 by 380
// the panel starts at x 58 and y 214 and is 605 by 140, so it ends at x 663 and y 354.
TEST (FervoPlate, OnlyThePanelTakesTheMouse)
{
    PlateRig rig;
    const auto panel = rig.plate.getPanelArea();
    EXPECT_EQ (panel, juce::Rectangle<int> (720 / 2 - 302, 380 - 166, 605, 140));

    struct Case
    {
        juce::Point<int> at;
        bool inside;
    };
    // Rectangles are half-open: the top left point belongs to the panel, but the bottom right
    // point, (663, 354), is already outside, so the last inside point is one pixel less in both
    // directions.
    const Case cases[] = {
        { panel.getTopLeft(), true },
        { panel.getBottomRight() - juce::Point<int> (1, 1), true },
        { panel.getCentre(), true },
        { panel.getTopLeft() - juce::Point<int> (1, 0), false },
        { panel.getTopLeft() - juce::Point<int> (0, 1), false },
        { panel.getBottomRight(), false },
        { { 10, 10 }, false },
        { { 360, 100 }, false },
    };

    // The plate covers a display the size of its own bounds, as in the editor.
    juce::Component parent, below;
    // The parent must be visible, as getComponentAt finds nothing in a hidden component. The plate
    // is added after the component below and so lies in front of it, which means that a hit on the
    // latter proves the plate gave the point up.
    parent.setSize (720, 380);
    parent.setVisible (true);
    below.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (rig.plate);
    rig.plate.setBounds (parent.getLocalBounds());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        EXPECT_EQ (rig.plate.hitTest (c.at.x, c.at.y), c.inside);
        // Inside the panel the hit may be a child control instead of the plate itself, so a
        // descendant counts as well.
        auto* hit = parent.getComponentAt (c.at);
        if (c.inside)
            EXPECT_TRUE (hit == &rig.plate || rig.plate.isParentOf (hit));
        else
            EXPECT_EQ (hit, &below);
    }
}

// The controls of different bands share the same places, and visibility decides which set is seen.
// Bounds are checked for hidden bands too, since the layout must not depend on the band that is
// shown.
TEST (FervoPlate, TheLayoutPlacesEachBandsControlsOnThePanel)
{
    PlateRig rig;
    // The expected rectangles are relative to the panel. With its origin at (58, 214), the style
    // dropdown at (106, 36) ends up at (164, 250) in the plate.
    const auto origin = rig.plate.getPanelArea().getPosition();
    for (int band = 0; band < maxBands; ++band)
    {
        auto& controls = rig.plate.getBandControls (band);
        EXPECT_EQ (controls.style.getBounds(), juce::Rectangle<int> (106, 36, 100, 24) + origin);
        EXPECT_EQ (controls.solo.getBounds(), juce::Rectangle<int> (21, 82, 26, 26) + origin);
        EXPECT_EQ (controls.bypass.getBounds(), juce::Rectangle<int> (50, 82, 26, 26) + origin);
        const velor::Knob* knobs[] = { &controls.drive, &controls.bias, &controls.emphasis, &controls.sag, &controls.tone, &controls.mix };
        // Each knob keeps to its column; only a value field with a longer text reaches beyond it.
        const int lefts[] = { 216, 267, 319, 370, 421, 473 };
        for (int i = 0; i < 6; ++i)
        {
            const auto column = juce::Rectangle<int> (lefts[i], 14, 51, 118) + origin;
            // A value field wider than the 51 pixel column widens the knob evenly about the
            // column's centre. A field of 61 pixels, for instance, would move the left edge 5
            // pixels to the left and the right edge 5 to the right.
            EXPECT_EQ (knobs[i]->getBounds(), column.withSizeKeepingCentre (juce::jmax (51, knobs[i]->getValueFieldWidth()), 118)) << "knob " << i;
        }
        EXPECT_GT (controls.drive.getWidth(), 51) << "\"+36.0 dB\" is wider than the column";
    }
    for (int n = 1; n <= maxBands; ++n)
        EXPECT_EQ (rig.plate.getBandCountSwitch (n).getBounds(), juce::Rectangle<int> (12, 36, 74, 24) + origin);
    EXPECT_EQ (rig.plate.getQualityDropdown().getBounds(), juce::Rectangle<int> (536, 54, 56, 24) + origin);
}

// Covers both directions: a press writes the parameter as a gesture of its own with its own undo
// step, and a change from outside reaches the key once the plate is refreshed.
TEST (FervoPlate, SoloAndBypassKeysToggleAsGesturesAndFollowAutomation)
{
    PlateRig rig;
    rig.setBands (3);
    rig.clickSegment (3, 1);
    auto& controls = rig.plate.getBandControls (1);

    struct Case
    {
        const char* id;
        quarn::PearlKey& key;
    };
    for (const auto& c : { Case { "solo2", controls.solo }, Case { "bandBypass2", controls.bypass } })
    {
        SCOPED_TRACE (c.id);
        auto* parameter = rig.processor.parameters.getParameter (c.id);
        // The counter is new for each parameter and the history is cleared with it, so the counts
        // for bypass do not include those for solo.
        GestureCounter gestures (*parameter);
        rig.processor.undoManager.clearUndoHistory();

        rig.press (c.key);
        EXPECT_EQ (parameter->getValue(), 1.0f);
        EXPECT_TRUE (c.key.isOn());
        rig.press (c.key);
        EXPECT_EQ (parameter->getValue(), 0.0f);
        EXPECT_FALSE (c.key.isOn());
        EXPECT_EQ (gestures.begun, 2);
        EXPECT_EQ (gestures.ended, 2);
        EXPECT_EQ (countUndoSteps (rig.processor.undoManager), 2);
        // Undo takes back the second press alone, which leaves the parameter at 1. The automation
        // below therefore starts with 0, so that both of its values are real changes that the key
        // has to follow.
        ASSERT_TRUE (rig.processor.undoManager.undo());
        EXPECT_EQ (parameter->getValue(), 1.0f);

        rig.automate (c.id, 0.0f);
        rig.plate.refresh();
        EXPECT_FALSE (c.key.isOn());
        rig.automate (c.id, 1.0f);
        rig.plate.refresh();
        EXPECT_TRUE (c.key.isOn());
    }
    EXPECT_EQ (rig.processor.parameters.getParameter ("solo1")->getValue(), 0.0f) << "band 1 is untouched";
}

// Several drag events between one press and one release must form a single gesture and a single
// undo step. The second counter watches band 1, whose knob lies in the same place but is hidden.
TEST (FervoPlate, ADragOnTheShownBandsKnobIsOneGestureOfThatBand)
{
    PlateRig rig;
    rig.setBands (4);
    rig.clickSegment (4, 3);
    auto& knob = rig.plate.getBandControls (3).drive;
    ASSERT_TRUE (knob.isVisible());
    GestureCounter own (*rig.processor.getBandParameters (3).drive), first (*rig.processor.getBandParameters (0).drive);
    const auto before = rig.processor.getBandParameters (3).drive->get();

    // The press point is passed with each event, so the drags are measured from it. A negative dy
    // is a move upwards, which has to raise the value.
    const juce::Point<float> down (25.0f, 40.0f);
    knob.mouseDown (velor::test::mouseAt (knob, down, {}, down));
    for (const auto dy : { -10.0f, -40.0f, -80.0f })
        knob.mouseDrag (velor::test::mouseAt (knob, down.translated (0.0f, dy), {}, down));
    knob.mouseUp (velor::test::mouseAt (knob, down.translated (0.0f, -80.0f), {}, down));

    EXPECT_GT (rig.processor.getBandParameters (3).drive->get(), before);
    EXPECT_EQ (own.begun, 1);
    EXPECT_EQ (own.ended, 1);
    EXPECT_EQ (first.begun, 0);
    EXPECT_EQ (countUndoSteps (rig.processor.undoManager), 1);
}

// The dropdown follows its parameter in both directions without a refresh(). Its help text names
// the current choice, so it changes along with the value, from 4x to 8x after one press of the
// down key.
TEST (FervoPlate, TheQualityDropdownIsBoundToOversampling)
{
    PlateRig rig;
    auto& quality = rig.plate.getQualityDropdown();
    auto* oversampling = dynamic_cast<juce::AudioParameterChoice*> (rig.processor.parameters.getParameter ("oversampling"));
    ASSERT_NE (oversampling, nullptr);
    EXPECT_EQ (quality.getIndex(), oversampling->getIndex());
    EXPECT_EQ (quality.getText(), qualityNames()[oversampling->getIndex()]);
    EXPECT_EQ (velor::findHelp (&quality), "Quality 4x: clean highs, a good default");

    GestureCounter gestures (*oversampling);
    const auto start = oversampling->getIndex();
    EXPECT_TRUE (quality.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // Expecting start + 1 relies on the default not being the last choice in the list.
    EXPECT_EQ (oversampling->getIndex(), start + 1);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (velor::findHelp (&quality), "Quality 8x: cleaner still, more CPU");
    ASSERT_TRUE (rig.processor.undoManager.undo());
    EXPECT_EQ (oversampling->getIndex(), start);

    rig.automate ("oversampling", 0.0f);
    EXPECT_EQ (quality.getIndex(), 0);
    EXPECT_EQ (quality.getText(), qualityNames()[0]);
}

// Band index 2 is never brought into view here, so the texts must be present on controls that are
// not shown. The style help reads Tube because a style starts at choice 0.
TEST (FervoPlate, ControlsCarryTheirLabelsAndHelp)
{
    PlateRig rig;
    auto& controls = rig.plate.getBandControls (2);
    EXPECT_TRUE (velor::findHelp (&controls.drive).startsWith ("Drive: how hard"));
    EXPECT_EQ (velor::findHelp (&controls.mix), "Mix: dry/wet balance of this band");
    EXPECT_EQ (velor::findHelp (&controls.solo), "Solo: hear only this band (several can be soloed)");
    EXPECT_EQ (velor::findHelp (&controls.bypass), "Bypass: this band passes clean");
    EXPECT_EQ (velor::findHelp (&controls.style), "Style Tube: even harmonics, thick and warm");
    EXPECT_EQ (velor::findHelp (&rig.plate.getBandCountSwitch (4)), "Band: which band the plate shows (or click it on the screen)");
    EXPECT_EQ (controls.solo.getTitle(), "Solo");
    EXPECT_EQ (controls.bypass.getTitle(), "Band bypass");
}

// The card's inputs are in the parameters' own units and are those of the shown band. The
// unnumbered "drive" is set to 30 dB as a decoy: reading 18 shows that the card took the value of
// "drive2".
TEST (FervoPlate, TheCardFollowsTheShownBandAfterRefresh)
{
    PlateRig rig;
    rig.setBands (2);
    rig.clickSegment (2, 1);
    rig.automate ("style2", 3.0f);
    rig.automate ("drive2", 18.0f);
    rig.automate ("bias2", 40.0f);
    rig.automate ("emphasis2", -50.0f);
    rig.automate ("autoGain", 0.0f);
    rig.automate ("drive", 30.0f);
    rig.plate.refresh();

    const auto& card = rig.plate.getCardInputs();
    EXPECT_EQ (card.style, 3);
    EXPECT_NEAR (card.driveDb, 18.0f, 1.0e-3f);
    EXPECT_NEAR (card.biasPercent, 40.0f, 1.0e-3f);
    EXPECT_NEAR (card.emphasisPercent, -50.0f, 1.0e-3f);
    EXPECT_FALSE (card.autoGain);
}

constexpr float curveTolerance = 1.0e-5f;

// Rebuilds the curve point by point: the input is scaled by the drive, shifted by the bias,
// shaped, and moved so that silence maps to zero. The style's index in the inputs is also its
// value in SaturationStyle.
TEST (TransferCard, TheCurveIsTheStylesStaticCurveThroughDriveAndBias)
{
    struct Case
    {
        int style;
        float drive, bias;
    };
    const Case cases[] = { { 0, 9.0f, 0.0f }, { 1, 0.0f, 30.0f }, { 2, 24.0f, -20.0f }, { 3, 6.0f, 50.0f }, { 4, 20.0f, 0.0f }, { 5, 12.0f, 10.0f }, { 6, 30.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (styleNames()[c.style]);
        const auto style = (SaturationStyle) c.style;
        TransferCard::Inputs inputs;
        inputs.style = c.style;
        inputs.driveDb = c.drive;
        inputs.biasPercent = c.bias;
        const auto values = TransferCard::curve (inputs);

        // Decibels become a linear factor, so 20 dB would multiply by 10. Bias is divided by 200
        // and added to the style's own offset: 50 percent adds 0.25.
        const auto gain = std::pow (10.0f, styleDriveDb (style, c.drive) / 20.0f);
        const auto offset = styleOffset (style) + c.bias / 200.0f;
        for (const auto i : { 0, 16, 32, 48, 64 })
        {
            // Indices 0 to 64 run over inputs from -1 to 1, so the sampled points are -1, -0.5, 0,
            // 0.5 and 1.
            const auto u = (2.0f * (float) i / 64.0f - 1.0f) * gain + offset;
            // Subtracting the shaped offset removes the constant that a bias would add. At index
            // 32 both terms are equal, which is why the curve passes through zero for any drive
            // and bias.
            const auto expected = std::clamp (shapeStatic (style, u, c.drive) - shapeStatic (style, offset, c.drive), -1.2f, 1.2f);
            EXPECT_NEAR (values[(size_t) i], expected, curveTolerance) << "point " << i;
        }
        EXPECT_NEAR (values[32], 0.0f, curveTolerance) << "the curve passes through the card's centre";
    }
}

TEST (TransferCard, AutoGainScalesTheCurveByTheStaticLoudnessFactor)
{
    TransferCard::Inputs inputs;
    inputs.style = 1;
    inputs.driveDb = 12.0f;
    inputs.biasPercent = 20.0f;
    inputs.emphasisPercent = 50.0f;
    inputs.sampleRate = 48000.0;
    const auto plain = TransferCard::curve (inputs);
    inputs.autoGain = true;
    const auto compensated = TransferCard::curve (inputs);

    // The same settings in the units of the loudness functions: 20 percent bias is 20 / 200 = 0.1,
    // and 50 percent emphasis enters as 6.0. The emphasis gain is taken at 1 kHz for four times
    // the sample rate.
    const auto emphasisGain = emphasisGainAt (6.0f, 1000.0, 4.0 * 48000.0);
    const auto makeup = staticLoudnessFactor (SaturationStyle::tape, 12.0f, 0.1f, emphasisGain);
    // With a factor of 1 the comparison below would pass even if auto gain did nothing. Index 32
    // is left out for the same reason: the curve is zero there, and no factor changes that.
    ASSERT_NE (makeup, 1.0f);
    for (const auto i : { 0, 20, 40, 64 })
        EXPECT_NEAR (compensated[(size_t) i], std::clamp (plain[(size_t) i] * makeup, -1.2f, 1.2f), curveTolerance) << "point " << i;

    // The uncompensated curve drawn with 50 percent emphasis still serves as the base, because
    // emphasis reaches the curve through the loudness factor alone. Without it the emphasis gain
    // is 1.
    inputs.emphasisPercent = 0.0f;
    const auto flat = TransferCard::curve (inputs);
    EXPECT_NEAR (flat[0], std::clamp (plain[0] * staticLoudnessFactor (SaturationStyle::tape, 12.0f, 0.1f, 1.0f), -1.2f, 1.2f), curveTolerance)
        << "no emphasis means no emphasis gain";
}

// Full bias adds 100 / 200 = 0.5 to the offset, and at 36 dB the lower end runs past the limit.
// Clamping returns the bound itself, so the first point can be compared exactly.
TEST (TransferCard, ACurveBeyondTheCardIsFlattenedAtItsEdge)
{
    TransferCard::Inputs inputs;
    inputs.style = 0;
    inputs.driveDb = 36.0f;
    inputs.biasPercent = 100.0f;
    const auto values = TransferCard::curve (inputs);
    EXPECT_EQ (values[0], -1.2f);
    for (const auto v : values)
        EXPECT_LE (std::abs (v), 1.2f);
}

using CountingPlate = velor::test::PaintCounting<FervoPlate>;

// A refresh has to compare the new state with the one last shown and repaint on a difference. The
// steps build on each other, and the ones that change nothing check that the previous refresh has
// remembered what it saw.
TEST (FervoPlate, RefreshRepaintsOnlyWhatChanged)
{
    velor::test::ScopedSkin skin (velor::Skin::black);
    FervoProcessor processor;
    BandSelection selection (processor);
    CountingPlate plate (processor, selection);
    plate.setSize (720, 380);
    velor::test::showBeyondTheScreen (plate);

    const auto settle = [&]
    {
        // The condition never holds, so the message loop runs for the full 500 ms and pending
        // paints get delivered.
        velor::test::pumpMessagesUntil ([]
                                        { return false; },
                                        500);
    };
    settle();
    ASSERT_GT (plate.paints, 0) << "the window never painted";
    // On a loaded machine the window's first paints can straggle past one pause.
    for (int i = 0; i < 10 && plate.paints > 0; ++i)
    {
        plate.paints = 0;
        settle();
    }

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool repaints;
    };
    auto* drive = processor.parameters.getParameter ("drive");
    auto* autoGain = processor.parameters.getParameter ("autoGain");
    auto* bands = processor.parameters.getParameter ("bands");
    // A step's change is the full extent of its work; the loop calls refresh(). The band count
    // must reach 3 before band 2 is selected, as the selection would otherwise be limited to a
    // lower band.
    const Step steps[] = {
        { "nothing", [] {}, false },
        { "drive", [&]
          { drive->setValueNotifyingHost (0.8f); },
          true },
        { "nothing again", [] {}, false },
        { "auto gain", [&]
          { autoGain->setValueNotifyingHost (0.0f); },
          true },
        { "a hidden band's drive", [&]
          { processor.parameters.getParameter ("drive3")->setValueNotifyingHost (0.9f); },
          false },
        { "band count", [&]
          { bands->setValueNotifyingHost (bands->convertTo0to1 (3.0f)); },
          true },
        { "band", [&]
          { selection.set (2); },
          true },
        { "nothing at last", [] {}, false },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Settling before the counter is reset keeps paints that the controls make in direct
        // answer to their parameters out of the count for refresh().
        step.change();
        settle();
        // A paint that the X server asks for (another test's window mapped over or near this one
        // on a loaded machine) is not the refresh's: a refresh that must not repaint gets three
        // tries at a pause with no paint at all, which a refresh that always repaints never has.
        for (int attempt = 0; attempt < (step.repaints ? 1 : 3); ++attempt)
        {
            // A step that must repaint gets one try, because a second refresh would find the plate
            // already up to date and rightly paint nothing.
            plate.paints = 0;
            plate.refresh();
            settle();
            if (plate.paints == 0)
                break;
        }
        EXPECT_EQ (plate.paints > 0, step.repaints);
    }
}
} // namespace
} // namespace fervo
