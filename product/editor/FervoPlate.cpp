/*
 * Builds the control plate and keeps it in step with the processor's parameters. The constructor
 * makes the controls of all bands and one band switch per possible band count, so a new band or
 * count only changes visibility. refresh() compares the band count, the selection and the card's
 * inputs with what was last shown and asks for a repaint when something differs. A click on a band
 * switch stores the selection first and then calls refresh() itself. Positions in resized() and
 * paint() are offsets from the panel's top left corner.
 */
#include "FervoPlate.h"

#include "framework/editor/base/HelpText.h"
#include "framework/editor/base/Painting.h"
#include "framework/quarn/base/Painters.h"

namespace fervo
{
namespace
{
juce::Path soloIcon()
{
    juce::Path p;
    p.startNewSubPath (16.0f, 7.5f);
    p.cubicTo (14.5f, 5.0f, 8.0f, 5.0f, 8.0f, 9.0f);
    p.cubicTo (8.0f, 12.5f, 16.0f, 11.5f, 16.0f, 15.2f);
    p.cubicTo (16.0f, 19.2f, 9.0f, 19.2f, 7.8f, 16.5f);
    return p;
}

// Turns the pointers held by the band's parameter set into the references that the controls
// expect. The pointer must not be null; jassert checks that in debug builds only.
template <typename Parameter>
Parameter& bandParameter (Parameter* parameter)
{
    jassert (parameter != nullptr);
    return *parameter;
}

// Handed to each band's style attachment as a plain list, so the order of the entries is all that
// ties a text to a choice.
const juce::StringArray styleHelps {
    "Style Tube: even harmonics, thick and warm",
    "Style Tape: soft, rounded compression",
    "Style Warm: gentle, subtle color",
    "Style Clip: hard clipping, loud and edgy",
    "Style Fold: wavefolding, metallic overtones",
    "Style Rectify: fuzzy, octave-up grit",
    "Style Crush: bit reduction, lo-fi",
};

const juce::StringArray qualityHelps {
    "Quality Off: no oversampling, lowest CPU (aliasing on hard drive)",
    "Quality 2x: less aliasing",
    "Quality 4x: clean highs, a good default",
    "Quality 8x: cleaner still, more CPU",
    "Quality 16x: the cleanest, most CPU",
};

// The control labelled Quality is bound to the parameter with the ID "oversampling". The cast
// gives null if that ID is missing or is not a choice parameter.
juce::AudioParameterChoice& qualityParameter (FervoProcessor& processor)
{
    auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("oversampling"));
    jassert (parameter != nullptr);
    return *parameter;
}

// Going through the attachment wraps the change in a begin and end gesture and starts a new undo
// transaction, so one click is one undo step.
void toggle (juce::AudioParameterBool& parameter, juce::ParameterAttachment& attachment)
{
    attachment.setValueAsCompleteGesture (parameter.get() ? 0.0f : 1.0f);
}
} // namespace

// The keys keep no copy of the state: isOn reads the parameter, and the attachment callbacks
// merely repaint. The member order in the header matters. soloParameter and bypassParameter must
// be set before the attachments that dereference them, and the attachments, declared last, are
// destroyed before the keys they repaint.
FervoPlate::BandControls::BandControls (FervoProcessor& processor, int band)
    : drive (bandParameter (processor.getBandParameters (band).drive), &processor.undoManager, "Drive", velor::Knob::Style::fromMinimum)
    , bias (bandParameter (processor.getBandParameters (band).bias), &processor.undoManager, "Bias", velor::Knob::Style::fromMinimum)
    , emphasis (bandParameter (processor.getBandParameters (band).emphasis), &processor.undoManager, "Emph", velor::Knob::Style::fromCentre)
    , sag (bandParameter (processor.getBandParameters (band).sag), &processor.undoManager, "Sag", velor::Knob::Style::fromMinimum)
    , tone (bandParameter (processor.getBandParameters (band).tone), &processor.undoManager, "Tone", velor::Knob::Style::fromCentre)
    , mix (bandParameter (processor.getBandParameters (band).mix), &processor.undoManager, "Mix", velor::Knob::Style::fromMinimum)
    , solo (soloIcon(), "Solo")
    , bypass (velor::powerIcon(), "Band bypass")
    , styleAttachment (style, bandParameter (processor.getBandParameters (band).style), &processor.undoManager, styleHelps)
    , soloParameter (processor.getBandParameters (band).solo)
    , bypassParameter (processor.getBandParameters (band).bandBypass)
    , soloAttachment (
          bandParameter (soloParameter),
          [this] (float)
          { solo.repaint(); },
          &processor.undoManager)
    , bypassAttachment (
          bandParameter (bypassParameter),
          [this] (float)
          { bypass.repaint(); },
          &processor.undoManager)
{
    solo.isOn = [this]
    { return soloParameter->get(); };
    solo.onClick = [this]
    { toggle (*soloParameter, soloAttachment); };
    bypass.isOn = [this]
    { return bypassParameter->get(); };
    bypass.onClick = [this]
    { toggle (*bypassParameter, bypassAttachment); };

    velor::setHelp (drive, "Drive: how hard this band hits the curve. Fold and Crush turn it in smaller steps (the card shows the real amount); Rectify always distorts");
    velor::setHelp (bias, "Bias: shifts the curve off-center for asymmetric, even-harmonic grit");
    velor::setHelp (emphasis, "Emphasis: right, the highs saturate first (softer cymbals and esses); left, the lows do. Quiet signals keep their tone");
    velor::setHelp (sag, "Sag: loud passages push the curve off-center, like a tube under load: more even harmonics on hits");
    velor::setHelp (tone, "Tone: tilts this band's saturated signal darker (left) or brighter (right)");
    velor::setHelp (mix, "Mix: dry/wet balance of this band");
    velor::setHelp (solo, "Solo: hear only this band (several can be soloed)");
    velor::setHelp (bypass, "Bypass: this band passes clean");

    soloAttachment.sendInitialUpdate();
    bypassAttachment.sendInitialUpdate();
}

// The constructor adds the children from this list and refresh() shows or hides them through it,
// so a control left out here would never appear.
std::array<juce::Component*, 9> FervoPlate::BandControls::components() noexcept
{
    return { &style, &drive, &bias, &emphasis, &sag, &tone, &mix, &solo, &bypass };
}

FervoPlate::FervoPlate (FervoProcessor& processorToUse, BandSelection& selectionToUse)
    : processor (processorToUse)
    , selection (selectionToUse)
    , qualityAttachment (quality, qualityParameter (processorToUse), &processorToUse.undoManager, qualityHelps)
{
    // The spectrum behind the plate repaints at every display frame; the plate itself rarely changes.
    imageCache = new velor::DeviceImageCache (*this);
    // The component takes ownership. The raw pointer stays valid for resized(), which tells the
    // cache which areas are painted and which are opaque.
    setCachedComponentImage (imageCache);

    // finishSource is still empty at this point. The controls ask the plate whenever they need the
    // finish, so it can be assigned after construction.
    const auto askPlate = [this]
    { return currentFinish(); };

    quality.finishSource = askPlate;
    addAndMakeVisible (quality);

    for (int band = 0; band < maxBands; ++band)
    {
        // Held by unique_ptr because the callbacks capture the address of BandControls, which must
        // not move when the vector grows.
        auto& controls = *bandControls.emplace_back (std::make_unique<BandControls> (processor, band));
        controls.style.finishSource = askPlate;
        // Added hidden; refresh() at the end of the constructor shows the selected band's set.
        for (auto* component : controls.components())
            addChildComponent (component);
    }

    for (int count = 1; count <= maxBands; ++count)
    {
        // The switch for a count of 3 has the segments 1, 2 and 3 and is stored at index 2.
        juce::StringArray segments;
        for (int k = 1; k <= count; ++k)
            segments.add (juce::String (k));

        auto& bandSwitch = *bandCountSwitches.emplace_back (std::make_unique<quarn::SegmentSwitch> (segments, "Band"));
        bandSwitch.finishSource = askPlate;
        bandSwitch.onChange = [this] (int index)
        {
            // The selection has to be stored before refresh(), which reads the band from it.
            // onBandChanged runs last, when the plate already shows the new band.
            selection.set (index);
            refresh();
            if (onBandChanged)
                onBandChanged();
        };
        velor::setHelp (bandSwitch, "Band: which band the plate shows (or click it on the screen)");
        addChildComponent (bandSwitch);
    }

    // shownBandCount and shownBand start at -1, so this first call sets the visibility of both the
    // switches and the band controls.
    refresh();
}

FervoPlate::~FervoPlate() = default;

juce::Rectangle<int> FervoPlate::panelArea (juce::Rectangle<int> bounds) noexcept
{
    // Centred, with 26 pixels left below the 140 pixel panel. Bounds of 872 x 640 give x = 436 -
    // 302 = 134 and y = 640 - 166 = 474. The position of the bounds is ignored, so the result is
    // relative to the plate's own origin.
    return { bounds.getWidth() / 2 - 302, bounds.getHeight() - 166, 605, 140 };
}

TransferCard::Inputs FervoPlate::readCard (int band) const
{
    const auto& parameters = processor.getBandParameters (band);
    TransferCard::Inputs inputs;
    inputs.style = parameters.style->getIndex();
    inputs.driveDb = parameters.drive->get();
    inputs.biasPercent = parameters.bias->get();
    inputs.emphasisPercent = parameters.emphasis->get();
    // getValue() is normalised to 0..1, so the switch counts as on from 0.5 upwards.
    if (auto* autoGain = processor.parameters.getParameter ("autoGain"))
        inputs.autoGain = autoGain->getValue() >= 0.5f;
    inputs.sampleRate = processor.getSampleRate();
    return inputs;
}

void FervoPlate::refresh()
{
    auto count = 1;
    if (auto* bands = processor.parameters.getParameter ("bands"))
    {
        // Converted from 0..1 to the real band count, then rounded and limited. A missing
        // parameter or a value of zero or less leaves the count at 1.
        const auto value = bands->convertFrom0to1 (bands->getValue());
        if (value > 0.0f)
            count = juce::jlimit (1, maxBands, juce::roundToInt (value));
    }
    const auto band = selection.get();

    if (count != shownBandCount)
        for (int k = 0; k < maxBands; ++k)
            bandCountSwitches[(size_t) k]->setVisible (k == count - 1);

    // Outside the count check, because the selection can change while the count stays the same,
    // for example after a click on the screen.
    bandCountSwitches[(size_t) (count - 1)]->setSelected (band);

    if (band != shownBand)
        for (int i = 0; i < maxBands; ++i)
            for (auto* component : bandControls[(size_t) i]->components())
                component->setVisible (i == band);

    // Must be worked out before shownBandCount and shownBand are overwritten below.
    auto changed = count != shownBandCount || band != shownBand;

    const auto inputs = readCard (band);
    // Exact float comparison is meant here: both sides are plain copies of parameter values, so an
    // unchanged parameter compares equal.
    changed = changed || inputs.style != card.style || inputs.driveDb != card.driveDb || inputs.biasPercent != card.biasPercent
              || inputs.emphasisPercent != card.emphasisPercent || inputs.autoGain != card.autoGain || inputs.sampleRate != card.sampleRate;

    card = inputs;
    shownBandCount = count;
    shownBand = band;

    if (changed)
        repaint();
}

// JUCE asks a parent before its children, so this limits the controls too; resized() places them
// all inside the panel.
bool FervoPlate::hitTest (int x, int y)
{
    return getPanelArea().contains (x, y);
}

void FervoPlate::resized()
{
    // The panel's shadow reaches 32 pixels beyond it; the rest of the plate stays clear.
    imageCache->setPaintedArea (getPanelArea().expanded (32));
    imageCache->setOpaqueArea (quarn::panelOpaqueArea (getPanelArea()));
    const auto origin = getPanelArea().getPosition();
    const auto place = [origin] (juce::Component& component, int x, int y, int w, int h)
    { component.setBounds (juce::Rectangle<int> (x, y, w, h) + origin); };

    // The switches share one spot, since refresh() shows a single one of them.
    for (auto& bandSwitch : bandCountSwitches)
        place (*bandSwitch, 12, 36, 74, 24);
    place (quality, 536, 54, 56, 24);

    // Hidden bands are laid out as well, so that selecting another band needs no new layout.
    for (auto& controls : bandControls)
    {
        place (controls->solo, 21, 82, 26, 26);
        place (controls->bypass, 50, 82, 26, 26);
        place (controls->style, 106, 36, 100, 24);
        velor::Knob* knobs[] = { &controls->drive, &controls->bias, &controls->emphasis, &controls->sag, &controls->tone, &controls->mix };
        for (int i = 0; i < 6; ++i)
        {
            constexpr auto pitch = 51.333332f, halfPitch = 25.666666f;
            // Six columns of 51.33 pixels fill 216 to 524, between the separators at 214 and 526.
            // Rounding each start on its own keeps errors from adding up: 216, 267, 319, 370, 421,
            // 473.
            const auto column = juce::Rectangle<int> (juce::roundToInt (216.0f + ((float) i + 0.5f) * pitch - halfPitch), 14, 51, 118);
            knobs[i]->setBoundsInColumn (column + origin);
        }
    }
}

void FervoPlate::paint (juce::Graphics& g)
{
    const auto panel = getPanelArea();
    // Drawn before the clip test, because a repaint may touch the shadow outside the panel and
    // nothing else.
    quarn::drawPanel (panelCache, g, *this, panel, currentFinish(), 11);
    if (! g.clipRegionIntersects (panel))
        return;

    const auto origin = panel.getPosition().toFloat();
    struct Label
    {
        const char* text;
        float x, baseline, size, opacity;
        // The keys' labels sit 29 pixels apart: held to a key's width they cannot run together.
        float maxWidth = 0.0f;
    };
    // x is the centre of the control that the label names: the Solo key starts at 21 and is 26
    // wide, which gives 34.
    for (const auto& label : { Label { "Band", 49.0f, 26.0f, 11.5f, 0.92f },
                               Label { "Solo", 34.0f, 122.0f, 10.0f, 0.75f, 26.0f },
                               Label { "Byp", 63.0f, 122.0f, 10.0f, 0.75f, 26.0f },
                               Label { "Style", 156.0f, 26.0f, 11.5f, 0.92f },
                               Label { "Quality", 564.0f, 44.0f, 11.5f, 0.92f } })
        quarn::drawEngravedLabel (g, label.text, origin.x + label.x, origin.y + label.baseline, label.size, label.opacity, label.maxWidth);

    // A dark line with a faint light one directly to its right makes each separator look like a
    // groove.
    for (const auto x : { 99, 214, 526 })
    {
        const auto column = juce::Rectangle<int> (x, 20, 1, 108) + panel.getPosition();
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRect (column);
        g.setColour (juce::Colour (235, 235, 242).withAlpha (0.12f));
        g.fillRect (column.translated (1, 0));
    }

    // The inputs are read afresh rather than taken from the stored card. The lower limit keeps the
    // index valid while shownBand is still -1.
    TransferCard::paint (g, origin, readCard (std::max (0, shownBand)));
}
} // namespace fervo
